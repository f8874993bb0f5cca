#include "game/data/pdtfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game/gamedatatest.h"

namespace {

using Brassmoor::PdtFile;

class PdtFileTest : public game_test::GameDataTest {
protected:
    std::vector<int> Read(const std::string& text) {
        Put("levels/mgtest/shape.pdt", text);
        return PdtFile("levels/mgtest/shape.pdt").values;
    }

    struct Case {
        std::string text;
        std::vector<int> values;
    };
    template <std::size_t N>
    void ExpectReads(const Case (&cases)[N]) {
        for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.values) << c.text;
    }
};

using Values = std::vector<int>;

TEST_F(PdtFileTest, ReadsIntegersInFileOrder) {
    const Case cases[] = {
        {"1, 2,3\n4 5,", {1, 2, 3, 4, 5}},
        {"10 // ten\n/* block\n */ 20", {10, 20}},
        {"10 // ten\r\n/* block */\r\n20\r\n", {10, 20}},
        {"1-2", {1}},
        {"-3,+4,\t-0", {-3, 4, 0}},
        {"1,,2", {1, 0, 2}},
        {"7 , 8 ,9", {7, 8, 9}},
        {"", {}},
    };
    ExpectReads(cases);
}

// The reading loop ended only at the end of the text, so white space after the last number or comma (or a file of
// only white space and comments) once read as one more 0.
TEST_F(PdtFileTest, TrailingWhiteSpaceAddsNoValue) {
    const Case cases[] = {
        {"1, 2,3\n4 5,\n", {1, 2, 3, 4, 5}},
        {"1, 2,3\r\n4 5,\r\n", {1, 2, 3, 4, 5}},
        {"4 5, \t\n\n", {4, 5}},
        {"4 5, // done\n", {4, 5}},
        {"4 5\n", {4, 5}},
        {"  \r\n\t", {}},
        {"// only a comment\n/* and a block */", {}},
    };
    ExpectReads(cases);
}

TEST_F(PdtFileTest, LoadAppendsToTheValuesThere) {
    Put("levels/mgtest/level.pdt", "5,6");
    PdtFile file("LEVELS/MgTest/Level.pdt");
    EXPECT_EQ(file.GetPath(), TS50::TString("LEVELS/MgTest/Level.pdt"));
    file.Load();
    EXPECT_EQ(file.values, (Values{5, 6, 5, 6}));
}

TEST_F(PdtFileTest, AMissingFileGivesNoValuesAndNoMessage) {
    PdtFile file("levels/mgtest/missing.pdt");
    EXPECT_TRUE(file.values.empty());
    EXPECT_FALSE(LogHas("PdtFile"));
}

// A character that cannot start a number once held the reader in place for ever; it now reads as 0, is stepped
// over and logged once per file.
TEST_F(PdtFileTest, CharactersThatCannotStartANumberAreSteppedOverAndLogged) {
    const Case cases[] = {
        {"1 x 2", {1, 0, 2}},
        {"1,x,2", {1, 0, 2}},
        {"3;4", {3, 0, 4}},
        {std::string("\x01\xff", 2) + "9", {0, 0, 9}},
    };
    ExpectReads(cases);
    EXPECT_TRUE(
        LogHas("PdtFile: \"levels/mgtest/shape.pdt\" line 1 column 3: 0x78 cannot start a number; read as 0 "
               "and stepped over (1 such characters in the file)"))
        << LogText();
    EXPECT_TRUE(LogHas("line 1 column 1: 0x01 cannot start a number; read as 0 and stepped over (2 such characters"));
}

}  // namespace
