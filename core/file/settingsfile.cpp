#include "core/file/settingsfile.h"

#include <tinyxml.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/base/threadnumber.h"
#include "core/file/cipher.h"
#include "core/file/file.h"
#include "core/file/xmlcheck.h"
#include "host/os/program.h"

namespace TS50 {

namespace {

constexpr std::size_t kZxmlHeaderSize = 12;

std::uint32_t ReadLittleEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// The XML text of a plain or "ZXML"-packed buffer; false when the packed form is damaged.
bool UnpackXml(const void* data, std::size_t size, std::vector<char>& text) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size < 4 || std::memcmp(bytes, "ZXML", 4) != 0) {
        text.assign(bytes, bytes + size);
        text.push_back(0);
        return true;
    }
    if (size < kZxmlHeaderSize) return false;
    const std::uint32_t packed = ReadLittleEndian(bytes + 4);
    const std::uint32_t unpacked = ReadLittleEndian(bytes + 8);
    if (packed > size - kZxmlHeaderSize || unpacked > kMaxXmlBytes) return false;
    text.assign(static_cast<std::size_t>(unpacked) + 1, 0);
    uLongf length = unpacked;
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length, bytes + kZxmlHeaderSize, packed) != Z_OK) {
        return false;
    }
    text.resize(length);
    text.push_back(0);
    return true;
}

void CheckCheatMode(const TString& key, const TString&) {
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
    std::vector<char> text;
    if ((data == nullptr && size > 0) || !UnpackXml(data, size, text)) {
        DebugOut(TString::Format("Settings: damaged packed settings file %s ignored", source));
        return false;
    }
    TiXmlDocument document;
    const bool parsed = ParseXml(document, text.data(), text.size() - 1, source);
    const TiXmlElement* root = parsed ? document.RootElement() : nullptr;
    if (root == nullptr) {
        if (!parsed && !document.Error()) return false;  // refused and logged by the check
        DebugOut(TString::Format("Settings: %s is not well-formed XML (%s, line %d); none of its settings is used",
                                 source, document.Error() ? document.ErrorDesc() : "no root element",
                                 document.ErrorRow()));
        return false;
    }
    EvaluateCheatMode();
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        const char* value = e->GetText();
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
    SetSetting("programdir", slash == std::string::npos ? "" : exePath.substr(0, slash + 1).c_str());
    std::error_code error;
    const std::filesystem::path startup = std::filesystem::current_path(error);
    SetSetting("startupdir", error ? "" : startup.string().c_str());
    const std::string programFolder = host::GetProgramFolder();
    if (!programFolder.empty()) std::filesystem::current_path(programFolder, error);
    LoadSettingsFile("::assets/settings.xml");
}

}  // namespace TS50
