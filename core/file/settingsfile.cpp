/*
 * Turns XML, from a file or from memory, into engine settings and keeps "cheatmode" in step with
 * the three settings it is derived from. LoadSettingsXml records the program paths and changes the
 * current folder, then LoadSettingsFile reads the bytes and LoadSettingsFromBuffer unpacks, parses
 * and stores them. The stages share state through the settings store, where CheckCheatMode listens
 * to the writes.
 */
#include "core/file/settingsfile.h"

#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/base/threadnumber.h"
#include "core/file/cipher.h"
#include "core/file/file.h"
#include "core/file/xmlcheck.h"
#include "host/os/program.h"

namespace TS50 {

namespace {

// The XML text of a plain or "ZXML"-packed buffer; false when the packed form is damaged.
bool XmlText(const void* data, std::size_t size, std::string& text) {
    const auto* bytes = static_cast<const char*>(data);
    if (!IsPackedXml(data, size)) {
        text.assign(bytes, bytes + size);
        return true;
    }
    // The limit is checked against the size claimed in the header before the output is allocated:
    // 16u << 20 is 16777216, so a claim of 16777217 bytes is refused.
    return UnpackXml(data, size, kMaxXmlBytes, text);
}

void CheckCheatMode(const TString& key, const TString&) {
    // EvaluateCheatMode writes "cheatmode", which must stay out of this list, or the listener
    // could set itself off again.
    if (key == TString("encryptionkey") || key == TString("cheatcode") || key == TString("computerid")) {
        EvaluateCheatMode();
    }
}

}  // namespace

void InstallCheatModeCheck() { AddSettingListener(CheckCheatMode); }

void EvaluateCheatMode() {
    InstallCheatModeCheck();
    const TString code = GetSetting("cheatcode");
    const TString key = GetSetting("encryptionkey");
    bool on = false;
    if (code.IsNotEmpty() && key.IsNotEmpty()) {
        TCipher cipher(key);
        TString plain;
        // A code that does not decipher never matches, not even a missing machine id.
        on = cipher.TryDecryptString(code, plain) && plain.IsNotEmpty() && plain == GetSetting("computerid");
    }
    StoreSettingQuietly("cheatmode", on ? "1" : "0");
}

bool LoadSettingsFromBuffer(const void* data, std::size_t size, const TString& source) {
    std::string text;
    // Null with size 0 passes as empty text and then fails below for want of a root element.
    if ((data == nullptr && size > 0) || !XmlText(data, size, text)) {
        DebugOut(TString::Format("Settings: damaged packed settings file %s ignored", source));
        return false;
    }
    TiXmlDocument document;
    const bool parsed = ParseXml(document, text.c_str(), text.size(), source);
    const TiXmlElement* root = parsed ? document.RootElement() : nullptr;
    if (root == nullptr) {
        if (!parsed && !document.Error()) return false;  // refused and logged by the check
        DebugOut(TString::Format("Settings: %s is not well-formed XML (%s, line %d); none of its settings is used",
                                 source, document.Error() ? document.ErrorDesc() : "no root element",
                                 document.ErrorRow()));
        return false;
    }
    // This also installs the listener before the loop writes anything, so a "cheatcode" that comes
    // before its "encryptionkey" is judged again when the key arrives.
    EvaluateCheatMode();
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        const char* value = e->GetText();
        // GetText gives null for an element without leading text; it is stored as an empty value,
        // not skipped.
        SetSetting(e->Value(), value != nullptr ? value : "");
    }
    return true;
}

bool LoadSettingsFile(const TString& fileName) {
    std::string data;
    if (!ReadWholeFile(fileName, data)) return false;
    return LoadSettingsFromBuffer(data.data(), data.size(), fileName);
}

void LoadSettingsXml() {
    AssignThreadNumber();
    const std::string exePath = host::GetProgramPath();
    SetSetting("exepath", exePath.c_str());
    const std::size_t slash = exePath.find_last_of('/');
    // "/opt/game/run" gives "/opt/game/", slash included. The temporary string lives until the
    // call returns.
    SetSetting("programdir", slash == std::string::npos ? "" : exePath.substr(0, slash + 1).c_str());
    std::error_code error;
    // Must be read before the folder changes below, or the startup folder would be lost. The
    // error_code forms report failure without throwing.
    const std::filesystem::path startup = std::filesystem::current_path(error);
    SetSetting("startupdir", error ? "" : startup.string().c_str());
    const std::string programFolder = host::GetProgramFolder();
    if (!programFolder.empty()) std::filesystem::current_path(programFolder, error);
    LoadSettingsFile("::assets/settings.xml");
}

}  // namespace TS50
