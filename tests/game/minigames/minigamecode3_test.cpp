/*
 * Checks the lever lock, whose four levers set the digits while a separate stick tries them. The
 * fixture lays the pictures out so that small levers overlap big ones, builds the lock and clears
 * the sounds of opening. Tests then click at points chosen for the pictures they hit and read back
 * digits, sounds and the "open" and "close" animations. Matching digits make the lock solved, but
 * it is done only after the stick is pulled, and the solver test depends on that difference.
 */
#include "game/minigames/minigamecode3.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameCode3;

// Big levers 60 x 200 at x 300 and 660, small ones 40 x 120 lying over their inner edges (the left one over
// x 345-359 of "bigl", the right one over x 660-664 of "bigr"), the stick 64 x 220 between them.
class MinigameCode3Test : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/53code";

    // A test can shift the right small lever through smallRightX to make other levers overlap;
    // leaveOut drops the picture of that exact name to damage the set.
    std::unique_ptr<MinigameCode3> Open(int code, const std::string& leaveOut = "", int smallRightX = 625,
                                        const std::string& dir = kDir) {
        const std::vector<Pic> pics = {{"bigl", 300, 300, 60, 200, false},
                                       {"smalll", 345, 360, 40, 120, false},
                                       {"bigr", 660, 300, 60, 200, false},
                                       {"smallr", smallRightX, 360, 40, 120, false},
                                       {"stick", 480, 250, 64, 220}};
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(dir, kept);
        auto lock = std::make_unique<MinigameCode3>(dir.c_str(), code);
        Played();
        return lock;
    }
    // The digits stand in the order big left, small left, big right, small right, so 2133 means
    // the big left lever on 2, the small left on 1 and both right ones on 3.
    static std::string Digits(const MinigameCode3& lock) {
        std::string digits;
        for (const int d : lock.GetView().digits) digits += std::to_string(d);
        return digits;
    }
};

TEST_F(MinigameCode3Test, APressMovesTheLeverUnderItAndTheSmallLeverWinsWhereTheyOverlap) {
    struct Case {
        const char* what;
        int x, y;
        const char* digits;
    };
    // All levers start on 1, so a 2 shows which one moved. At x 352 the point lies in both "bigl"
    // (300 to 359) and "smalll" (345 to 384), and only the small lever may answer.
    const Case cases[] = {
        {"big left alone", 320, 400, "2111"},
        {"where the small left lies over the big", 352, 420, "1211"},
        {"small left alone", 375, 420, "1211"},
        {"big right alone", 700, 400, "1121"},
        {"where the small right lies over the big", 662, 420, "1112"},
        {"between levers and stick", 420, 420, "1111"},
        {"off the lock", 20, 20, "1111"},
    };
    for (const Case& c : cases) {
        auto lock = Open(2133);
        Click(*lock, c.x, c.y);
        EXPECT_EQ(Digits(*lock), c.digits) << c.what;
        EXPECT_EQ(Played().size(), std::string(c.digits) == "1111" ? 0u : 1u) << c.what;
    }
}

TEST_F(MinigameCode3Test, LeversOnBothSidesMoveInOnePressWhereTheyOverlap) {
    // With its left edge at 370 the right small lever covers x 370 to 409, so the click at 378
    // also hits the left one, which ends at 384. The small lever's precedence holds within a side;
    // across the sides both levers move, each with its own sound.
    auto lock = Open(2133, "", 370, "levels/53both");
    Click(*lock, 378, 420);
    EXPECT_EQ(Digits(*lock), "1212");
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgCode3", "sfxMgCode3"}));
}

TEST_F(MinigameCode3Test, TheStickTriesTheCodeAndOpensOnlyOnTheRightOne) {
    auto lock = Open(2133);
    // The pointer is asserted first because the next line reads through it.
    ASSERT_NE(lock->GetImages().FindAnimation("close"), nullptr);
    EXPECT_TRUE(lock->GetImages().FindAnimation("close")->playing);
    Click(*lock, 512, 300);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgCode3Test"}));
    EXPECT_FALSE(lock->IsDone());
    EXPECT_EQ(Digits(*lock), "1111") << "a wrong pull resets nothing";

    Click(*lock, 320, 400);
    Click(*lock, 700, 400);
    Click(*lock, 700, 400);
    // Four presses take the small left lever once round (1, 2, 3, 4, 1), which shows that it wraps
    // without changing the code being set.
    Click(*lock, 375, 420);
    Click(*lock, 375, 420);
    Click(*lock, 375, 420);
    Click(*lock, 375, 420);
    // x 640 lies on the small right lever but left of the big one, which begins at 660.
    Click(*lock, 640, 420);
    Click(*lock, 640, 420);
    EXPECT_EQ(Digits(*lock), "2133");
    EXPECT_TRUE(lock->IsSolved());
    EXPECT_FALSE(lock->IsDone()) << "only the stick opens the lock";
    Played();
    Click(*lock, 512, 300);
    EXPECT_TRUE(lock->IsDone());
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgDone"}));
    // The opened lock no longer has the "close" animation at all, so a lookup by name must cope
    // with a null result.
    EXPECT_EQ(lock->GetImages().FindAnimation("close"), nullptr);
    ASSERT_NE(lock->GetImages().FindAnimation("open"), nullptr);
    EXPECT_TRUE(lock->GetImages().FindAnimation("open")->playing);
    Click(*lock, 320, 400);
    EXPECT_EQ(Digits(*lock), "2133");
}

TEST_F(MinigameCode3Test, TheSolverOpensTheLockFromTheStartAndFromOtherLevers) {
    for (const int code : {2133, 1111, 4444, 4321}) {
        for (const int scramble : {0, 5}) {
            auto lock = Open(code);
            // Five clicks alternate from the right: the big right lever turns three times to 4 and
            // the big left one twice to 3, giving 3141. No check for an opened lock is needed
            // here, since levers alone do not finish it.
            for (int i = 0; i < scramble; ++i) Click(*lock, i % 2 ? 320 : 700, 400);
            auto solver =
                Brassmoor::MakeSolver("MinigameCode3", game_test::ClueOf("53code", "levers", std::to_string(code)));
            ASSERT_NE(solver, nullptr);
            // Zero steps would be wrong even for code 1111, which the levers show from the start,
            // because the stick still has to be pulled.
            EXPECT_GT(RunSolver(*lock, *solver, [&] { lock->Update(); }), 0) << code << " scramble " << scramble;
            EXPECT_EQ(Digits(*lock), std::to_string(code));
        }
    }
}

TEST_F(MinigameCode3Test, DamagedDataClosesTheLockUnsolved) {
    struct Case {
        const char* leaveOut;
        int code;
        const char* log;
    };
    // Code 1111 equals the starting digits, so these two cases also prove that a refused lock does
    // not count as solved by its digits. In 2150 both the 5 and the 0 are out of range.
    const Case cases[] = {
        {"smallr", 1111, "the lock's pictures are missing"},
        {"stick", 1111, "the lock's pictures are missing"},
        {"", 2150, "code 2150 is not four digits of 1 to 4"},
    };
    for (const Case& c : cases) {
        auto lock = Open(c.code, c.leaveOut);
        EXPECT_TRUE(lock->closeRequested) << c.log;
        EXPECT_NE(LogText().find(c.log), std::string::npos) << c.log;
        Click(*lock, 512, 300);
        Click(*lock, 320, 400);
        Ticks(*lock, 5);
        EXPECT_FALSE(lock->IsSolved());
        EXPECT_FALSE(lock->IsDone());
    }
}

}  // namespace
}  // namespace game_test
