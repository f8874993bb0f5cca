/*
 * Opens the ship game on small hand-made courses and checks what it does on exact ticks. A test
 * writes its course as Lua calls into a level folder, lets the 200-tick countdown pass, then
 * presses buttons or counts ticks and compares state, scroll, ship cell, course cells, sounds and
 * log. A run leads to the finish or to a crash, and a crash leads back to the countdown. Reading
 * the sounds also empties their list, so several tests read it just to drop what came before. Tick
 * limits follow from the speed of one course line in 40 ticks.
 */
#include "game/minigames/minigamezx.h"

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
using Brassmoor::MinigameZX;

std::vector<std::string> Repeat(const std::string& line, int count) { return std::vector<std::string>(count, line); }
// The left side is taken by value, so a chain of pieces grows a copy and leaves its operands
// unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The horizontal game: ten cells a screen column, fifteen columns on the screen, the ship in the second column at
// the fifth cell.
class MinigameZXTest : public ShipGameTest {
protected:
    // Writes the map as Lua calls of five cells, so a ten-cell line becomes two calls. A call is
    // closed only after its fifth cell, so the number of cells must be a multiple of five or the
    // text ends inside an open call.
    std::unique_ptr<MinigameZX> Open(const std::vector<std::string>& map, const std::string& dir = "levels/21zx") {
        std::string lua;
        const std::vector<int> cells = Cells(map);
        for (std::size_t i = 0; i < cells.size(); ++i)
            lua += (i % 5 == 0 ? "a(" : ", ") + std::to_string(cells[i]) + (i % 5 == 4 ? ")\n" : "");
        return OpenText(lua, dir);
    }
    // Empty text writes no level.lua, which is how a missing course is made. The sounds of opening
    // are dropped before the game is handed over.
    std::unique_ptr<MinigameZX> OpenText(const std::string& lua, const std::string& dir) {
        PutFolder(dir);
        Help("21zx");
        if (!lua.empty()) Put(dir + "/level.lua", lua);
        auto game = std::make_unique<MinigameZX>(dir.c_str());
        Played();
        return game;
    }
    // The effects played, but the scroll's ticking.
    std::vector<std::string> Heard() {
        // This empties the whole list, so the ticking filtered out here cannot be read later
        // either.
        std::vector<std::string> sounds = Played();
        sounds.erase(std::remove(sounds.begin(), sounds.end(), "sfxMgZxMove"), sounds.end());
        return sounds;
    }
    // One line more than the screen holds, so the run is over after scrolling a single line. The
    // vector is shared between tests; one that changes a line must work on a copy.
    static const std::vector<std::string>& Open16() {
        static const std::vector<std::string> course = Repeat("#........#", 16);
        return course;
    }
    static int Cell(const MinigameZX& game, int line, int k) {
        return game.GetCourse()[static_cast<std::size_t>(line * 10 + k)];
    }
};

TEST_F(MinigameZXTest, TheCountdownShowsItsThreePicturesWithTheirSoundsAndTheButtonsWait) {
    auto game = Open(Open16());
    EXPECT_FALSE(game->closeRequested);
    EXPECT_FALSE(game->smallFrame);
    EXPECT_FALSE(game->showInventory);
    EXPECT_EQ(game->GetState(), MinigameShipGame::kCountdown);
    EXPECT_TRUE(game->GetImages().FindAnimation("monitor") != nullptr);
    struct Step {
        int tick;
        const char* picture;
        bool shown;
        bool sound;
    };
    // Each picture comes up on a multiple of 50 ticks with its sound and goes 45 ticks later in
    // silence.
    const Step steps[] = {{50, "start1", true, true},    {95, "start1", false, false}, {100, "start2", true, true},
                          {145, "start2", false, false}, {150, "start3", true, true},  {195, "start3", false, false}};
    int tick = 0;
    for (const Step& s : steps) {
        // Stops one tick short to see the picture still in its former state, then takes the
        // deciding tick alone. From tick 50 to the step at 95 that is 44 ticks and then 1.
        Ticks(*game, s.tick - 1 - tick);
        EXPECT_TRUE(Played().empty()) << s.tick;
        EXPECT_EQ(game->GetImages().LookupImage(s.picture)->visible, !s.shown) << s.tick;
        Ticks(*game, 1);
        tick = s.tick;
        const Brassmoor::LevelImages::Image* picture = game->GetImages().LookupImage(s.picture);
        EXPECT_EQ(picture->visible, s.shown) << s.tick;
        EXPECT_EQ(picture->alpha, s.shown ? 1.0f : 0.0f) << s.tick;
        EXPECT_EQ(Played(), s.sound ? std::vector<std::string>{"sfxMgZxStart"} : std::vector<std::string>{});
        if (s.tick == 100) {
            Press(*game, kUpX);
            Press(*game, kDownX);
            Press(*game, kDownX);
            Press(*game, kFireX);
            // Each of the four presses takes two ticks, and the count must include them or the
            // later steps would be looked for too late.
            tick += 8;
            EXPECT_EQ(game->GetShipPosition(), 4) << "buttons wait for the run";
            EXPECT_TRUE(Played().empty());
        }
    }
    // Tick 199 still belongs to the countdown and tick 200 starts the run.
    Ticks(*game, 4);
    EXPECT_EQ(game->GetState(), MinigameShipGame::kCountdown);
    Ticks(*game, 1);
    EXPECT_EQ(game->GetState(), MinigameShipGame::kRunning);
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgZxMove"}) << "the first running tick starts a line";
}

TEST_F(MinigameZXTest, WhileRunningTheButtonsSteerAndFireAndNothingElseDoes) {
    struct Case {
        const char* what;
        int x, y;
        int position;
        std::vector<std::string> sounds;
    };
    // The ship starts at cell 4, so one step up gives 3 and one step down gives 5. The border
    // cases show that x 300 misses the up button while 301 hits it. Firing without a dock still
    // sounds but moves nothing.
    const Case cases[] = {
        {"up", kUpX, kButtonY, 3, {"sfxMgZxBut"}},
        {"up, just inside its corner", 301, 561, 3, {"sfxMgZxBut"}},
        {"up's border line", 300, 580, 4, {}},
        {"down", kDownX, kButtonY, 5, {"sfxMgZxBut"}},
        {"down, its far corner", 459, 599, 5, {"sfxMgZxBut"}},
        {"fire with no dock on the screen", kFireX, kButtonY, 4, {"sfxMgZxDock"}},
        {"between the buttons", 380, kButtonY, 4, {}},
        {"below the buttons", kUpX, 620, 4, {}},
        {"off the screen", -30, 5000, 4, {}},
    };
    for (const Case& c : cases) {
        // A fresh game for each case, so that every click starts from cell 4.
        auto game = Open(Repeat("#........#", 40));
        ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning));
        Heard();
        Click(*game, c.x, c.y);
        EXPECT_EQ(game->GetShipPosition(), c.position) << c.what;
        EXPECT_EQ(Heard(), c.sounds) << c.what;
    }
}

// A course open at its edge would let the ship leave its line; it stops at the last cell.
TEST_F(MinigameZXTest, TheShipStaysInsideItsLineWhereTheCourseLeavesTheEdgeOpen) {
    auto game = Open(Repeat("..........", 40));
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning));
    // Four presses bring the ship from cell 4 to 0 and two more are held back; of the twelve
    // downward ones, nine reach cell 9 and three are held back. The log line must still appear
    // just once for these five.
    for (int i = 0; i < 6; ++i) Press(*game, kUpX);
    EXPECT_EQ(game->GetShipPosition(), 0);
    for (int i = 0; i < 12; ++i) Press(*game, kDownX);
    EXPECT_EQ(game->GetShipPosition(), 9);
    EXPECT_EQ(game->GetState(), MinigameShipGame::kRunning);
    const std::string log = LogText();
    const std::string line = "the ship stays inside its line";
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";
}

TEST_F(MinigameZXTest, TheCourseScrollsAFortiethOfALineATickTickingTwoOrThreeTimesALineAndTheShipBlinks) {
    auto game = Open(Repeat("#........#", 40));
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning));
    // Drops the sound of the first running tick, which is not part of the 400 counted below.
    Played();
    int hidden = 0;
    for (int i = 0; i < 400; ++i) {
        game->Update();
        hidden += game->IsShipShown() ? 0 : 1;
    }
    // The tick that started the run has already scrolled, so 401 ticks at 0.025 make 10.025 lines.
    EXPECT_NEAR(game->GetScroll(), 10.025f, 0.01f);
    const std::vector<std::string> sounds = Played();
    EXPECT_GE(sounds.size(), 20u);
    EXPECT_LE(sounds.size(), 30u);
    EXPECT_GE(hidden, 65);
    EXPECT_LE(hidden, 80);
}

TEST_F(MinigameZXTest, FireClearsTheDocksOnTheScreenAndACrashBringsThemBackAndStartsAgain) {
    // A dock wall at line 5, another beyond the screen at line 20, and a wall in the ship's way at line 8.
    const auto course = Repeat("#........#", 5) + Repeat("#dddddddd#", 1) + Repeat("#........#", 2) +
                        Repeat("#...#....#", 1) + Repeat("#........#", 11) + Repeat("#dddddddd#", 1) +
                        Repeat("#........#", 19);
    auto game = Open(course);
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning));
    Press(*game, kFireX);
    EXPECT_EQ(Cell(*game, 5, 3), MinigameShipGame::kClearing);
    EXPECT_EQ(Cell(*game, 20, 3), MinigameShipGame::kDock) << "off the screen";
    // The press took two ticks, so the cell is still flashing 50 ticks after it began and is
    // cleared on the next one.
    Ticks(*game, 46);
    EXPECT_EQ(Cell(*game, 5, 3), MinigameShipGame::kClearing);
    Ticks(*game, 2);
    EXPECT_EQ(Cell(*game, 5, 3), MinigameShipGame::kClearing);
    Ticks(*game, 1);
    EXPECT_EQ(Cell(*game, 5, 3), MinigameShipGame::kCleared) << "fifty ticks of flashing";
    Heard();
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kCrashed, 400));
    EXPECT_EQ(Heard(), std::vector<std::string>{"sfxMgZxCrash"});
    EXPECT_NEAR(game->GetScroll(), 7.0f, 0.05f) << "the ship's cell reached line 8";
    const bool shown = game->IsShipShown();
    Ticks(*game, 1);
    EXPECT_NE(game->IsShipShown(), shown) << "the crashed ship blinks";
    Press(*game, kUpX);
    EXPECT_EQ(game->GetShipPosition(), 4) << "no steering while crashed";
    // One tick and a two-tick press have passed since the crash was seen. With these 15 and the
    // next one, and the crash tick itself, that makes twenty.
    Ticks(*game, 15);
    EXPECT_EQ(game->GetState(), MinigameShipGame::kCrashed);
    Ticks(*game, 1);
    EXPECT_EQ(game->GetState(), MinigameShipGame::kCountdown) << "twenty ticks of crash";
    EXPECT_EQ(game->GetScroll(), 0.0f);
    EXPECT_EQ(game->GetShipPosition(), 4);
    EXPECT_EQ(Cell(*game, 5, 3), MinigameShipGame::kDock);
    Ticks(*game, 50);
    // The sounds since the crash are read here, so this also shows that the refused press up made
    // none.
    EXPECT_EQ(Heard(), std::vector<std::string>{"sfxMgZxStart"}) << "the countdown runs again";
}

// Once the end is reached the run is over: what lies under the ship after the last scroll does not crash it.
TEST_F(MinigameZXTest, ReachingTheEndSolvesItForGoodAndTheButtonsRest) {
    auto course = Open16();
    course[2] = "#...#....#";  // the ship's cell once the course has scrolled its last line
    auto game = Open(course);
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kRunning));
    EXPECT_FALSE(game->IsSolved());
    Heard();
    // Sixteen lines less the fifteen on the screen leave one to scroll, 40 ticks, so 60 are
    // enough.
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kFinished, 60));
    EXPECT_TRUE(game->IsSolved());
    EXPECT_TRUE(game->IsDone());
    EXPECT_TRUE(game->IsShipShown());
    EXPECT_EQ(Heard(), std::vector<std::string>{"sfxMgDone"});
    Ticks(*game, 100);
    EXPECT_EQ(game->GetState(), MinigameShipGame::kFinished);
    EXPECT_TRUE(game->IsSolved());
    Press(*game, kUpX);
    Press(*game, kFireX);
    EXPECT_EQ(game->GetShipPosition(), 4);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(MinigameZXTest, CellsAboveTheFinishAreWallsAndFarOutNumbersReadSafely) {
    auto course = Repeat("#........#", 20);
    course[4] = "#...9....#";
    auto game = Open(course);
    EXPECT_EQ(Cell(*game, 4, 4), MinigameShipGame::kWall);
    EXPECT_NE(LogText().find("1 course cells above 8 count as walls"), std::string::npos);
    // The changed cell lies in the ship's own path, so the crash proves that it acts as a wall and
    // is not merely stored as one.
    ASSERT_TRUE(TicksUntil(*game, MinigameShipGame::kCrashed, 400));

    // Numbers out of range are brought to 2, the wall, or to -1000, and 0/0 becomes 0. The second
    // call has one argument, and its other four cells are filled with 0.
    std::string lua = "a(1e300, -1e300, 0/0, 5, 1) a(1)\n";
    for (int i = 0; i < 15; ++i) lua += "a(2, 1, 1, 1, 1) a(1, 1, 1, 1, 2)\n";
    auto far = OpenText(lua, "levels/21zxfar");
    EXPECT_FALSE(far->closeRequested);
    const std::vector<int> first(far->GetCourse().begin(), far->GetCourse().begin() + 10);
    EXPECT_EQ(first, (std::vector<int>{2, -1000, 0, 5, 1, 1, 0, 0, 0, 0}));
}

TEST_F(MinigameZXTest, ACourseShorterThanTheScreenOrMissingIsRefused) {
    struct Case {
        const char* what;
        std::string lua;
        const char* log;
    };
    std::string fourteen;
    for (int i = 0; i < 14; ++i) fourteen += "a(2, 1, 1, 1, 1) a(1, 1, 1, 1, 2)\n";
    const Case cases[] = {
        {"fourteen lines", fourteen, "the course has 14 lines, fewer than the 15 on the screen"},
        {"no file", "", "the course is missing or damaged"},
        {"no lines", "-- nothing\n", "the course is missing or damaged"},
        {"a broken file", "a(1, 2, 3", "the course is missing or damaged"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs its own folder, or the one without a file would find the course of the
        // case before it.
        auto game = OpenText(c.lua, "levels/21zxbad" + std::to_string(++n));
        EXPECT_TRUE(game->closeRequested) << c.what;
        EXPECT_TRUE(game->HasFailed()) << c.what;
        EXPECT_NE(LogText().find(c.log), std::string::npos) << c.what;
        // Longer than the countdown, so a refused game that still ran would show itself.
        Ticks(*game, 300);
        Press(*game, kUpX);
        EXPECT_FALSE(game->IsSolved()) << c.what;
        EXPECT_EQ(Brassmoor::MakeSolver("MinigameZX")->Next(*game).kind, Brassmoor::SolverStep::kStuck);
    }
    // A part line at the end is left out; the rest plays.
    std::string sixteen;
    // The short last call still counts as five cells, giving 165, of which the 160 in whole lines
    // are kept.
    for (int i = 0; i < 16; ++i) sixteen += "a(2, 1, 1, 1, 1) a(1, 1, 1, 1, 2)\n";
    auto game = OpenText(sixteen + "a(2, 2, 2)\n", "levels/21zxpart");
    EXPECT_FALSE(game->closeRequested);
    EXPECT_EQ(game->GetCourse().size(), 160u);
    EXPECT_NE(LogText().find("the course ends in a part line of 5 cells, left out"), std::string::npos);
}

TEST_F(MinigameZXTest, TheSolverSteersThroughWallsCreaturesAndDocksFromTheStartAndAfterACrash) {
    // The gaps force the ship to move both ways: it must be in cells 1 to 3 at the second narrow
    // stretch from the end and in cells 6 to 8 at the last, with two open lines between them.
    const auto course = Repeat("#........#", 6) + Repeat("#.....####", 2) + Repeat("#........#", 3) +
                        Repeat("####.....#", 2) + Repeat("#..a.....#", 1) + Repeat("#dddddddd#", 1) +
                        Repeat("#....b...#", 1) + Repeat("#.k......#", 1) + Repeat("#...######", 2) +
                        Repeat("#........#", 2) + Repeat("######...#", 2) + Repeat("#ffffffff#", 1) +
                        Repeat("#........#", 16);
    auto game = Open(course);
    auto solver = Brassmoor::MakeSolver("MinigameZX");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(RunSolver(
                  *game, *solver, [&] { game->Update(); }, 5000),
              0);
    EXPECT_TRUE(game->IsSolved());
    EXPECT_EQ(LogText().find("sfxMgZxCrash"), std::string::npos) << "no crash on the way";

    // From a crash: the ship steered into the wall of line 6.
    auto again = Open(course, "levels/21zxagain");
    ASSERT_TRUE(TicksUntil(*again, MinigameShipGame::kRunning));
    for (int i = 0; i < 3; ++i) Press(*again, kDownX);
    ASSERT_TRUE(TicksUntil(*again, MinigameShipGame::kCrashed, 400));
    // This solver first sees the game already crashed, so it has to get through the crash and a
    // new countdown before it can steer.
    auto second = Brassmoor::MakeSolver("MinigameZX");
    EXPECT_GT(RunSolver(
                  *again, *second, [&] { again->Update(); }, 5000),
              0);
    EXPECT_TRUE(again->IsSolved());

    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameZX")("levels/21zx", args);
    EXPECT_NE(dynamic_cast<MinigameZX*>(fromList.get()), nullptr);
}

TEST_F(MinigameZXTest, ASetWithoutItsMonitorPicturesClosesUnsolved) {
    // The course written below is long enough to play, so only the absent monitor picture can make
    // the game fail.
    Folder("levels/21zxnomonitor", {{"start1", 0, 0, 8, 8}, {"start2", 0, 0, 8, 8}, {"start3", 0, 0, 8, 8}});
    std::string lua;
    for (int i = 0; i < 16; ++i) lua += "a(2, 1, 1, 1, 1) a(1, 1, 1, 1, 2)\n";
    Put("levels/21zxnomonitor/level.lua", lua);
    MinigameZX game("levels/21zxnomonitor");
    EXPECT_TRUE(game.HasFailed());
    EXPECT_NE(LogText().find("\"monitor\" and \"start1\" to \"start3\" are missing"), std::string::npos);
    Ticks(game, 300);
    EXPECT_FALSE(game.IsSolved());
}

}  // namespace
}  // namespace game_test
