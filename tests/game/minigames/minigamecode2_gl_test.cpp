/*
 * Plays two code locks through to their solutions and checks the drawn frames on the way. Each
 * test opens a puzzle, lets its opening movement run out, compares points of the frame with the
 * pictures expected there, then has a solver set the code and compares again. A frame is a copy of
 * one moment, so it has to be drawn anew after ticks before it can show their effect. Picture
 * positions come from the picture records, with turned parts looked up at correspondingly moved
 * points.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/minigames/minigamecode2.h"
#include "game/minigames/minigamecode3.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameCode2;
using Brassmoor::MinigameCode3;
using PuzzleLockTest = PuzzleSampleTest;

// "34code": the digits fade in at their fixed places over the windows, the knobs come to rest half a turn round
// (their key points mirrored through their centres), and the solver sets 3132.
TEST_F(PuzzleLockTest, TheKnobLockShowsItsDigitsAtTheirPlacesAndOpensOn3132) {
    auto puzzle = Open("MinigameCode2", "34code", 3132);
    ASSERT_NE(puzzle, nullptr);
    // The cast to a reference throws if the puzzle is of another class, and it needs an object to
    // work on, hence the null check before it.
    auto& lock = dynamic_cast<MinigameCode2&>(*puzzle);
    EXPECT_FALSE(lock.closeRequested);
    const int places[] = {315, 440, 560, 685};
    const PictureRecord& digit = Record("levels/34code/n1");
    // How far the key point of n1 lies below the middle of its picture, negative if above. The
    // digits are centred on y = 260, so a picture 40 high at y = 100 with its key point at 110
    // gives -10 and is looked up at 250. The same offset serves all digits and windows.
    const int keyDy = digit.keyY - (digit.y + digit.h / 2);
    const auto showsDigits = [&](const std::vector<std::uint32_t>& frame, const char* digits) {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Shows(frame, places[i], 260 + keyDy, std::string("levels/34code/n") + digits[i])) << i;
    };

    std::vector<std::uint32_t> frame = Draw(lock);
    Keep(frame, "34code_start");
    // The windows are looked up at the very points where the digits are expected later, so the two
    // checks together show that the digits came to cover them.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Shows(frame, places[i], 260 + keyDy, "levels/34code/win" + std::to_string(i + 1)))
            << "digits fade in from nothing";
    Tick(lock, 3);
    Keep(Draw(lock), "34code_fading");
    Tick(lock, 4);
    frame = Draw(lock);
    showsDigits(frame, "3333");
    for (int i = 1; i <= 4; ++i) {
        const PictureRecord& knob = Record("levels/34code/b0" + std::to_string(i));
        const int cx = knob.x + knob.w / 2, cy = knob.y + knob.h / 2;
        // Half a turn takes a point to the opposite side of the centre: with cx = 100, a key point
        // at x = 90 is found at 2 x 100 - 90 = 110.
        EXPECT_TRUE(Shows(frame, 2 * cx - knob.keyX, 2 * cy - knob.keyY, knob.name)) << "turned half round";
    }

    auto solver = Brassmoor::MakeSolver("MinigameCode2", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(lock, *solver, [&] { Tick(lock); }), 0);
    EXPECT_TRUE(lock.IsDone());
    // The digits get the same seven ticks to settle as at the opening, 3 + 4 there.
    Tick(lock, 7);
    frame = Draw(lock);
    Keep(frame, "34code_solved");
    showsDigits(frame, "3132");
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// "53code": the levers ease from a quarter turn to rest, and the solver sets 2133 and pulls the stick; the
// levers then stand at three quarters (lever 1), upright (lever 2) and half round (levers 3 and 4).
TEST_F(PuzzleLockTest, TheLeverLockTurnsItsLeversAndOpensOn2133) {
    auto puzzle = Open("MinigameCode3", "53code", 2133);
    ASSERT_NE(puzzle, nullptr);
    auto& lock = dynamic_cast<MinigameCode3&>(*puzzle);
    EXPECT_FALSE(lock.closeRequested);
    Keep(Draw(lock), "53code_start");
    Tick(lock, 7);
    std::vector<std::uint32_t> frame = Draw(lock);
    Keep(frame, "53code_rest");
    for (const char* name : MinigameCode3::kLeverNames) {
        const PictureRecord& lever = Record(std::string("levels/53code/") + name);
        // At rest the levers are not turned, so their key points are used as recorded.
        EXPECT_TRUE(Shows(frame, lever.keyX, lever.keyY, lever.name));
    }
    const PictureRecord& stick = Record("levels/53code/stick");
    EXPECT_TRUE(Shows(frame, stick.keyX, stick.keyY, stick.name));

    auto solver = Brassmoor::MakeSolver("MinigameCode3", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(lock, *solver, [&] { Tick(lock); }), 0);
    EXPECT_TRUE(lock.IsDone());
    ASSERT_NE(lock.GetImages().FindAnimation("open"), nullptr);
    Tick(lock, 7);
    frame = Draw(lock);
    Keep(frame, "53code_solved");
    const PictureRecord& bigl = Record("levels/53code/bigl");
    // A lever on its side cannot be checked by mirroring its key point, so two points on its
    // middle column are used: one near the centre that it still covers, and one near the top of
    // its upright outline that it has left.
    EXPECT_TRUE(Shows(frame, bigl.x + bigl.w / 2, bigl.y + bigl.h / 2 + 20, bigl.name)) << "lying across";
    EXPECT_FALSE(Shows(frame, bigl.x + bigl.w / 2, bigl.y + 10, bigl.name)) << "no longer upright";
    const PictureRecord& smalll = Record("levels/53code/smalll");
    EXPECT_TRUE(Shows(frame, smalll.keyX, smalll.keyY, smalll.name));
    // Both of these stand on 3, which is half a turn, so the mirrored key point applies as it does
    // for the knobs.
    for (const char* name : {"bigr", "smallr"}) {
        const PictureRecord& lever = Record(std::string("levels/53code/") + name);
        const int cx = lever.x + lever.w / 2, cy = lever.y + lever.h / 2;
        EXPECT_TRUE(Shows(frame, 2 * cx - lever.keyX, 2 * cy - lever.keyY, lever.name)) << "half round";
    }
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
