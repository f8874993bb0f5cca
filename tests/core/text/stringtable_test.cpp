/*
 * Builds small spreadsheet files in memory, loads them into a string table and checks what lookups
 * by label return. Put hands a file to the file layer, Load or LoadFile reads it, and GetString
 * resolves the escapes in the text found. Load starts a new set of strings, while LoadFile lays a
 * file over those already there; a file that fails must leave them as they were. Row, Sheet and
 * Pack make well-formed input, which the tests then cut, damage or enlarge, and ReferenceRows
 * gives a second reading to compare with.
 */
#include "core/text/stringtable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50::testing {
namespace {

// Neither argument is escaped, so a caller can put entities or stray markup into a cell as they
// stand.
std::string Row(const std::string& label, const std::string& text) {
    return "<Row ss:AutoFitHeight=\"0\"><Cell><Data ss:Type=\"String\">" + label +
           "</Data></Cell><Cell><Data ss:Type=\"String\">" + text + "</Data></Cell></Row>\n";
}

std::string Sheet(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Strings\"><Table>\n";
    for (const auto& r : rows) xml += Row(r.first, r.second);
    return xml + "</Table></Worksheet></Workbook>\n";
}

// Makes the packed form: the tag "ZXML", the packed size in bytes 4 to 7, the unpacked size in
// bytes 8 to 11, both with the low byte first, then the zlib stream from byte 12.
std::string Pack(const std::string& xml) {
    // The largest size the stream can take. compress overwrites it with the real one, and the
    // buffer is cut to that before it is appended.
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
        // Switches the masking off again, or the strings read by later tests could come back as
        // x's.
        SetSetting("stringtest", "");
        FileLayerTest::TearDown();
    }
    // Files are kept by the fixture so the file layer can read them from memory.
    void Put(const std::string& name, std::string content) {
        // The registration holds a pointer into this string. Map entries stay where they are when
        // others are added, but new content for the same name may move the buffer, so the file is
        // registered again each time.
        files_[name] = std::move(content);
        RegisterMemoryFile(name.c_str(), files_[name].data(), static_cast<std::uint32_t>(files_[name].size()));
    }

    std::map<std::string, std::string> files_;
    TStringTable table_;
};

// One row for each kind of escape: a doubled percent sign, numbered arguments, a label between
// percent signs, references that lead nowhere, a lone percent sign and character entities.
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
        // SEVEN holds "%7%", which is neither argument 1 nor 2 and names no row. The whole answer
        // then becomes the ##### mark, not just the part between the percent signs.
        EXPECT_STREQ(table_.GetString(c.label, c.arg1, c.arg2).CStr(), c.expected);
    }
    // The log names the label asked for, not the reference inside its text that could not be
    // found.
    EXPECT_TRUE(file_test::LogContains(" ##### : Missing string for label 'SEVEN'"));
    EXPECT_TRUE(file_test::LogContains("Non-matched percent (%) escape found in string TRAILING, '100%'"));
}

TEST_F(StringTableTest, StringTestMasksEveryCharacterButSpaces) {
    Put("strings.xml", Sheet(kRows));
    ASSERT_TRUE(table_.Load("strings.xml"));
    // Set after loading, so the masking has to happen at lookup and the stored text stays whole.
    SetSetting("stringtest", "1");
    EXPECT_STREQ(table_.GetString("WORDS").CStr(), "xxxxx xxxxx");
}

TEST_F(StringTableTest, RowsWithoutTextAndLaterFiles) {
    // The extra row stands behind the closing Workbook tag and is still read: rows are found by
    // searching the text, not by parsing the document. It has a label but no second cell.
    Put("strings.xml",
        Sheet({{"A", "first"}, {"B", "kept"}}) + "<Row><Cell><Data ss:Type=\"String\">LONELY</Data></Cell></Row>");
    Put("strings_more.xml", Sheet({{"A", "second"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    // An empty text is an answer of its own; a label that is absent would give #####.
    EXPECT_STREQ(table_.GetString("LONELY").CStr(), "");
    EXPECT_TRUE(table_.LoadFile("strings_more.xml"));
    EXPECT_STREQ(table_.GetString("A").CStr(), "second");
    EXPECT_STREQ(table_.GetString("B").CStr(), "kept");
    EXPECT_FALSE(table_.LoadFile("nothing.xml"));
}

// A user's string file that overrides the menu's "continue" label with an oversized cell keeps the earlier text;
// its other rows are taken.
TEST_F(StringTableTest, ARowWithACellPastTheBoundIsRefusedWithALogLine) {
    Put("strings.xml", Sheet({{"continue", "Continue"}, {"quit", "Quit"}}));
    // 1 << 20 is 1048576 bytes, the length the log line must report.
    const std::string huge(1 << 20, 'x');
    Put("strings_user.xml", Sheet({{"continue", huge},
                                   {"quit", "Leave"},
                                   {huge.substr(0, 20000), "label too long"},
                                   {"edge", std::string(16 << 10, 'y')}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    EXPECT_TRUE(table_.LoadFile("strings_user.xml"));
    EXPECT_STREQ(table_.GetString("continue").CStr(), "Continue");
    EXPECT_STREQ(table_.GetString("quit").CStr(), "Leave");
    // The bound is inclusive: a cell of exactly 16384 bytes is taken.
    EXPECT_EQ(table_.GetString("edge").ByteLength(), 16 << 10);
    // continue, quit and edge. The row with the 20000-byte label adds nothing, and the refused
    // override leaves the earlier row in place.
    EXPECT_EQ(table_.GetCount(), 3u);
    EXPECT_TRUE(
        file_test::LogContains("String file strings_user.xml: the row of label \"continue\" is refused: a "
                               "cell of 1048576 bytes is longer than 16384"));
    EXPECT_TRUE(file_test::LogContains("is refused: a cell of 20000 bytes is longer than 16384"));
}

TEST_F(StringTableTest, AFailedReloadKeepsTheStrings) {
    Put("strings.xml", Sheet({{"A", "first"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    // The old strings may be dropped only once the new file has been read, or a missing file would
    // leave the table empty.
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
    // Nine bytes end inside the 12-byte header, after the first byte of the unpacked size.
    cases.push_back({"header cut short", good.substr(0, 9), "cut short"});
    {
        std::string c = good;
        // The two low bytes of the packed size become 0xFFFF, which claims 65535 bytes in a file
        // of a few hundred.
        c[4] = static_cast<char>(0xFF);
        c[5] = static_cast<char>(0xFF);
        cases.push_back({"packed size beyond the file", c, "does not fit"});
    }
    {
        std::string c = good;
        // The top byte of the unpacked size: 0x7F there claims at least 2130706432 bytes. It has
        // to be refused from the header, before memory is taken for it.
        c[11] = 0x7F;
        cases.push_back({"unpacked size absurd", c, "does not fit"});
    }
    {
        std::string c = good;
        // Starts at byte 14, past the two-byte zlib header, so the stream opens normally and the
        // damage shows while it is being unpacked.
        for (std::size_t i = 14; i < c.size(); ++i) c[i] = static_cast<char>(c[i] ^ 0x5A);
        cases.push_back({"stream damaged", c, "is damaged"});
    }
    {
        std::string c = good;
        // Claims an unpacked size of 4, so the stream holds more than the header allows and must
        // not run past that.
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
        // Load is tried as well as LoadFile, because it is the one that replaces the strings and
        // could lose OLD.
        EXPECT_FALSE(table_.Load("strings_packed.xml"));
        EXPECT_STREQ(table_.GetString("OLD").CStr(), "old");
        EXPECT_TRUE(file_test::LogContains(c.log));
    }
}

// The rows of a text as the search over it defines them, written the plain way: every search runs to the end.
std::map<std::string, std::string> ReferenceRows(const std::string& file) {
    // Reads one cell and returns the place after the '<' that ends its text, or null if there is
    // none. Only the start of "<Data" must lie before the bound; the '>' and '<' that enclose the
    // text may come after it. A null bound means this is the last row.
    auto cell = [](const char* from, const char* bound, std::string* out) -> const char* {
        const char* data = std::strstr(from, "<Data");
        if (!data || (bound && data >= bound)) return nullptr;
        const char* open = std::strchr(data, '>');
        const char* close = open ? std::strchr(open + 1, '<') : nullptr;
        if (!close) return nullptr;
        out->assign(open + 1, close);
        return close + 1;
    };
    std::map<std::string, std::string> rows;
    for (const char* row = std::strstr(file.c_str(), "<Row"); row; row = std::strstr(row + 1, "<Row")) {
        const char* bound = std::strstr(row + 1, "<Row");
        std::string label, value;
        const char* after = cell(row + 4, bound, &label);
        // A row without a label cell counts for nothing, while one without a text cell is kept
        // with an empty text.
        if (!after) continue;
        if (!cell(after, bound, &value)) value.clear();
        // Assignment lets a later row with the same label win.
        rows[label] = value;
    }
    return rows;
}

TEST_F(StringTableTest, CellsAreLookedForOnlyBeforeTheNextRow) {
    struct Case {
        const char* what;
        std::string file;
        std::map<std::string, std::string> rows;
    };
    // In the third case the first '>' after "<Data" belongs to the second "<Row>", so the label is
    // "y". That second row finds no "<Data" of its own and adds nothing.
    const Case cases[] = {
        {"a row without cells takes none of the next row's",
         "<Row></Row><Row><Data>L</Data><Data>V</Data></Row>",
         {{"L", "V"}}},
        {"a second cell in the next row is not the text",
         "<Row><Data>L</Data></Row><Row></Row><Row><Data>X</Data>",
         {{"L", ""}, {"X", ""}}},
        {"a cell's text may run into the next row", "<Row><Data x<Row>y</Data>", {{"y", ""}}},
        {"rows whose cells end rows further on share that cell", "<Row<Data<Row<Data<Row<Data>long<", {{"long", ""}}},
        {"a NUL ends the text",
         std::string("<Row><Data>A</Data><Data>B</Data></Row>") + '\0' + "<Row><Data>C</Data>",
         {{"A", "B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("strings.xml", c.file);
        ASSERT_TRUE(table_.Load("strings.xml"));
        EXPECT_EQ(table_.GetCount(), c.rows.size());
        for (const auto& [label, text] : c.rows) EXPECT_STREQ(table_.GetString(label.c_str()).CStr(), text.c_str());
    }
    // Texts made of the pieces the search looks for, in every order, read as the plain search reads them.
    const char* const pieces[] = {"<Row", "<Data", ">", "<", "a", "b", " ", "</Data>", "<Row><Data>"};
    // A fixed seed gives the same 300 texts on every run, and the trace prints the one that
    // failed.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string file;
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper half of the number, since the low bits of such a generator repeat
            // after a few steps.
            file += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        SCOPED_TRACE(file);
        Put("strings.xml", file);
        ASSERT_TRUE(table_.Load("strings.xml"));
        const std::map<std::string, std::string> expected = ReferenceRows(file);
        ASSERT_EQ(table_.GetCount(), expected.size());
        for (const auto& [label, text] : expected) EXPECT_STREQ(table_.GetString(label.c_str()).CStr(), text.c_str());
    }
}

// Each row's search ends at the next row, so a long file of rows without cells reads in one pass (searched to the
// end of the text for every row it took minutes).
TEST_F(StringTableTest, ManyRowsWithoutCellsReadInOnePass) {
    std::string file = "<Workbook><Table>";
    // With a search to the end of the text for each row, 200000 rows would cost a time that grows
    // with the square of their number.
    for (int i = 0; i < 200000; ++i) file += "<Row></Row>\n";
    file += Row("LAST", "found") + "</Table></Workbook>";
    Put("strings.xml", file);
    ASSERT_TRUE(table_.Load("strings.xml"));
    EXPECT_EQ(table_.GetCount(), 1u);
    EXPECT_STREQ(table_.GetString("LAST").CStr(), "found");
}

TEST_F(StringTableTest, FlashStrings) {
    Put("strings.xml", Sheet({{"FLASH_TITLE", "t"}, {"flash01_02", "n"}, {"OTHER", "o"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    std::map<TString, TString> flash;
    table_.GetFlashStrings(flash);
    // While a label beginning with "FLASH_" is present, the one of the form flash01_02 is left
    // out. The second half of the test removes it, and then flash01_02 is taken but "flashy" is
    // not.
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash.begin()->first, "FLASH_TITLE");

    Put("strings.xml", Sheet({{"flash01_02", "n"}, {"flashy", "no"}, {"OTHER", "o"}}));
    ASSERT_TRUE(table_.Load("strings.xml"));
    // Emptied here so that FLASH_TITLE from the first call cannot be counted again.
    flash.clear();
    table_.GetFlashStrings(flash);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash.begin()->first, "flash01_02");
}

}  // namespace
}  // namespace TS50::testing
