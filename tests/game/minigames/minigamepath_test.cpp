#include "game/minigames/minigamepath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigamePath;
using Node = std::pair<int, int>;  // node column, row

// Full paths of the four links that share no node, found by hand: each from its first endpoint to its second.
const std::vector<std::vector<Node>> kPaths = {
    {{1, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {1, 5}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {5, 5}},
    {{1, 3}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {5, 2}},
    {{2, 2}, {2, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {6, 1}, {6, 2}, {6, 3}, {5, 3}},
    {{4, 1}, {3, 1}, {3, 2}, {3, 3}, {3, 4}},
};

class MinigamePathTest : public PuzzleTest {
protected:
    void TearDown() override {
        path_.reset();
        PuzzleTest::TearDown();
    }

    MinigamePath& Open(const std::string& leaveOut = "") {
        std::vector<Pic> pics = {
            {"link01", 0, 0, 60, 14, false}, {"link02", 0, 0, 30, 30, false}, {"points", 175, 80, 650, 650, false}};
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        const std::string dir = "levels/43path" + std::to_string(++opened_);
        Folder(dir, kept);
        path_ = std::make_unique<MinigamePath>(dir.c_str());
        Played();
        return *path_;
    }
    static int X(int cell) { return MinigamePath::CellCentreX(cell); }
    static int Y(int cell) { return MinigamePath::CellCentreY(cell); }
    int Cell(int X, int Y) const { return path_->GetView().grid[X][Y]; }
    // Presses on the first node, moves through every cell of the path and releases on its last node.
    void Draw(const std::vector<Node>& nodes, bool release = true) {
        path_->OnMouseDown(X(2 * nodes[0].first), Y(2 * nodes[0].second));
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            const int x0 = 2 * nodes[i - 1].first, y0 = 2 * nodes[i - 1].second;
            const int x1 = 2 * nodes[i].first, y1 = 2 * nodes[i].second;
            path_->OnMouseMove(X((x0 + x1) / 2), Y((y0 + y1) / 2));
            path_->OnMouseMove(X(x1), Y(y1));
        }
        if (release) path_->OnMouseUp(X(2 * nodes.back().first), Y(2 * nodes.back().second));
    }
    int Taken(int link) const {
        int n = 0;
        for (const auto& column : path_->GetView().grid)
            for (const int cell : column) n += cell == link;
        return n;
    }

    std::unique_ptr<MinigamePath> path_;
    int opened_ = 0;
};

TEST_F(MinigamePathTest, OpensWithHolesCornersBlockedAndTheEndpointsMarked) {
    MinigamePath& path = Open();
    EXPECT_FALSE(path.closeRequested);
    EXPECT_FALSE(path.smallFrame);
    EXPECT_FALSE(path.showInventory);
    struct Case {
        int X, Y, value;
    };
    const Case cases[] = {
        {1, 1, -1},   {5, 7, -1},  {0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {11, 0, -1}, {12, 1, -1}, {12, 12, -1},
        {11, 12, -1}, {0, 11, -1}, {2, 0, 0},  {0, 2, 0},  {2, 2, 1},  {10, 10, 1}, {2, 6, 2},   {10, 4, 2},
        {4, 4, 3},    {10, 6, 3},  {8, 2, 4},  {6, 8, 4},  {6, 6, 0},  {12, 2, 0},  {3, 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Cell(c.X, c.Y), c.value) << c.X << ", " << c.Y;
    EXPECT_FALSE(path.IsSolved());
}

TEST_F(MinigamePathTest, APressGrabsTheEndpointUnderItsCellEdgesIncluded) {
    struct Case {
        const char* what;
        int x, y;
        bool grabs;
    };
    // Node (1, 1) is cell (2, 2): x 275..324, y 180..229.
    const Case cases[] = {
        {"its middle", 300, 205, true},       {"its top-left pixel", 275, 180, true},
        {"its bottom-right", 324, 229, true}, {"one left", 274, 205, false},
        {"one below", 300, 230, false},       {"a free node", 500, 405, false},
        {"outside the board", 60, 20, false}, {"far outside", 3000, -3000, false},
    };
    for (const Case& c : cases) {
        MinigamePath& path = Open();
        EXPECT_TRUE(path.OnMouseDown(c.x, c.y)) << c.what;
        EXPECT_EQ(path.GetView().dragging, c.grabs) << c.what;
        EXPECT_EQ(path.GetView().active, c.grabs ? 1 : 0) << c.what;
    }
}

TEST_F(MinigamePathTest, ADragMarksOnlyFreeCellsOneStepFromTheLast) {
    struct Move {
        const char* what;
        int x, y;
        int X, Y, value;  // the cell under the pointer and what it holds after the move
    };
    // Link 1 from node (1, 1), cell (2, 2).
    const Move moves[] = {
        {"the segment to the left", X(1), Y(2), 1, 2, 1},
        {"a diagonal step", X(0), Y(3), 0, 3, 0},
        {"skipping a cell", X(1), Y(4), 1, 4, 0},
        {"49 pixels left of the board: column 0", 126, Y(2), 0, 2, 1},
        {"50 left: outside the grid", 125, Y(2), -1, 2, 0},
        {"the blocked corner segment", X(0), Y(1), 0, 1, -1},
        {"down the left edge", X(0), Y(3), 0, 3, 1},
        {"a hole", X(1), Y(3), 1, 3, -1},
        {"back next to the last cell", X(0), Y(4), 0, 4, 1},
    };
    MinigamePath& path = Open();
    path.OnMouseDown(X(2), Y(2));
    for (const Move& m : moves) {
        EXPECT_TRUE(path.OnMouseMove(m.x, m.y)) << m.what;
        if (m.X >= 0) {
            EXPECT_EQ(Cell(m.X, m.Y), m.value) << m.what;
        }
    }
    EXPECT_EQ(Taken(1), 2 + 4);

    // Through another link's endpoint: link 2 starts at node (1, 3), cell (2, 6).
    MinigamePath& other = Open();
    other.OnMouseDown(X(2), Y(2));
    other.OnMouseMove(X(2), Y(3));
    other.OnMouseMove(X(2), Y(4));
    other.OnMouseMove(X(2), Y(5));
    other.OnMouseMove(X(2), Y(6));
    EXPECT_EQ(Cell(2, 6), 2) << "another link's cell is never taken";
    other.OnMouseMove(X(2), Y(7));
    EXPECT_EQ(Cell(2, 7), 0) << "the chain stays broken past it";
}

// The grid cells of a path of nodes, its first node's cell first: each node and the segment before it.
std::vector<std::pair<int, int>> Cells(const std::vector<Node>& nodes) {
    std::vector<std::pair<int, int>> cells;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (i > 0) cells.emplace_back(nodes[i - 1].first + nodes[i].first, nodes[i - 1].second + nodes[i].second);
        cells.emplace_back(2 * nodes[i].first, 2 * nodes[i].second);
    }
    return cells;
}

// A link is made by a release on its far endpoint once the drawn cells join both ends; a drag straight across the
// board, a path that stops short or one that runs into another link draws nothing, however it ends.
TEST_F(MinigamePathTest, AReleaseOnTheFarEndpointMakesTheLinkOnlyAlongAJoinedPath) {
    const std::vector<std::pair<int, int>> full = Cells(kPaths[0]);
    std::vector<std::pair<int, int>> stopsShort = full;
    stopsShort.erase(stopsShort.end() - 2);
    std::vector<std::pair<int, int>> blocked;
    for (int Y = 3; Y <= 12; ++Y) blocked.emplace_back(2, Y);
    for (int X = 3; X <= 10; ++X) blocked.emplace_back(X, 12);
    blocked.emplace_back(10, 11);
    blocked.emplace_back(10, 10);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;  // under the pointer after the press on the first, the last released
        bool linked;
    };
    const Case cases[] = {
        {"straight across from end to end", {{2, 2}, {6, 6}, {10, 10}}, false},
        {"straight across, a point in every cell",
         {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}},
         false},
        {"round the left edge and the bottom, the last segment left out", stopsShort, false},
        {"down through link 2's endpoint and along the bottom", blocked, false},
        {"round the left edge and the bottom", full, true},
    };
    for (const Case& c : cases) {
        MinigamePath& path = Open();
        path.OnMouseDown(X(c.cells.front().first), Y(c.cells.front().second));
        for (const auto& [cx, cy] : c.cells) path.OnMouseMove(X(cx), Y(cy));
        path.OnMouseUp(X(c.cells.back().first), Y(c.cells.back().second));
        EXPECT_EQ(path.GetView().linked[0], c.linked) << c.what;
        EXPECT_EQ(Taken(1), c.linked ? static_cast<int>(full.size()) : 2) << c.what;
        EXPECT_FALSE(path.GetView().dragging) << c.what;
    }
}

TEST_F(MinigamePathTest, AReleaseAnywhereButTheFarEndpointErasesTheLink) {
    MinigamePath& path = Open();
    Draw(kPaths[0]);
    ASSERT_TRUE(path.GetView().linked[0]);

    // Link 2 grabbed at its second endpoint and released on a free node: erased, link 1 kept.
    Draw({{5, 2}, {4, 2}, {4, 3}}, false);
    EXPECT_EQ(Taken(2), 2 + 4);
    path.OnMouseUp(X(8), Y(6));
    EXPECT_FALSE(path.GetView().linked[1]);
    EXPECT_EQ(Taken(2), 2);
    EXPECT_TRUE(path.GetView().linked[0]);

    // Grabbed at its second endpoint and released on the first: made.
    Draw({{5, 2}, {4, 2}, {4, 3}, {3, 3}, {2, 3}, {1, 3}});
    EXPECT_TRUE(path.GetView().linked[1]);
    EXPECT_EQ(Taken(2), 11);

    // Grabbing it again erases what was drawn; releasing on the near endpoint erases it.
    path.OnMouseDown(X(2), Y(6));
    EXPECT_EQ(Taken(2), 2);
    path.OnMouseUp(X(2), Y(6));
    EXPECT_FALSE(path.GetView().linked[1]);
}

// A click that grabs no endpoint ends the last grabbed link (the puzzle's own rule, kept); a click on one of its
// endpoints grabs it afresh, so that erases it too unless the release lands on the other end.
TEST_F(MinigamePathTest, AStrayClickErasesTheLastLinkGrabbed) {
    MinigamePath& path = Open();
    Draw(kPaths[3]);
    ASSERT_TRUE(path.GetView().linked[3]);
    EXPECT_EQ(Taken(4), 9);
    Click(path, 20, 20);  // outside the board
    EXPECT_FALSE(path.GetView().linked[3]);
    EXPECT_EQ(Taken(4), 2);

    Draw(kPaths[3]);
    Click(path, X(6), Y(8));  // its far endpoint: grabbed again and released on itself
    EXPECT_FALSE(path.GetView().linked[3]);

    Draw(kPaths[3]);
    Draw(kPaths[0]);
    Click(path, X(6), Y(6));  // on link 4's path, no endpoint: erases link 1, the last grabbed
    EXPECT_FALSE(path.GetView().linked[0]);
    EXPECT_EQ(Taken(1), 2);
    EXPECT_TRUE(path.GetView().linked[3]);
    EXPECT_EQ(Taken(4), 9);
}

TEST_F(MinigamePathTest, AllFourLinksFinishTheBoardAndThenNothingChanges) {
    MinigamePath& path = Open();
    for (std::size_t k = 0; k < kPaths.size(); ++k) {
        EXPECT_FALSE(path.IsDone());
        Draw(kPaths[k]);
        EXPECT_EQ(Taken(static_cast<int>(k) + 1), static_cast<int>(2 * kPaths[k].size() - 1)) << k;
    }
    EXPECT_TRUE(path.IsSolved());
    EXPECT_TRUE(path.IsDone());
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgDone"});
    const MinigamePath::Grid solved = path.GetView().grid;
    Click(path, 20, 20);
    path.OnMouseDown(X(2), Y(2));
    path.OnMouseMove(X(2), Y(3));
    path.OnMouseUp(X(2), Y(3));
    EXPECT_EQ(path.GetView().grid, solved);
    EXPECT_TRUE(path.IsSolved());
}

TEST_F(MinigamePathTest, TheSolverMakesEveryLinkFromTheStartAndFromAHalfDrawnBoard) {
    for (const bool half : {false, true}) {
        MinigamePath& path = Open();
        if (half) {
            Draw(kPaths[1]);
            Draw(kPaths[2], false);  // still dragging, the button lost
            path.OnMouseLeave();
        }
        auto solver = Brassmoor::MakeSolver("MinigamePath");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(path, *solver, [&] { path.Update(); }), 0) << half;
        EXPECT_TRUE(path.IsDone()) << half;
    }
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigamePath")("levels/43path1", args);
    EXPECT_NE(dynamic_cast<MinigamePath*>(fromList.get()), nullptr);
}

TEST_F(MinigamePathTest, AMissingPictureClosesTheBoardUnsolved) {
    for (const char* missing : {"link01", "link02", "points"}) {
        MinigamePath& path = Open(missing);
        EXPECT_TRUE(path.closeRequested) << missing;
        EXPECT_TRUE(path.HasFailed()) << missing;
        EXPECT_NE(LogText().find("the pictures \"link01\", \"link02\" and \"points\" are needed"), std::string::npos);
        for (const auto& p : kPaths) Draw(p);
        EXPECT_FALSE(path.IsSolved()) << missing;
        EXPECT_FALSE(path.IsDone()) << missing;
        EXPECT_TRUE(path.GetView().broken) << missing;
    }
}

}  // namespace
}  // namespace game_test
