/*
 * Checks how a puzzle's Lua data file is run: which calls reach the host, what their arguments
 * become, and what is left after a fault. Each test gives the file's text to a helper, which
 * stores it, runs it with the one function "a" registered, and records every call for comparison.
 */
#include "game/minigames/puzzledatafile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game/gamedatatest.h"

namespace game_test {
namespace {

class PuzzleDataFileTest : public GameDataTest {
protected:
    // Null text writes no file, for the missing case. The record is cleared first, so it holds the
    // calls of the latest run only.
    bool Run(const std::string& name, const char* text) {
        if (text) Put(name, text);
        calls_.clear();
        return Brassmoor::RunPuzzleDataFile(name.c_str(), "a",
                                            [this](const std::vector<double>& args) { calls_.push_back(args); });
    }
    std::vector<std::vector<double>> calls_;
};

TEST_F(PuzzleDataFileTest, EachCallHandsOverItsArgumentsAsNumbers) {
    // A string that reads as a number is converted; other text, nil and true become 0 but keep
    // their places.
    EXPECT_TRUE(Run("levels/p1/level.lua", "a(1, 2.5, -3) a() a('7', 'x', nil, true)"));
    EXPECT_EQ(calls_, (std::vector<std::vector<double>>{{1, 2.5, -3}, {}, {7, 0, 0, 0}}));
}

// The file sees its registering function and nothing else: every name of a full Lua host is nil there.
TEST_F(PuzzleDataFileTest, TheFileRunsWithNothingButItsRegisteringFunction) {
    EXPECT_TRUE(Run("levels/p2/level.lua",
                    "a(os == nil and 1 or 0, io == nil and 1 or 0, require == nil and 1 or 0,"
                    "  loadstring == nil and 1 or 0, dofile == nil and 1 or 0, string == nil and 1 or 0,"
                    "  actionItemAdd == nil and 1 or 0, SendGameMessage == nil and 1 or 0)"));
    EXPECT_EQ(calls_, (std::vector<std::vector<double>>{{1, 1, 1, 1, 1, 1, 1, 1}}));
}

TEST_F(PuzzleDataFileTest, AMissingOrBrokenFileAnswersFalseAndKeepsTheCallsMadeBeforeTheFault) {
    EXPECT_FALSE(Run("levels/p3/level.lua", nullptr));
    EXPECT_TRUE(LogHas("the data file levels/p3/level.lua is missing"));
    // The text does not parse, so not even its first call runs.
    EXPECT_FALSE(Run("levels/p4/level.lua", "a(1) a(2"));
    EXPECT_TRUE(calls_.empty());
    // This one parses and fails while running, as os is nil, so the first call stays recorded.
    EXPECT_FALSE(Run("levels/p5/level.lua", "a(1) os.exit(1) a(2)"));
    EXPECT_EQ(calls_, (std::vector<std::vector<double>>{{1}}));
    // The endless loop must be broken off by the runner, or the test would never return.
    EXPECT_FALSE(Run("levels/p6/level.lua", "a(1) while true do end"));
    EXPECT_EQ(calls_, (std::vector<std::vector<double>>{{1}}));
}

}  // namespace
}  // namespace game_test
