/*
 * Draws both ship games and checks single pixels against the flat colours their pictures are made
 * of. The games share a screen of 15 by 10 cells seen through the hole of a monitor frame; the
 * first cell has its centre at (229, 115) and the others follow in steps of 40. Each test writes
 * its folder and level before constructing the game, ticks it to a chosen state, draws a frame and
 * samples it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamezx.h"
#include "game/minigames/minigamezx2.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using Brassmoor::MinigameShipGame;
using TS50::testing::RgbNear;

// Alpha is the top byte. Water, finish, ship and crash have colours of their own, while the
// marines, the kit, the dock and the buttons share the wall's, so a sample can't tell those apart.
constexpr std::uint32_t kZxBack = 0xFF303030u, kZxWater = 0xFF0000FFu, kWall = 0xFF808080u, kFin = 0xFFFFFFFFu;
constexpr std::uint32_t kShip = 0xFFFFFF00u, kCrash = 0xFFFF0000u, kZxStart = 0xFF00FF00u, kMonitor = 0xFFFF00FFu;

// 40 x 40 cells of one colour each; the monitor a frame 20 pixels wide round x 189..829, y 75..515.
class MinigameZXGlTest : public PuzzleGlTest {
protected:
    void SetUp() override {
        PuzzleGlTest::SetUp();
        // A fatal failure in the base SetUp() only returns from there, so without this check the
        // pictures would be written on a failed set-up.
        if (HasFatalFailure()) return;
        Put("levels/mgbig/images.lua", "");
        for (const char* folder : {"qen/mgzx/", "qen/mgzx2/"}) {
            const struct {
                const char* name;
                std::uint32_t colour;
            } looks[] = {{"water", kZxWater}, {"wall", kWall},      {"marine0", kWall}, {"marine1", kWall},
                         {"marine2", kWall},  {"kit", kWall},       {"dock", kWall},    {"fin", kFin},
                         {"ship", kShip},     {"shipcrash", kCrash}};
            for (const auto& look : looks) PutPicture(std::string(folder) + look.name, 40, 40, look.colour);
        }
    }
    void PutGame(const std::string& dir) {
        PutPicture(dir + "/back", 1024, 768, kZxBack);
        std::vector<std::uint32_t> frame(640 * 440, kMonitor);
        // Zero is fully transparent: the hole is 600 by 400 pixels, 15 by 10 cells, and its corner
        // falls on (189 + 20, 75 + 20), which is (209, 95) on the screen.
        for (int y = 20; y < 420; ++y)
            for (int x = 20; x < 620; ++x) frame[static_cast<std::size_t>(y * 640 + x)] = 0;
        Put(dir + "/monitor.png", Png(640, 440, frame));
        std::string lua = "addImage(\"back\", 0, 0, true)\naddImage(\"monitor\", 189, 75, false)\n";
        for (const char* start : {"start1", "start2", "start3"}) {
            PutPicture(dir + "/" + start, 100, 40, kZxStart);
            lua += std::string("addImage(\"") + start + "\", 459, 275, false)\n";
        }
        // The buttons can share one spot, since the test presses them by name.
        for (const char* button : {"bup", "bdown", "bfire"}) {
            PutPicture(dir + "/" + button, 60, 40, kWall);
            lua += std::string("addImage(\"") + button + "\", 300, 600, true)\n";
        }
        Put(dir + "/images.lua", lua);
    }
};

TEST_F(MinigameZXGlTest, TheHorizontalCourseScrollsUnderTheMonitorWithTheShipAndItsCrash) {
    PutGame("levels/glzx");
    // Walls at both edges, a wall in the ship's way at line 4, the finish at line 17, the first line on the screen
    // at the end.
    std::string lua;
    for (int line = 0; line < 32; ++line) {
        const int middle = line == 17 ? 8 : 1;
        const int block = line == 4 ? 2 : middle;
        lua += "a(2, " + std::to_string(middle) + ", " + std::to_string(middle) + ", " + std::to_string(middle) + ", " +
               std::to_string(block) + ") a(" + std::to_string(middle) + ", " + std::to_string(middle) + ", " +
               std::to_string(middle) + ", " + std::to_string(middle) + ", 2)\n";
    }
    Put("levels/glzx/level.lua", lua);
    Brassmoor::MinigameZX game("levels/glzx");
    ASSERT_FALSE(game.HasFailed());
    Tick(game, 60);
    std::vector<std::uint32_t> frame = Frame([&] { game.Draw(); });
    SaveShot(frame, "minigamezx_start.png");
    EXPECT_TRUE(RgbNear(At(frame, 509, 295), kZxStart)) << "the first countdown picture";
    EXPECT_TRUE(RgbNear(At(frame, 269, 275), kZxBack)) << "no course during the countdown";
    EXPECT_TRUE(RgbNear(At(frame, 195, 300), kMonitor));

    Tick(game, 150);
    ASSERT_EQ(game.GetState(), MinigameShipGame::kRunning);
    frame = Frame([&] { game.Draw(); });
    SaveShot(frame, "minigamezx_middle.png");
    // A quarter of a line scrolled: the course is drawn by whole lines, so the screen's first line is still line 0.
    EXPECT_TRUE(RgbNear(At(frame, 229, 115), kWall)) << "the wall along the top edge";
    EXPECT_TRUE(RgbNear(At(frame, 229, 195), kZxWater));
    EXPECT_TRUE(RgbNear(At(frame, 229 + 40 * 4, 115 + 40 * 4), kWall)) << "the block at line 4";
    EXPECT_TRUE(RgbNear(At(frame, 269, 275), kShip)) << "the ship in the second column, fifth cell";
    EXPECT_TRUE(RgbNear(At(frame, 195, 300), kMonitor));

    for (int i = 0; i < 200 && game.GetState() != MinigameShipGame::kCrashed; ++i) Tick(game, 1);
    ASSERT_EQ(game.GetState(), MinigameShipGame::kCrashed);
    // The crashed ship blinks, so a hidden one gets another tick before the shot.
    if (!game.IsShipShown()) Tick(game, 1);
    frame = Frame([&] { game.Draw(); });
    SaveShot(frame, "minigamezx_crash.png");
    EXPECT_TRUE(RgbNear(At(frame, 269, 275), kCrash));

    // Around the block and on to the end.
    for (int i = 0; i < 30 && game.GetState() != MinigameShipGame::kCountdown; ++i) Tick(game, 1);
    for (int i = 0; i < 250 && game.GetState() != MinigameShipGame::kRunning; ++i) Tick(game, 1);
    // One cell up, from the fifth to the fourth, clears the block; this is why the ship ends 40
    // pixels higher, at y 235 instead of 275.
    game.OnButton("bup");
    for (int i = 0; i < 1000 && !game.IsDone(); ++i) Tick(game, 1);
    ASSERT_TRUE(game.IsDone());
    frame = Frame([&] { game.Draw(); });
    SaveShot(frame, "minigamezx_solved.png");
    // The course stops with its last 15 lines on the screen, and 32 - 15 = 17 is the finish line.
    EXPECT_TRUE(RgbNear(At(frame, 229, 155), kFin)) << "the finish line on the screen's first line";
    EXPECT_TRUE(RgbNear(At(frame, 269, 235), kShip));
}

TEST_F(MinigameZXGlTest, TheVerticalCourseRunsDownTheScreenWithTheShipNearTheTop) {
    PutGame("levels/glzx2");
    std::string pdt;
    for (int line = 0; line < 20; ++line) {
        for (int k = 0; k < 15; ++k) {
            const bool wall = k == 0 || k == 14 || (line == 6 && k == 3);
            pdt += std::to_string(wall ? 2 : line == 15 ? 8 : 1) + ",";
        }
    }
    Put("levels/glzx2/level.pdt", pdt);
    Brassmoor::MinigameZX2 game("levels/glzx2");
    ASSERT_FALSE(game.HasFailed());
    Tick(game, 210);
    std::vector<std::uint32_t> frame = Frame([&] { game.Draw(); });
    SaveShot(frame, "minigamezx2_middle.png");
    EXPECT_TRUE(RgbNear(At(frame, 229, 195), kWall)) << "the left edge's wall";
    EXPECT_TRUE(RgbNear(At(frame, 229 + 40 * 3, 115 + 40 * 6), kWall)) << "the block at line 6, cell 3";
    EXPECT_TRUE(RgbNear(At(frame, 229 + 40 * 5, 115 + 40 * 6), kZxWater));
    EXPECT_TRUE(RgbNear(At(frame, 229 + 40 * 7, 115 + 40 * 2), kShip)) << "the third row, in the middle";

    for (int i = 0; i < 1000 && !game.IsDone(); ++i) Tick(game, 1);
    ASSERT_TRUE(game.IsDone());
    frame = Frame([&] { game.Draw(); });
    SaveShot(frame, "minigamezx2_solved.png");
    EXPECT_TRUE(RgbNear(At(frame, 229 + 40 * 5, 115 + 40 * 5), kFin)) << "the finish line in the sixth row";
}

}  // namespace
}  // namespace game_test
