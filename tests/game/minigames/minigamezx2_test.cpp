/*
 * Checks the ship game whose course runs down the screen and whose kits also travel on their own.
 * Each test draws its course as rows of fifteen characters, which the fixture turns into numbers
 * in the level file before the game reads it. The game goes from countdown to running and, after a
 * crash, back to countdown; only running ticks drive the kits. Line indices count from the start
 * of the course and do not change as it scrolls.
 */
#include "game/minigames/minigamezx2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameShipGame;
using Brassmoor::MinigameZX2;

const std::string kWater = "#.............#";

// The vertical game: fifteen cells a screen row, ten rows on the screen, the ship in the third row at the middle.
class MinigameZX2Test : public ShipGameTest {
protected:
    std::unique_ptr<MinigameZX2> Open(const std::vector<std::string>& map, const std::string& dir = "levels/34zx") {
        PutFolder(dir);
        Help("34zx");
        std::string pdt;
        for (const int cell : Cells(map)) pdt += std::to_string(cell) + ",";
        // An empty map writes no level file at all, which is how a test gets a missing course.
        if (!map.empty()) Put(dir + "/level.pdt", pdt);
        auto game = std::make_unique<MinigameZX2>(dir.c_str());
        Played();
        return game;
    }
    static std::vector<std::string> Course(int lines) { return std::vector<std::string>(lines, kWater); }
    static int Cell(const MinigameZX2& game, int line, int k) {
        return game.GetCourse()[static_cast<std::size_t>(line * 15 + k)];
    }
    // The line of the kit in column k, -1 when there is none.
    static int KitLine(const MinigameZX2& game, int k) {
        for (int line = 0; line * 15 < static_cast<int>(game.GetCourse().size()); ++line)
            if (Cell(game, line, k) == MinigameShipGame::kKit) return line;
        return -1;
    }
};

TEST_F(MinigameZX2Test, UpAndDownAreTheOtherWayRoundAndFireDoesNothing) {
    struct Case {
        int x;
        int position;
        std::vector<std::string> sounds;
    };
    // Position 7 is the middle of the cells 0 to 14; the up button adds one and the down button
    // takes one away.
    const Case cases[] = {{kUpX, 8, {"sfxMgZxBut"}}, {kDownX, 6, {"sfxMgZxBut"}}, {kFireX, 7, {}}};
    for (const Case& c : cases) {
        auto game = Open(Course(30));
        EXPECT_FALSE(game->smallFrame);
        ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning));
        Played();
        Press(*game, c.x);
        EXPECT_EQ(game->GetShipPosition(), c.position) << c.x;
        std::vector<std::string> sounds = Played();
        // The move sound is dropped so that only the button's own sound is compared.
        sounds.erase(std::remove(sounds.begin(), sounds.end(), "sfxMgZxMove"), sounds.end());
        EXPECT_EQ(sounds, c.sounds) << c.x;
    }
}

TEST_F(MinigameZX2Test, KitsOnTheScreenMoveALineEveryTwentyRunningTicksAfterTheFirstFifty) {
    auto course = Course(30);
    course[8][3] = 'k';
    course[25][5] = 'k';  // below the screen until the course has scrolled far
    auto game = Open(course);
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning));
    // The timer reads -49 when running starts and reaches 0 after 49 more ticks; the tick after
    // that moves the kits and sets it to -19. From there 19 ticks lead to 0 again, hence one move
    // in twenty ticks.
    EXPECT_EQ(game->GetKitTimer(), -49);
    Ticks(*game, 49);
    EXPECT_EQ(KitLine(*game, 3), 8);
    Ticks(*game, 1);
    EXPECT_EQ(KitLine(*game, 3), 7);
    EXPECT_EQ(Cell(*game, 8, 3), 1) << "water behind it";
    Ticks(*game, 19);
    EXPECT_EQ(KitLine(*game, 3), 7);
    Ticks(*game, 1);
    EXPECT_EQ(KitLine(*game, 3), 6);
    EXPECT_EQ(KitLine(*game, 5), 25);
}

TEST_F(MinigameZX2Test, ACrashReadsTheCourseAgainAndTheKitTimerKeepsItsValue) {
    auto course = Course(30);
    course[8][3] = 'k';
    course[4][7] = '#';  // the ship's cell once two lines have scrolled
    auto game = Open(course);
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kCrashed, 500));
    EXPECT_EQ(KitLine(*game, 3), 7) << "moved once before the crash";
    // Taken after the crash and compared twice, so neither the new reading of the course nor the
    // countdown may touch the timer.
    const int timer = game->GetKitTimer();
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kCountdown, 30));
    EXPECT_EQ(KitLine(*game, 3), 8) << "the course read again";
    EXPECT_EQ(game->GetKitTimer(), timer);
    Ticks(*game, 150);
    EXPECT_EQ(game->GetKitTimer(), timer) << "only running ticks count";
}

// The kit timer runs on across a crash, so kits can move in the first ticks of a new run, while the course's first
// line is on the screen: a kit there has no line before it and stays.
TEST_F(MinigameZX2Test, AKitInTheFirstLineStays) {
    auto course = Course(30);
    course[0][3] = 'k';
    course[4][7] = '#';
    auto game = Open(course);
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kCrashed, 500));
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning, 500));
    // By now the timer goes round from -19 to 0, so twenty updates are enough to meet the -19 that
    // marks a move.
    for (int i = 0; i < 20 && game->GetKitTimer() != -19; ++i) game->Update();
    ASSERT_EQ(game->GetKitTimer(), -19) << "the kits have moved";
    EXPECT_LT(game->GetScroll(), 1.0f);
    EXPECT_EQ(KitLine(*game, 3), 0);
    EXPECT_NE(LogText().find("a kit in the course's first line has no line to move to and stays"), std::string::npos);
}

TEST_F(MinigameZX2Test, TheSolverKeepsClearOfTheKitsAndFindsTheGaps) {
    auto course = Course(40);
    course[6] = "#......########";
    course[9] = "########......#";
    course[12][5] = 'a';
    course[13][10] = 'b';
    course[14][1] = course[14][13] = 'k';
    course[17] = "#####....######";
    course[22][1] = course[22][13] = 'k';
    course[24] = course[25] = "#......#......#";
    course[31] = "#fffffffffffff#";
    auto game = Open(course);
    auto solver = Brassmoor::MakeSolver("MinigameZX2");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(RunSolver(
                  *game, *solver, [&] { game->Update(); }, 5000),
              0);
    EXPECT_TRUE(game->IsSolved());
    EXPECT_EQ(LogText().find("sfxMgZxCrash"), std::string::npos) << "no crash on the way";

    auto again = Open(course, "levels/34zxagain");
    ASSERT_TRUE(TicksUntil(*again, MinigameShipGame::kRunning));
    for (int i = 0; i < 3; ++i) Press(*again, kUpX);
    ASSERT_TRUE(TicksUntil(*again, MinigameShipGame::kCrashed, 400)) << "into the wall of line 6";
    auto second = Brassmoor::MakeSolver("MinigameZX2");
    EXPECT_GT(RunSolver(
                  *again, *second, [&] { again->Update(); }, 5000),
              0);
    EXPECT_TRUE(again->IsSolved());

    Brassmoor::MinigameArgs args;
    // The factory reads the folder that the first Open() of this test wrote.
    auto fromList = Brassmoor::FindMinigameClass("MinigameZX2")("levels/34zx", args);
    EXPECT_NE(dynamic_cast<MinigameZX2*>(fromList.get()), nullptr);
}

TEST_F(MinigameZX2Test, AMissingOrShortCourseIsRefused) {
    auto missing = Open({}, "levels/34zxnone");
    EXPECT_TRUE(missing->HasFailed());
    EXPECT_NE(LogText().find("the course is missing or damaged"), std::string::npos);
    auto shortCourse = Open(Course(9), "levels/34zxshort");
    EXPECT_TRUE(shortCourse->HasFailed());
    EXPECT_NE(LogText().find("the course has 9 lines, fewer than the 10 on the screen"), std::string::npos);
    // Ticking on must not bring a refused course to a finish.
    Ticks(*shortCourse, 300);
    EXPECT_FALSE(shortCourse->IsSolved());
}

}  // namespace
}  // namespace game_test
