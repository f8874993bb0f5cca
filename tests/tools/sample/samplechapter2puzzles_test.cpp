#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamebase.h"
#include "tests/game/minigames/puzzletest.h"

namespace sample_test {
namespace {

// The signal sequence, the pipe flow and the two monitor ship games opened on the generated sample by their class
// names, as the game window opens them, and played by their solvers while every frame is drawn. The frame sets and
// help pages are not part of these folders and are left out of the log check.
class SampleChapterTwoPuzzlesTest : public PuzzleSampleTest {
protected:
    // The runs are long: a frame is drawn after every fourth tick.
    int Solve(Brassmoor::MinigameBase& puzzle, const char* puzzleClass) {
        return PuzzleSampleTest::Solve(puzzle, puzzleClass, 4);
    }
    void RunShipGame(const char* puzzleClass, const char* name, const char* textures);
};

// One fixture per puzzle, so that each long run is a test of its own.
class SampleSignalSequenceTest : public SampleChapterTwoPuzzlesTest {};
class SamplePipeFlowTest : public SampleChapterTwoPuzzlesTest {};
class SampleShipGameTest : public SampleChapterTwoPuzzlesTest {};
class SampleVerticalShipGameTest : public SampleChapterTwoPuzzlesTest {};

TEST_F(SampleSignalSequenceTest, TheSignalSequenceIsPlayedToItsTenLamps) {
    for (int s = 1; s <= 4; ++s) {
        const PictureRecord* stick = Picture("levels/21chain/stick" + std::to_string(s));
        ASSERT_NE(stick, nullptr);
        for (int t = s + 1; t <= 4; ++t) {
            const PictureRecord* other = Picture("levels/21chain/stick" + std::to_string(t));
            ASSERT_NE(other, nullptr);
            EXPECT_LE(stick->x + stick->w, other->x) << "sticks stand apart";
        }
    }
    auto chain = Open("MinigameChain", "21chain");
    ASSERT_TRUE(chain);
    EXPECT_FALSE(chain->closeRequested);
    EXPECT_GT(Solve(*chain, "MinigameChain"), 0);
    EXPECT_TRUE(chain->IsSolved());
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

TEST_F(SamplePipeFlowTest, ThePipeFlowTilesFitTheirCellsAndTheWaterReachesTheOutlet) {
    for (const char* tile : {"t0", "t0f", "t1_4", "t2_3f", "t3_4", "t4_5f"}) {
        const PictureRecord* p = Picture(std::string("qen/mgwater/") + tile);
        ASSERT_NE(p, nullptr);
        EXPECT_LE(p->w, 81) << tile;
        EXPECT_LE(p->h, 81) << tile;
    }
    for (int i = 1; i <= 4; ++i) {
        const PictureRecord* stream = Picture("levels/21water/water" + std::to_string(i));
        ASSERT_NE(stream, nullptr);
        EXPECT_GE(stream->x, 836) << "right of the board";
        EXPECT_EQ(stream->state, "hidden");
    }
    auto water = Open("MinigameWater", "21water");
    ASSERT_TRUE(water);
    EXPECT_FALSE(water->closeRequested);
    EXPECT_GT(Solve(*water, "MinigameWater"), 0);
    EXPECT_TRUE(water->IsSolved());
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

// The course's cells lie inside the monitor frame's open middle (16 pixels of border): centres 229..789 by
// 115..475, 40 wide; the game runs its course to the end.
void SampleChapterTwoPuzzlesTest::RunShipGame(const char* puzzleClass, const char* name, const char* textures) {
    const PictureRecord* monitor = Picture(std::string("levels/") + name + "/monitor");
    ASSERT_NE(monitor, nullptr);
    EXPECT_LE(monitor->x + 16, 209);
    EXPECT_LE(monitor->y + 16, 95);
    EXPECT_GE(monitor->x + monitor->w - 16, 809);
    EXPECT_GE(monitor->y + monitor->h - 16, 495);
    for (const char* look :
         {"water", "wall", "marine0", "marine1", "marine2", "kit", "dock", "fin", "ship", "shipcrash"}) {
        const PictureRecord* p = Picture(std::string(textures) + look);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->w, 40);
        EXPECT_EQ(p->h, 40);
    }
    auto game = Open(puzzleClass, name);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->closeRequested);
    EXPECT_GT(Solve(*game, puzzleClass), 0);
    EXPECT_TRUE(game->IsSolved());
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

TEST_F(SampleShipGameTest, TheHorizontalShipGameRunsItsCourseInsideTheMonitorToTheEnd) {
    PutAsset("levels/21zx/level.lua");
    RunShipGame("MinigameZX", "21zx", "qen/mgzx/");
}

TEST_F(SampleVerticalShipGameTest, TheVerticalShipGameRunsItsCourseInsideTheMonitorToTheEnd) {
    RunShipGame("MinigameZX2", "34zx", "qen/mgzx2/");
}

}  // namespace
}  // namespace sample_test
