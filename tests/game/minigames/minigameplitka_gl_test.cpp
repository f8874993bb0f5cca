#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/minigames/minigameplitka.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigamePlitka;

class PuzzlePlitkaTest : public PuzzleSampleTest {
protected:
    // Every tile as the walk has it: the board through an uncovered tile, the tile's cover on a covered one, and
    // the ring "hover" round a tile that can be taken (checked where the ring's key lies, the pulse at its top).
    void ExpectTiles(const std::vector<std::uint32_t>& frame, const MinigamePlitka& walk) {
        const MinigamePlitka::View view = walk.GetView();
        const PictureRecord& ring = Record("levels/52plitka/hover");
        const int ringDx = ring.keyX - (ring.x + ring.w / 2), ringDy = ring.keyY - (ring.y + ring.h / 2);
        for (int c = 0; c < 6; ++c) {
            for (int r = 0; r < 6; ++r) {
                const int x = static_cast<int>(MinigamePlitka::CentreX(c) + 0.5f);
                const int y = static_cast<int>(MinigamePlitka::CentreY(r) + 0.5f);
                const int state = view.tiles[c * 6 + r];
                const std::string cover = "levels/52plitka/close0" + std::to_string(view.covers[c * 6 + r] + 1);
                EXPECT_TRUE(Shows(frame, x, y, state == MinigamePlitka::kUncovered ? "levels/52plitka/board" : cover))
                    << "tile " << c << ", " << r;
                EXPECT_EQ(static_cast<bool>(Shows(frame, x + ringDx, y + ringDy, ring.name)),
                          state == MinigamePlitka::kReachable)
                    << "tile " << c << ", " << r;
            }
        }
    }
};

// "52plitka": the start board, a walk half way, and the uncovered board once the solver has walked it.
TEST_F(PuzzlePlitkaTest, TheCoversGoOneTileAtATimeAndTheNextTilesPulse) {
    std::srand(52);
    auto puzzle = Open("MinigamePlitka", "52plitka");
    ASSERT_NE(puzzle, nullptr);
    auto& walk = dynamic_cast<MinigamePlitka&>(*puzzle);
    EXPECT_FALSE(walk.closeRequested);
    Tick(walk, 16);  // the pulse near its brightest

    std::vector<std::uint32_t> frame = Draw(walk);
    Keep(frame, "52plitka_start");
    ExpectTiles(frame, walk);

    const int path[][2] = {{2, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 0}, {2, 0}};
    for (const auto& tile : path) {
        const int x = static_cast<int>(MinigamePlitka::CentreX(tile[0])),
                  y = static_cast<int>(MinigamePlitka::CentreY(tile[1]));
        walk.OnMouseMove(x, y);
        walk.OnMouseDown(x, y);
        walk.OnMouseUp(x, y);
    }
    Tick(walk, 63);  // a whole turn of the pulse and the same phase again
    frame = Draw(walk);
    Keep(frame, "52plitka_middle");
    ExpectTiles(frame, walk);
    EXPECT_EQ(walk.GetView().column, 2);

    auto solver = Brassmoor::MakeSolver("MinigamePlitka");
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(game_test::RunSolver(walk, *solver, [&] { Tick(walk); }), 12);
    EXPECT_TRUE(walk.IsDone());
    frame = Draw(walk);
    Keep(frame, "52plitka_solved");
    ExpectTiles(frame, walk);
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// The board picture lies exactly under the 6 x 6 tiles, and the covers and the ring are tile-sized.
TEST_F(PuzzlePlitkaTest, TheBoardLiesUnderTheTilesAndTheCoversAreTileSized) {
    const PictureRecord& board = Record("levels/52plitka/board");
    EXPECT_EQ(board.x, MinigamePlitka::kOriginX - MinigamePlitka::kCell / 2);
    EXPECT_EQ(board.y, MinigamePlitka::kOriginY - MinigamePlitka::kCell / 2);
    EXPECT_EQ(board.w, 6 * MinigamePlitka::kCell);
    EXPECT_EQ(board.h, 6 * MinigamePlitka::kCell);
    for (const char* name : {"close01", "close02", "close03", "close04", "close05", "hover"}) {
        const PictureRecord& p = Record(std::string("levels/52plitka/") + name);
        EXPECT_EQ(p.w, MinigamePlitka::kCell) << name;
        EXPECT_EQ(p.h, MinigamePlitka::kCell) << name;
        EXPECT_EQ(p.state, "hidden") << name;
    }
}

}  // namespace
}  // namespace sample_test
