#include <gtest/gtest.h>

#include <string>

#include "game/minigames/minigamecode.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameCode;
using PuzzleCodeTest = PuzzleSampleTest;

// "11code" from the generated content: the digit under each window's key point (the key point of the "inum"
// pictures, moved to each column) while the wheels roll in, at rest, and once the solver has set 713; every
// frame kept.
TEST_F(PuzzleCodeTest, TheBoxLockShowsItsWheelsInTheirWindowsAndOpensOn713) {
    auto puzzle = Open("MinigameCode", "11code", 713);
    ASSERT_NE(puzzle, nullptr);
    auto& lock = dynamic_cast<MinigameCode&>(*puzzle);
    EXPECT_FALSE(lock.closeRequested);
    const PictureRecord& digit = Record("levels/11code/inum0");
    const int columns[] = {digit.keyX, Record("levels/11code/bg2").keyX, Record("levels/11code/bg3").keyX};
    const auto showsDigits = [&](const std::vector<std::uint32_t>& frame, const int(&digits)[3]) {
        for (int wheel = 0; wheel < 3; ++wheel)
            EXPECT_TRUE(Shows(frame, columns[wheel], digit.keyY, "levels/11code/inum" + std::to_string(digits[wheel])))
                << "wheel " << wheel + 1;
    };

    std::vector<std::uint32_t> frame = Draw(lock);
    Keep(frame, "11code_start");
    showsDigits(frame, {0, 0, 0});
    EXPECT_TRUE(Shows(frame, Record("levels/11code/shadeup").keyX, Record("levels/11code/shadeup").keyY,
                      "levels/11code/shadeup"));
    EXPECT_TRUE(Shows(frame, Record("levels/11code/but").keyX, Record("levels/11code/but").keyY, "levels/11code/but"));

    Tick(lock, 10);
    Keep(Draw(lock), "11code_rolling");
    Tick(lock, 11);
    frame = Draw(lock);
    showsDigits(frame, {1, 1, 1});

    auto solver = Brassmoor::MakeSolver("MinigameCode", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(lock, *solver, [&] { Tick(lock); }), 0);
    EXPECT_TRUE(lock.IsDone());
    frame = Draw(lock);
    Keep(frame, "11code_solved");
    showsDigits(frame, {7, 1, 3});
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
