#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/minigames/minigamepath.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"
#include "tests/support/rgbnear.h"

namespace sample_test {
namespace {

using Brassmoor::MinigamePath;
using Node = std::pair<int, int>;
using PuzzlePathTest = PuzzleSampleTest;

// Paths of the four links that share no node, each from its first endpoint to its second.
const std::vector<std::vector<Node>> kPaths = {
    {{1, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {1, 5}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {5, 5}},
    {{1, 3}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {5, 2}},
    {{2, 2}, {2, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {6, 1}, {6, 2}, {6, 3}, {5, 3}},
    {{4, 1}, {3, 1}, {3, 2}, {3, 3}, {3, 4}},
};
const float kTints[4][3] = {{1.0f, 0.95f, 0.49f}, {1.0f, 0.0f, 0.0f}, {0.09f, 0.39f, 0.0f}, {0.0f, 0.0f, 1.0f}};

std::uint32_t Tinted(std::uint32_t colour, int link) {
    std::uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const auto byte = static_cast<float>((colour >> (16 - 8 * c)) & 0xFFu);
        out |= static_cast<std::uint32_t>(byte * kTints[link][c] + 0.5f) << (16 - 8 * c);
    }
    return out;
}

// "43path": the nodes of a drawn link show the node picture in the link's colour, the endpoints lie under
// "points", and a free node shows the board; drawn by hand along full paths, and made again by the solver.
TEST_F(PuzzlePathTest, TheLinkBoardDrawsEachLinkInItsColourUnderTheEndpoints) {
    auto puzzle = Open("MinigamePath", "43path");
    ASSERT_NE(puzzle, nullptr);
    auto& path = dynamic_cast<MinigamePath&>(*puzzle);
    EXPECT_FALSE(path.closeRequested);
    const PictureRecord& node = Record("levels/43path/link02");
    const PictureRecord& points = Record("levels/43path/points");
    const PictureRecord& board = Record("levels/43path/board");
    const int keyDx = node.keyX - (node.x + node.w / 2), keyDy = node.keyY - (node.y + node.h / 2);
    // The colour drawn at node (i, k)'s picture key: -1 for the board, 4 for the endpoint overlay, else the link.
    const auto nodeShows = [&](const std::vector<std::uint32_t>& frame, Node n, int link) {
        const int x = 200 + 100 * n.first + keyDx, y = 103 + 100 * n.second + keyDy;
        if (link == 4) return Shows(frame, x, y, points.name);
        if (link < 0) return Shows(frame, x, y, board.name);
        return TS50::testing::RgbNear(At(frame, x, y), Tinted(node.colour, link), 8) << " link " << link + 1;
    };
    const auto drawLink = [&](const std::vector<Node>& nodes, bool release) {
        const auto cx = [](int X) { return MinigamePath::CellCentreX(X); };
        const auto cy = [](int Y) { return MinigamePath::CellCentreY(Y); };
        path.OnMouseDown(cx(2 * nodes[0].first), cy(2 * nodes[0].second));
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            path.OnMouseMove(cx(nodes[i - 1].first + nodes[i].first), cy(nodes[i - 1].second + nodes[i].second));
            path.OnMouseMove(cx(2 * nodes[i].first), cy(2 * nodes[i].second));
            Tick(path);
        }
        if (release) path.OnMouseUp(cx(2 * nodes.back().first), cy(2 * nodes.back().second));
    };

    std::vector<std::uint32_t> frame = Draw(path);
    Keep(frame, "43path_start");
    EXPECT_TRUE(nodeShows(frame, {1, 1}, 4));
    EXPECT_TRUE(nodeShows(frame, {3, 3}, -1));

    drawLink(kPaths[0], true);
    drawLink(kPaths[1], false);
    frame = Draw(path);
    Keep(frame, "43path_middle");
    EXPECT_TRUE(nodeShows(frame, {0, 3}, 0)) << "link 1, made";
    EXPECT_TRUE(nodeShows(frame, {4, 4}, 1)) << "link 2, still being drawn";
    EXPECT_TRUE(nodeShows(frame, {5, 2}, 4)) << "link 2's far endpoint";
    EXPECT_TRUE(nodeShows(frame, {3, 3}, -1));
    path.OnMouseUp(MinigamePath::CellCentreX(10), MinigamePath::CellCentreY(4));

    drawLink(kPaths[2], true);
    drawLink(kPaths[3], true);
    EXPECT_TRUE(path.IsDone());
    frame = Draw(path);
    Keep(frame, "43path_solved");
    for (int link = 0; link < 4; ++link) {
        for (std::size_t i = 1; i + 1 < kPaths[link].size(); ++i)
            EXPECT_TRUE(nodeShows(frame, kPaths[link][i], link)) << "link " << link + 1 << " node " << i;
        EXPECT_TRUE(nodeShows(frame, kPaths[link].front(), 4));
    }

    // The solver makes all four on a fresh board.
    auto again = Open("MinigamePath", "43path");
    auto solver = Brassmoor::MakeSolver("MinigamePath");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(*again, *solver, [&] { Tick(*again); }), 0);
    EXPECT_TRUE(again->IsDone());
    Keep(Draw(*again), "43path_solver");
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
