/*
 * Exercises loading settings from XML, both plain and packed, and the side effects of storing
 * them. A test hands text or bytes to the loader and then reads the global settings back, so the
 * fixture empties that store before and after each test. Refused input must leave the store as it
 * was. The tests also check how cheat mode follows from three other settings, which writes the
 * change hook sees, and which paths the program's own start-up load records.
 */
#include "core/file/settingsfile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/cipher.h"
#include "host/os/program.h"
#include "tests/host/os/tempfolder.h"

namespace TS50 {
namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    // The settings and the hook are process-wide, so each test starts by wiping whatever an
    // earlier one left. The cheat mode check is installed here because the tests expect cheatmode
    // to be worked out as a side effect of other writes.
    void SetUp() override {
        ClearSettings();
        SetSettingChangedHook(nullptr);
        InstallCheatModeCheck();
        sChanges.clear();
    }
    // Unhooking keeps writes made by later tests out of sChanges.
    void TearDown() override {
        SetSettingChangedHook(nullptr);
        ClearSettings();
    }

    static bool Load(const std::string& xml) { return LoadSettingsFromBuffer(xml.data(), xml.size()); }

    // Builds a packed settings file: the four letters ZXML, the packed size, the unpacked size,
    // then the zlib data from byte 12 on. The buffer is first made as large as compressBound
    // allows, and is cut to the real length once compress has put that into packed.
    static std::vector<std::uint8_t> Pack(const std::string& xml) {
        uLongf packed = compressBound(xml.size());
        std::vector<std::uint8_t> out(12 + packed);
        EXPECT_EQ(Z_OK, compress(out.data() + 12, &packed, reinterpret_cast<const Bytef*>(xml.data()), xml.size()));
        out.resize(12 + packed);
        const std::uint32_t header[2] = {static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(xml.size())};
        std::memcpy(out.data(), "ZXML", 4);
        // Both sizes are stored lowest byte first, whatever the host's byte order. An unpacked
        // size of 47 becomes 2F 00 00 00 in bytes 8 to 11.
        for (int h = 0; h < 2; ++h) {
            for (int b = 0; b < 4; ++b) out[4 + h * 4 + b] = static_cast<std::uint8_t>(header[h] >> (8 * b));
        }
        return out;
    }

    // Static, because the hook is handed over as a plain function pointer with no object behind
    // it. The list it fills has to be static too, and so is emptied in SetUp.
    static void Record(const TString& key, const TString& value) { sChanges.emplace_back(key.CStr(), value.CStr()); }
    static std::vector<std::pair<std::string, std::string>> sChanges;
};

std::vector<std::pair<std::string, std::string>> SettingsFileTest::sChanges;

TEST_F(SettingsFileTest, LoadsChildElementsOfTheRoot) {
    // Stored before the load and absent from the XML, so it shows that loading adds to the
    // settings rather than replacing them.
    SetSetting("kept", "old");
    ASSERT_TRUE(
        Load("<?xml version=\"1.0\"?>\n<anything a=\"1\">\n"
             "  <!-- a comment -->\n"
             "  <gamename>Brassmoor</gamename>\n"
             "  <nojit></nojit>\n"
             "  <site attr=\"ignored\">example.org</site>\n"
             "  <outer><inner>deep</inner></outer>\n"
             "  <dup>first</dup><dup>second</dup>\n"
             "  <amp>a &amp; b</amp>\n"
             "</anything>"));
    // The root's name and attributes play no part; each direct child becomes a setting. An empty
    // element still counts as set, so the default "missing" is not returned for nojit. Of two
    // elements with the same name the later one wins.
    EXPECT_EQ(TString("Brassmoor"), GetSetting("gamename"));
    EXPECT_EQ(TString(), GetSetting("nojit", "missing"));
    EXPECT_FALSE(GetSettingBool("nojit"));
    EXPECT_EQ(TString("example.org"), GetSetting("site"));
    EXPECT_EQ(TString(), GetSetting("outer", "none"));  // no text of its own
    EXPECT_EQ(TString("none"), GetSetting("inner", "none"));
    EXPECT_EQ(TString("none"), GetSetting("attr", "none"));
    EXPECT_EQ(TString("second"), GetSetting("dup"));
    EXPECT_EQ(TString("a & b"), GetSetting("amp"));
    EXPECT_EQ(TString("old"), GetSetting("kept"));
}

TEST_F(SettingsFileTest, LoadsPackedXml) {
    const std::vector<std::uint8_t> packed = Pack("<settings><verbosedebug>1</verbosedebug></settings>");
    ASSERT_TRUE(LoadSettingsFromBuffer(packed.data(), packed.size()));
    EXPECT_TRUE(GetSettingBool("verbosedebug"));
}

TEST_F(SettingsFileTest, BrokenFilesChangeNothing) {
    SetSetting("gamename", "Brassmoor");
    const std::vector<std::uint8_t> packed = Pack("<settings><gamename>Other</gamename></settings>");
    std::vector<std::vector<std::uint8_t>> broken;
    // In the two cases with markup the complete gamename value comes before the flaw, so a loader
    // that stored values while still reading would be caught by the check on Brassmoor.
    for (const char* xml :
         {"<settings><gamename>Other</gamename>", "not xml at all", "", "<settings><gamename>Other</settings>"}) {
        // The bytes are copied without a terminating zero, so the loader has to go by the size it
        // is given.
        broken.emplace_back(xml, xml + std::strlen(xml));
    }
    broken.emplace_back(packed.begin(), packed.end() - 5);    // packed data cut short
    broken.emplace_back(packed.begin(), packed.begin() + 8);  // header cut short
    std::vector<std::uint8_t> huge = packed;
    // Byte 11 is the top byte of the unpacked size, so the 47 bytes of this XML are now announced
    // as 0x7F00002F.
    huge[11] = 0x7F;  // an unpacked size of about 2 GB
    broken.push_back(huge);
    std::vector<std::uint8_t> garbage = packed;
    // Starting at 12 leaves the header intact, so the sizes still agree and only the zlib data is
    // bad.
    for (std::size_t i = 12; i < garbage.size(); ++i) garbage[i] ^= 0x5A;
    broken.push_back(garbage);

    for (const auto& data : broken) {
        EXPECT_FALSE(LoadSettingsFromBuffer(data.data(), data.size()));
        EXPECT_EQ(TString("Brassmoor"), GetSetting("gamename"));
        EXPECT_EQ(TString("none"), GetSetting("cheatmode", "none"));  // not even cheat mode was evaluated
    }
}

// The parser recurses once per element level: a file nested tens of thousands deep is refused before it is parsed,
// plain or packed, and every refused or broken file says so in the log.
TEST_F(SettingsFileTest, DeepOversizedAndBrokenFilesAreRefusedWithALogLine) {
    const host_test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string& folder = temp.path();
    InitDebugLog(folder.c_str());
    SetSetting("gamename", "Brassmoor");
    std::string deep = "<settings>";
    // The elements are never closed, so the text is also malformed. The expected log line tells
    // the two apart: it must name the depth, not the broken XML.
    for (int i = 0; i < 40000; ++i) deep += "<a>";
    const std::vector<std::uint8_t> packedDeep = Pack(deep);
    std::string large = "<settings><gamename>Other</gamename>";
    // Padding to 17 MiB gives 17825792 bytes, and the 11 of the end tag make the 17825803 in the
    // expected log line. The XML is otherwise well-formed, so size is the only ground for refusal.
    large.resize(17u << 20, ' ');
    large += "</settings>";
    const std::string truncated = "<settings><gamename>Other</gamename></sett";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        const char* logged;
    };
    const Case cases[] = {
        {"deep", {deep.begin(), deep.end()}, "XML deep.xml refused: elements nested more than 256 deep"},
        {"deep packed", packedDeep, "XML deep packed.xml refused: elements nested more than 256 deep"},
        {"large", {large.begin(), large.end()}, "XML large.xml refused: 17825803 bytes"},
        {"truncated", {truncated.begin(), truncated.end()}, "Settings: truncated.xml is not well-formed XML"},
    };
    // The log keeps growing over the loop. Each expected line contains its own case's source name,
    // so a line from an earlier case cannot satisfy a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TString source = TString(c.what) + ".xml";
        EXPECT_FALSE(LoadSettingsFromBuffer(c.data.data(), c.data.size(), source));
        EXPECT_EQ(TString("Brassmoor"), GetSetting("gamename"));
        std::ifstream in(folder + "/logfile.txt");
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    // Logging is turned off while the temporary folder still exists; the folder goes when the test
    // returns.
    InitDebugLog(nullptr);
}

// Cheat mode is "1" when the cheat code, deciphered with the encryption key, gives the computer
// id. Writing any of the three works it out again, so the answer flips from 0 to 1 when the key
// arrives and back to 0 when the id changes to machine-43.
TEST_F(SettingsFileTest, CheatMode) {
    const TString key = "Br4ssm00rKey";
    const TString code = TCipher(key).EncryptString("machine-42");

    SetSetting("computerid", "machine-42");
    SetSetting("cheatcode", code);
    EXPECT_EQ(TString("0"), GetSetting("cheatmode"));  // no key yet
    SetSetting("encryptionkey", key);
    EXPECT_EQ(TString("1"), GetSetting("cheatmode"));
    SetSetting("computerid", "machine-43");
    EXPECT_EQ(TString("0"), GetSetting("cheatmode"));

    // A code that does not decipher never matches, even when the machine id is missing.
    SetSetting("computerid", "");
    SetSetting("cheatcode", "garbage!");
    EXPECT_EQ(TString("0"), GetSetting("cheatmode"));
    // This code is properly enciphered and for the right machine, but under another key, so it
    // must not match either.
    SetSetting("cheatcode", TCipher("anotherkey").EncryptString("machine-42"));
    SetSetting("computerid", "machine-42");
    EXPECT_EQ(TString("0"), GetSetting("cheatmode"));

    // The settings file sets cheat mode too.
    ClearSettings();
    // The settings were cleared just before, so all three values, and the cheat mode that follows
    // from them, can only come from this load.
    ASSERT_TRUE(Load(std::string("<s><computerid>machine-42</computerid><cheatcode>") + code.CStr() +
                     "</cheatcode><encryptionkey>" + key.CStr() + "</encryptionkey></s>"));
    EXPECT_TRUE(GetSettingBool("cheatmode"));
}

TEST_F(SettingsFileTest, LoadsFileThroughTheFileLayer) {
    const host_test::TempFolder folder;
    const std::filesystem::path path = folder / "settings.xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fputs("<settings><publisher>Wrenfield Games</publisher></settings>", file);
    std::fclose(file);
    EXPECT_TRUE(LoadSettingsFile(TString("::") + path.c_str()));
    EXPECT_EQ(TString("Wrenfield Games"), GetSetting("publisher"));
    // With the file gone the load reports failure, and the value from the first load must survive
    // it.
    std::filesystem::remove(path);
    EXPECT_FALSE(LoadSettingsFile(TString("::") + path.c_str()));
    EXPECT_EQ(TString("Wrenfield Games"), GetSetting("publisher"));
}

TEST_F(SettingsFileTest, LoadSettingsXmlSetsProgramPaths) {
    const std::filesystem::path start = std::filesystem::current_path();
    // The call also moves the working folder to the program's folder. The new folder is noted and
    // the old one restored before anything is checked, so later tests run where they expect to.
    LoadSettingsXml();
    const std::filesystem::path now = std::filesystem::current_path();
    std::filesystem::current_path(start);

    EXPECT_EQ(TString(host::GetProgramPath().c_str()), GetSetting("exepath"));
    EXPECT_EQ(TString((host::GetProgramFolder() + "/").c_str()), GetSetting("programdir"));
    EXPECT_EQ(TString(start.c_str()), GetSetting("startupdir"));
    EXPECT_EQ(std::filesystem::path(host::GetProgramFolder()), now);
}

// Only writes made while the hook is set are recorded, in order, including those made by a load.
// Writing encryptionkey also makes cheat mode be worked out, and that derived value must not show
// up in the list.
TEST_F(SettingsFileTest, ChangeHookSeesEveryWriteButNotCheatMode) {
    SetSetting("before", "1");
    SetSettingChangedHook(&SettingsFileTest::Record);
    SetSetting("memorymax", "536870912");
    SetSetting("encryptionkey", "Br4ssm00rKey");
    ASSERT_TRUE(Load("<s><a>x</a></s>"));
    SetSettingChangedHook(nullptr);
    SetSetting("after", "1");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"memorymax", "536870912"}, {"encryptionkey", "Br4ssm00rKey"}, {"a", "x"}};
    EXPECT_EQ(expected, sChanges);
}

}  // namespace
}  // namespace TS50
