/*
 * Tests how a text tokenizer strips comments, reads integers, decimal numbers and lines, and
 * counts line feeds. A test puts text under a file name and opens a tokenizer on it, which starts
 * at the first character. After a read, most tables compare both the result and the text still
 * under the cursor, so a read that returns the right value but stops in the wrong place fails too.
 * The last tests cover a file that does not open and one that is cut at a NUL.
 */
#include "game/data/texttokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/game/gamedatatest.h"

namespace {

using Brassmoor::TextTokenizer;

class TextTokenizerTest : public game_test::GameDataTest {
protected:
    // Registers the text as "data/test.txt" and opens a tokenizer on it.
    std::unique_ptr<TextTokenizer> Open(const std::string& text) {
        // The cases share one file name, so a tokenizer must be opened after its own text has been
        // put there.
        Put("data/test.txt", text);
        return std::make_unique<TextTokenizer>("data/test.txt");
    }

    struct IntCase {
        std::string text;
        int value;
        std::string rest;  // what is left under the cursor
    };
    // Defined after the class because its body calls Rest, which is declared only below.
    template <std::size_t N>
    void ExpectReadInts(const IntCase (&cases)[N]);
};

// Everything from the cursor to the end, read by stepping over it as the readers do.
std::string Rest(TextTokenizer& t) {
    std::string rest;
    // Advance steps over one character and skips no white space, so blanks and line breaks show up
    // in the result. The tokenizer is at its end afterwards, so reads have to come before this
    // call.
    for (; !t.AtEnd(); t.Advance()) rest.push_back(t.Peek());
    return rest;
}

template <std::size_t N>
void TextTokenizerTest::ExpectReadInts(const IntCase (&cases)[N]) {
    for (const IntCase& c : cases) {
        auto t = Open(c.text);
        EXPECT_EQ(t->ReadInt(), c.value) << c.text;
        EXPECT_EQ(Rest(*t), c.rest) << c.text;
    }
}

TEST_F(TextTokenizerTest, StripCommentsRemovesCommentsAndKeepsLineBreaks) {
    const struct {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"a // note\r\nb", "a \r\nb"},
        {"a // note\nb", "a \nb"},
        {"a /* one\r\n two */b", "a \r\nb"},
        {"a /* one\n two\n three */b", "a \n\nb"},
        {"1/2 / 3", "1/2 / 3"},
        {"end/", "end/"},
        {"/**/b", "b"},
        {"/*/ still inside */z", "z"},
        {"///x\ny", "\ny"},
        {"x /* never closed\n more", "x \n"},
        {"\"http://host\" y", "\"http:"},  // the tokenizer knows no quoted strings
        {"\"/* q */\"", "\"\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto t = Open(c.text);
        t->StripComments();
        EXPECT_EQ(Rest(*t), c.stripped) << c.text;
        EXPECT_EQ(t->GetLength(), static_cast<int>(std::string(c.stripped).size())) << c.text;
    }
}

TEST_F(TextTokenizerTest, ReadIntTakesTheRunOfDigitsAndSigns) {
    // The whole run of digits and signs is consumed, though conversion stops earlier: "1-2" gives
    // 1 and leaves nothing, and a lone "-" is used up for 0. With no run, as in "x1", the result
    // is 0 and the cursor stays.
    const IntCase cases[] = {
        {"  -5,6", -5, ",6"},
        {",6", 0, ",6"},
        {"12", 12, ""},
        {"+7 x", 7, " x"},
        {"1-2", 1, ""},
        {"-", 0, ""},
        {"\r\n\r\n\t42\r\n", 42, "\r\n"},
        {"\n42\n", 42, "\n"},
        {"x1", 0, "x1"},
        {"", 0, ""},
        {"2147483647", INT_MAX, ""},
        {"-2147483648", INT_MIN, ""},
    };
    ExpectReadInts(cases);
}

// A corrupt file's overlong numbers give the nearest int, not a wrapped value.
TEST_F(TextTokenizerTest, ReadIntSaturatesNumbersOutOfRange) {
    const std::string longRun(1500, '1');
    const IntCase cases[] = {
        {"99999999999", INT_MAX, ""},
        {"-99999999999", INT_MIN, ""},
        {"2147483648", INT_MAX, ""},
        {longRun, INT_MAX, std::string(1500 - 1023, '1')},  // at most 1023 characters are taken
    };
    ExpectReadInts(cases);
}

TEST_F(TextTokenizerTest, ReadFloatStopsBeforeAnExponent) {
    // An "e" is not part of a number here, so "1.5e3" reads as 1.5 and not 1500. A second point is
    // taken with the run but ends the conversion: "1.2.3" gives 1.2 with nothing left.
    const struct {
        const char* text;
        double value;
        const char* rest;
    } cases[] = {
        {".5", 0.5, ""}, {"  -2.25,", -2.25, ","},    {"1.5e3", 1.5, "e3"},
        {"3", 3.0, ""},  {"1.2.3", 1.2, ""},          {"abc", 0.0, "abc"},
        {"", 0.0, ""},   {"\n+0.125\n", 0.125, "\n"}, {"-.75 next", -0.75, " next"},
    };
    for (const auto& c : cases) {
        auto t = Open(c.text);
        EXPECT_DOUBLE_EQ(t->ReadFloat(), c.value) << c.text;
        EXPECT_EQ(Rest(*t), c.rest) << c.text;
    }
}

TEST_F(TextTokenizerTest, ReadRestOfLineCopiesUpToTheLineBreak) {
    // One read copies at most 199 characters: 199 fit whole, while 250 are cut and leave 51 before
    // the line feed.
    const std::string line199(199, 'x');
    const std::string line250(250, 'y');
    const struct {
        std::string text;
        std::string line;
        std::string rest;
    } cases[] = {
        {"  \r\n\r\n  hello world\r\nnext", "hello world", "\r\nnext"},
        {"hello\nnext", "hello", "\nnext"},
        {"[group] = 1 ; tail", "[group] = 1 ; tail", ""},
        {"\"quoted // text\"\n", "\"quoted // text\"", "\n"},
        {line199 + "\r\n", line199, "\r\n"},
        {line250 + "\n", std::string(199, 'y'), std::string(51, 'y') + "\n"},
        {"", "", ""},
        {"\r\n\r\n", "", ""},
    };
    for (const auto& c : cases) {
        auto t = Open(c.text);
        char buffer[TextTokenizer::kLineCapacity];
        t->ReadRestOfLine(buffer);
        EXPECT_EQ(std::string(buffer), c.line) << c.text;
        EXPECT_EQ(Rest(*t), c.rest) << c.text;
    }
}

TEST_F(TextTokenizerTest, ACutLineGoesOnAtTheNextRead) {
    auto t = Open(std::string(199, 'a') + "bc\n");
    char buffer[TextTokenizer::kLineCapacity];
    t->ReadRestOfLine(buffer);
    EXPECT_EQ(std::string(buffer), std::string(199, 'a'));
    // The cut read left the cursor behind the 199th character, so a long line arrives in pieces
    // and the caller gets no sign of the cut in the buffer.
    t->ReadRestOfLine(buffer);
    EXPECT_EQ(std::string(buffer), "bc");
}

// Only line feeds that SkipWhitespace passes count, for CRLF and LF ends alike.
TEST_F(TextTokenizerTest, LinesCountLineFeedsPassedBySkipWhitespace) {
    for (const char* text : {"1\r\n2\r\n\r\n3", "1\n2\n\n3"}) {
        auto t = Open(text);
        EXPECT_EQ(t->ReadInt(), 1);
        EXPECT_EQ(t->GetLine(), 1);
        EXPECT_EQ(t->ReadInt(), 2);
        EXPECT_EQ(t->GetLine(), 2);
        EXPECT_EQ(t->ReadInt(), 3);
        EXPECT_EQ(t->GetLine(), 4) << text;
        // The cursor stands behind the 3, which is itself in column 1.
        EXPECT_EQ(t->GetColumn(), 2) << text;
        EXPECT_TRUE(t->AtEnd());
    }
    auto t = Open("\nx");
    t->Advance();
    EXPECT_EQ(t->GetLine(), 1);  // stepping over a line feed directly does not count it
}

TEST_F(TextTokenizerTest, AFileThatDoesNotOpenReadsAsEmpty) {
    TextTokenizer t("data/missing.txt");
    EXPECT_FALSE(t.IsLoaded());
    t.StripComments();
    EXPECT_EQ(t.ReadInt(), 0);
    EXPECT_EQ(t.ReadFloat(), 0.0);
    // Filled beforehand to show that a read with nothing to copy still ends the buffer as an empty
    // string.
    char buffer[TextTokenizer::kLineCapacity] = "junk";
    t.ReadRestOfLine(buffer);
    EXPECT_EQ(std::string(buffer), "");
    t.Advance();
    EXPECT_TRUE(t.AtEnd());
}

TEST_F(TextTokenizerTest, FilesAreFoundByCaseInsensitiveNameAndEndAtTheirFirstNul) {
    // The length is given because a plain C string would end at the NUL; of the six characters,
    // the three before it are loaded.
    Put("levels/ab/Shape.PDT", std::string("7 8\0 9", 6));
    TextTokenizer t("LEVELS/AB/shape.pdt");
    ASSERT_TRUE(t.IsLoaded());
    EXPECT_EQ(t.GetLength(), 3);
    EXPECT_EQ(t.ReadInt(), 7);
    EXPECT_EQ(t.ReadInt(), 8);
    EXPECT_TRUE(t.AtEnd());
    // Reading at the end also gives 0, so only AtEnd tells a missing number from a real 0.
    EXPECT_EQ(t.ReadInt(), 0);
}

}  // namespace
