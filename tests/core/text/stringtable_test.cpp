#include "core/text/stringtable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50::testing {
namespace {

std::string Row(const std::string& label, const std::string& text) {
    return "<Row ss:AutoFitHeight=\"0\"><Cell><Data ss:Type=\"String\">" + label +
           "</Data></Cell><Cell><Data ss:Type=\"String\">" + text + "</Data></Cell></Row>\n";
}

std::string Sheet(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Strings\"><Table>\n";
    for (const auto& r : rows) xml += Row(r.first, r.second);
    return xml + "</Table></Worksheet></Workbook>\n";
}

std::string Pack(const std::string& xml) {
    uLongf length = compressBound(xml.size());
    std::string packed(length, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(xml.data()), xml.size());
    packed.resize(length);
    std::string out = "ZXML";
    for (std::uint32_t v : {static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(xml.size())})
        for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    return out + packed;
}

class StringTableTest : public file_test::FileLayerTest {
protected:
    void TearDown() override {
        SetSetting("stringtest", "");
        FileLayerTest::TearDown();
    }
    // Files are kept by the fixture so the file layer can read them from memory.
    void Put(const std::string& name, std::string content) {
        files_[name] = std::move(content);
        RegisterMemoryFile(name.c_str(), files_[name].data(), static_cast<std::uint32_t>(files_[name].size()));
    }

    std::map<std::string, std::string> files_;
    TStringTable table_;
};

const std::vector<std::pair<std::string, std::string>> kRows = {
    {"PERCENT", "100%% sure"},
    {"GREET", "Hello %1%, meet %2%!"},
    {"OTHER", "other text with %1% inside"},
    {"SEE", "See %OTHER%"},
    {"SEVEN", "%7%"},
    {"NOPE", "%NOWHERE%"},
    {"TRAILING", "100%"},
    {"ENTITIES", "&lt;b&gt;Tom &amp; Jerry&#33;&#x263A;&lt;/b&gt;"},
    {"WORDS", "hello world"},
};

TEST_F(StringTableTest, LookupsResolveTheirEscapes) {
    Put("strings.xml", Sheet(kRows));
    ASSERT_TRUE(table_.Load("strings.xml"));
    struct Case {
        const char* label;
        const char* arg1;
        const char* arg2;
        const char* expected;
    };
    const Case cases[] = {
        {"PERCENT", "", "", "100% sure"},
        {"GREET", "Ann", "Bo", "Hello Ann, meet Bo!"},
        {"GREET", "%OTHER%", "%%", "Hello %OTHER%, meet %%!"},  // arguments are never read as labels
        {"GREET", "%x", "", "Hello %x, meet !"},
        {"SEE", "", "", "See other text with %1% inside"},  // inserted texts are not scanned again
        {"SEVEN", "", "", "#####"},
        {"NOPE", "", "", "#####"},
        {"ABSENT", "", "", "#####"},
        {"TRAILING", "", "", "100%"},
        {"ENTITIES", "", "", "<b>Tom & Jerry!\xE2\x98\xBA</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(table_.GetString(c.label, c.arg1, c.arg2).CStr(), c.expected);
    }
    EXPECT_TRUE(file_test::LogContains(" ##### : Missing string for label 'SEVEN'"));
    EXPECT_TRUE(file_test::LogContains("Non-matched percent (%) escape found in string TRAILING, '100%'"));
}

TEST_F(StringTableTest, StringTestMasksEveryCharacterButSpaces) {
    Put("strings.xml", Sheet(kRows));
    ASSERT_TRUE(table_.Load("strings.xml"));
    SetSetting("stringtest", "1");
    EXPECT_STREQ(table_.GetString("WORDS").CStr(), "xxxxx xxxxx");
}

TEST_F(StringTableTest, RowsWithoutTextAndLaterFiles) {
    Put("strings.xml",
        Sheet({{"A", "first"}, {"B", "kept"}}) + "<Row><Cell><Data ss:Type=\"String\">LONELY</Data></Cell></Row>");
    Put("strings_more.xml", Sheet({{"A", "second"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    EXPECT_STREQ(table_.GetString("LONELY").CStr(), "");
    EXPECT_TRUE(table_.LoadFile("strings_more.xml"));
    EXPECT_STREQ(table_.GetString("A").CStr(), "second");
    EXPECT_STREQ(table_.GetString("B").CStr(), "kept");
    EXPECT_FALSE(table_.LoadFile("nothing.xml"));
}

TEST_F(StringTableTest, AFailedReloadKeepsTheStrings) {
    Put("strings.xml", Sheet({{"A", "first"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    EXPECT_FALSE(table_.Load("missing.xml"));
    EXPECT_STREQ(table_.GetString("A").CStr(), "first");
    EXPECT_TRUE(table_.Load("strings.xml"));
    EXPECT_EQ(table_.GetCount(), 1u);
}

TEST_F(StringTableTest, PackedFilesReadLikePlainOnes) {
    Put("strings.xml", Pack(Sheet(kRows)));
    ASSERT_TRUE(table_.Load("strings.xml"));
    EXPECT_STREQ(table_.GetString("GREET", "Ann", "Bo").CStr(), "Hello Ann, meet Bo!");
    EXPECT_EQ(table_.GetCount(), kRows.size());
}

TEST_F(StringTableTest, DamagedPackedFilesAreRefused) {
    const std::string good = Pack(Sheet({{"NEW", "new"}}));
    struct Case {
        const char* name;
        std::string content;
        const char* log;
    };
    std::vector<Case> cases;
    cases.push_back({"header cut short", good.substr(0, 9), "cut short"});
    {
        std::string c = good;
        c[4] = static_cast<char>(0xFF);
        c[5] = static_cast<char>(0xFF);
        cases.push_back({"packed size beyond the file", c, "does not fit"});
    }
    {
        std::string c = good;
        c[11] = 0x7F;
        cases.push_back({"unpacked size absurd", c, "does not fit"});
    }
    {
        std::string c = good;
        for (std::size_t i = 14; i < c.size(); ++i) c[i] = static_cast<char>(c[i] ^ 0x5A);
        cases.push_back({"stream damaged", c, "is damaged"});
    }
    {
        std::string c = good;
        c[8] = 4;
        c[9] = c[10] = c[11] = 0;
        cases.push_back({"unpacked size too small", c, "is damaged"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("strings.xml", Sheet({{"OLD", "old"}}));
        ASSERT_TRUE(table_.Load("strings.xml"));
        Put("strings_packed.xml", c.content);
        EXPECT_FALSE(table_.LoadFile("strings_packed.xml"));
        EXPECT_FALSE(table_.Load("strings_packed.xml"));
        EXPECT_STREQ(table_.GetString("OLD").CStr(), "old");
        EXPECT_TRUE(file_test::LogContains(c.log));
    }
}

TEST_F(StringTableTest, FlashStrings) {
    Put("strings.xml", Sheet({{"FLASH_TITLE", "t"}, {"flash01_02", "n"}, {"OTHER", "o"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    std::map<TString, TString> flash;
    table_.GetFlashStrings(flash);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash.begin()->first, "FLASH_TITLE");

    Put("strings.xml", Sheet({{"flash01_02", "n"}, {"flashy", "no"}, {"OTHER", "o"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    flash.clear();
    table_.GetFlashStrings(flash);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash.begin()->first, "flash01_02");
}

}  // namespace
}  // namespace TS50::testing
