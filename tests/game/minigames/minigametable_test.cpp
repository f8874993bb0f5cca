/*
 * Tests the rules of the table room without drawing: where a press grips, how far the held table
 * may go, which cell a release snaps to and when the puzzle is done. Each test opens a room on a
 * folder written to memory and drives it with mouse events and ticks, then reads the cell, the
 * centre and the sounds played. The cells are 50 pixels apart on a board from (306, 124) to (712,
 * 520), and most expected numbers follow from that. The solver tests add a clue whose outline
 * tells where the table should go.
 */
#include "game/minigames/minigametable.h"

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

using Brassmoor::MinigameTable;

// A table 100 x 80: on column 2, row 1 its centre stands at (306 + 100 + 50 - 2, 124 + 50 + 40 - 7) = (454, 207),
// its pixels x 405-503 and y 168-246 as the press tests them.
class MinigameTableTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/34table";
    static constexpr int kX = 454, kY = 207;

    std::unique_ptr<MinigameTable> Open(bool withTable = true) {
        std::vector<Pic> pics = {{"floor", 306, 124, 406, 396, true}};
        // The listed place (0, 0) does not matter, as the room puts the table on its start cell
        // itself.
        if (withTable) pics.push_back({"table", 0, 0, 100, 80, true});
        Folder(kDir, pics);
        Help("34table");
        auto room = std::make_unique<MinigameTable>(kDir);
        // Drops the sounds of the opening, so that the next Played call returns just what the test
        // caused.
        Played();
        return room;
    }
    // The outline the room's clue draws where the table goes.
    static std::shared_ptr<Brassmoor::PuzzleClues> Outline(const Brassmoor::PuzzleClues::Rect& rect) {
        auto clues = game_test::ClueOf("34table", "outline", "");
        clues->AddPicture("levels/test/clue", rect);
        return clues;
    }
    static std::pair<int, int> CellOf(const MinigameTable& room) { return {room.GetView().column, room.GetView().row}; }
    // Press at (x, y), move by (dx, dy) in four steps, release, a tick after each.
    static void Drag(MinigameTable& room, int x, int y, int dx, int dy) {
        room.OnMouseMove(x, y);
        room.OnMouseDown(x, y);
        room.Update();
        for (int i = 1; i <= 4; ++i) {
            // The quarters are whole-number divisions, but the fourth step is always the full
            // distance: a drag of 27 passes 6, 13, 20 and 27. The release therefore happens where
            // the last move ended.
            room.OnMouseMove(x + dx * i / 4, y + dy * i / 4);
            room.Update();
        }
        room.OnMouseUp(x + dx, y + dy);
        room.Update();
    }
};

TEST_F(MinigameTableTest, OpensSnappedOnColumnTwoRowOne) {
    auto room = Open();
    EXPECT_FALSE(room->closeRequested);
    EXPECT_EQ(CellOf(*room), std::make_pair(2, 1));
    EXPECT_EQ(room->GetView().table.x, kX);
    EXPECT_EQ(room->GetView().table.y, kY);
    // A snapped centre is the cell's corner plus half the table, shifted by (-2, -7): 306 + 1 * 50
    // + 50 - 2 = 404 and 124 + 2 * 50 + 40 - 7 = 257.
    EXPECT_EQ(room->SnappedAt(1, 2).x, 404.0f);
    EXPECT_EQ(room->SnappedAt(1, 2).y, 257.0f);
    EXPECT_FALSE(room->IsSolved());
}

TEST_F(MinigameTableTest, APressPicksTheTableUpOnlyOnItsPixels) {
    struct Case {
        const char* what;
        int x, y;
        bool picks;
    };
    // The table's box runs from 404 to 504 across and from 167 to 247 down, and its border does
    // not grip: 404 and 504 miss, 405 and 503 hit.
    const Case cases[] = {
        {"its middle", kX, kY, true},      {"its left edge", 405, kY, true}, {"left of it", 404, kY, false},
        {"its right edge", 503, kY, true}, {"right of it", 504, kY, false},  {"its top edge", kX, 168, true},
        {"above it", kX, 167, false},      {"the floor", 650, 450, false},   {"outside the board", 10, 700, false},
    };
    for (const Case& c : cases) {
        auto room = Open();
        room->OnMouseDown(c.x, c.y);
        EXPECT_EQ(room->GetView().dragging, c.picks) << c.what;
        room->OnMouseMove(c.x + 30, c.y);
        EXPECT_EQ(room->GetView().table.x, c.picks ? kX + 30 : kX) << c.what;
        room->OnMouseUp(c.x + 30, c.y);
        // One sound covers the whole press, move and release; a press that misses the table makes
        // none.
        EXPECT_EQ(Played(), c.picks ? std::vector<std::string>{"sfxMgTable"} : std::vector<std::string>{}) << c.what;
        EXPECT_FALSE(room->GetView().dragging) << c.what;
    }
}

TEST_F(MinigameTableTest, AReleaseSnapsToTheNearestCellWithinTheLimits) {
    struct Case {
        const char* what;
        int dx, dy;
        std::pair<int, int> cell;
    };
    // The turning points fit rounding the table's edge against the unshifted grid. Moved by 27,
    // the left edge stands at 404 + 27 - 306 = 125, which is 2.5 cells and goes to column 3, while
    // 26 gives 2.48 and stays on 2. Far down, the held table stops with its top at 460, so (460 -
    // 124) / 50 = 6.72 goes to row 7.
    const Case cases[] = {
        {"not moved", 0, 0, {2, 1}},
        {"just short of the next column", 26, 0, {2, 1}},
        {"just into the next column", 27, 0, {3, 1}},
        {"just short of the next row", 0, 31, {2, 1}},
        {"just into the next row", 0, 32, {2, 2}},
        {"far up and left, held at the limits", -1000, -1000, {0, 0}},
        {"far down and right, held at the limits", 1000, 1000, {6, 7}},
        {"three cells right, two down", 150, 100, {5, 3}},
    };
    for (const Case& c : cases) {
        auto room = Open();
        Drag(*room, kX, kY, c.dx, c.dy);
        EXPECT_EQ(CellOf(*room), c.cell) << c.what;
        EXPECT_EQ(room->GetView().table.x, room->SnappedAt(c.cell.first, c.cell.second).x) << c.what;
        EXPECT_EQ(room->GetView().table.y, room->SnappedAt(c.cell.first, c.cell.second).y) << c.what;
        EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgTable"}) << c.what;
        EXPECT_FALSE(room->IsDone()) << c.what;
    }
}

// While held the table's edge may pass the grid by 10 pixels, 20 at the bottom.
TEST_F(MinigameTableTest, WhileHeldTheTableStaysWithinTheGridAndItsMargins) {
    auto room = Open();
    room->OnMouseDown(kX, kY);
    struct Case {
        int x, y;
        float tableX, tableY;
    };
    // The cases run in order within one hold, each starting where the one before left the table.
    // Left and right the centre is held between 346 and 672, up and down between 154 and 500.
    const Case cases[] = {
        {kX - 1000, kY, 306 + 50 - 10, kY},
        {kX + 1000, kY, 712 - 50 + 10, kY},
        {kX + 1000, kY - 1000, 712 - 50 + 10, 124 + 40 - 10},
        {kX + 1000, kY + 1000, 712 - 50 + 10, 520 - 40 + 20},
    };
    for (const Case& c : cases) {
        room->OnMouseMove(c.x, c.y);
        EXPECT_EQ(room->GetView().table.x, c.tableX) << c.x << ", " << c.y;
        EXPECT_EQ(room->GetView().table.y, c.tableY) << c.x << ", " << c.y;
    }
    room->OnMouseLeave();
    // The held table follows each step of the mouse from where it stands, not from the point where
    // it was gripped. The pointer is still 960 right of the start, yet a step of 40 back takes the
    // table from the limit 672 to 632.
    room->OnMouseMove(kX + 1000 - 40, kY + 1000);
    EXPECT_EQ(room->GetView().table.x, 712 - 50 + 10 - 40) << "leaving the window does not drop the table";
}

TEST_F(MinigameTableTest, OnColumnOneRowTwoItIsDoneAndCanNoLongerBePickedUp) {
    auto room = Open();
    Drag(*room, kX, kY, -50, 50);
    EXPECT_EQ(CellOf(*room), std::make_pair(1, 2));
    EXPECT_TRUE(room->IsSolved());
    EXPECT_TRUE(room->IsDone());
    // The inner brackets are needed because the macro would otherwise split the list at its comma.
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgTable", "sfxMgDone"}));
    // The press lands on the middle of the table at its new place, so a miss cannot explain why
    // nothing moves.
    Drag(*room, kX - 50, kY + 50, 100, 0);
    EXPECT_EQ(CellOf(*room), std::make_pair(1, 2));
    EXPECT_TRUE(Played().empty());
}

TEST_F(MinigameTableTest, TheSolverCarriesTheTableHomeFromTheStartAndFromAFarCell) {
    // The second start drags the table by (200, 250), which snaps it to column 6, row 6, far from
    // the goal.
    for (const std::pair<int, int>& by : {std::make_pair(0, 0), std::make_pair(200, 250)}) {
        auto room = Open();
        if (by.first) Drag(*room, kX, kY, by.first, by.second);
        // The outline's centre is (354 + 50, 217 + 40) = (404, 257), exactly the snapped place of
        // column 1, row 2.
        auto solver = Brassmoor::MakeSolver("MinigameTable", Outline({354, 217, 100, 80}));
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(*room, *solver, [&] { room->Update(); }), 0) << by.first;
        EXPECT_TRUE(room->IsSolved());
    }
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameTable")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigameTable*>(fromList.get()), nullptr);
}

// The solver carries the table onto the outline the clue draws, wherever that is; without one it stops.
TEST_F(MinigameTableTest, TheSolverCarriesTheTableOntoTheCluesOutline) {
    auto room = Open();
    // This outline's centre (604, 357) is the snapped place of column 5, row 4, a wrong cell. The
    // solver must follow the clue even so, which shows that it does not know the goal by itself;
    // the room is never done and the run ends with -1.
    auto solver = Brassmoor::MakeSolver("MinigameTable", Outline({554, 317, 100, 80}));
    EXPECT_EQ(RunSolver(
                  *room, *solver, [&] { room->Update(); }, 3),
              -1);
    EXPECT_EQ(CellOf(*room), std::make_pair(5, 4));
    EXPECT_FALSE(room->IsSolved());
    TS50::TString why;
    auto blind = Brassmoor::MakeSolver("MinigameTable");
    EXPECT_EQ(RunSolver(
                  *room, *blind, [&] { room->Update(); }, 3, &why),
              -1);
    EXPECT_EQ(std::string(why.CStr()), "no outline shows the table's place");
}

TEST_F(MinigameTableTest, ARoomWithoutItsTableClosesUnsolved) {
    // The search below starts from this mark, so an older line in the log cannot satisfy it.
    const std::size_t logged = LogText().size();
    auto room = Open(false);
    EXPECT_TRUE(room->closeRequested);
    EXPECT_TRUE(room->HasFailed());
    EXPECT_NE(LogText().find("the table picture is missing", logged), std::string::npos);
    // A failed room still has to take input, ticks and a draw without a table to work on.
    Drag(*room, kX, kY, -50, 50);
    room->Draw();
    EXPECT_FALSE(room->IsSolved());
    EXPECT_FALSE(room->IsDone());
    EXPECT_TRUE(Played().empty());
}

}  // namespace
}  // namespace game_test
