/*
 * Checks the square of nine lamps whose 2 x 2 blocks turn, from the bare turning rule up to whole
 * games played by clicks. Pictures of round sizes fix the square's place and cell, and scripted
 * draws stand in for chance, so the opening mix is known beforehand. A breadth-first search in the
 * test finds its own shortest way to the sorted rows, which serves both to script a mix that
 * solves itself and to click a square to its end without the solver.
 */
#include "game/minigames/minigamerot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameRot;
using Lamps = MinigameRot::Lamps;

// The block turns (bx + 2 * by) of a shortest way from lamps to the sorted rows.
std::vector<int> WayToSorted(const Lamps& start) {
    // Each arrangement reached is stored with the one before it and the block turned to get there.
    // The start carries block -1, which ends the walk back. Three lamps in each of three colours
    // make at most 1680 arrangements, so the search stays small.
    std::map<Lamps, std::pair<Lamps, int>> from;
    std::queue<Lamps> open;
    from[start] = {start, -1};
    open.push(start);
    while (!open.empty()) {
        Lamps lamps = open.front();
        open.pop();
        if (MinigameRot::RowsSorted(lamps)) {
            std::vector<int> way;
            // The walk runs from the sorted rows back to the start, so each turn is put in front
            // of those already found.
            for (; from[lamps].second >= 0; lamps = from[lamps].first) way.insert(way.begin(), from[lamps].second);
            return way;
        }
        for (int block = 0; block < 4; ++block) {
            Lamps next = lamps;
            MinigameRot::TurnLamps(next, block % 2, block / 2);
            // emplace keeps the first entry for an arrangement. That one came by the fewest turns,
            // since the queue works through the turns level by level.
            if (from.emplace(next, std::make_pair(lamps, block)).second) open.push(next);
        }
    }
    // An empty way also stands for a start that is already sorted, so callers check for it before
    // they use the result.
    ADD_FAILURE() << "no way to the sorted rows";
    return {};
}

// Lamps of 40 x 40 with a cell of 60: lamp (0, 0) centred at (120, 120), so the square of block choices spans
// x and y 120 to 240.
class MinigameRotTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/11lamp";
    // Lamp (0, 0) has its picture at 100 and is 40 wide, which puts its centre at 120. The cell is
    // the step from the red picture at 100 to the blue one at 160.
    static constexpr int kO = 120, kCell = 60;

    // The draws are handed to the square as it is built, because it mixes itself then. Moving the
    // blue picture with blueX changes the cell size the square works out.
    std::unique_ptr<MinigameRot> Open(const std::function<int()>& random, const std::string& leaveOut = "",
                                      int blueX = 160) {
        std::vector<Pic> pics = {{"nred", 100, 100, 40, 40, false},
                                 {"nblue", blueX, 100, 40, 40, false},
                                 {"ngreen", 220, 100, 40, 40, false}};
        // The mark names end in the block's column and row, so i = 1 gives "hover10", right of
        // "hover00". A mark is 100 wide, one cell of 60 and a lamp of 40.
        for (const char* mark : {"hover", "sel"})
            for (int i = 0; i < 4; ++i)
                pics.push_back({mark + std::to_string(i % 2) + std::to_string(i / 2), 100 + 60 * (i % 2),
                                100 + 60 * (i / 2), 100, 100, false});
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
        Help("11lamp");
        auto square = std::make_unique<MinigameRot>(kDir, random);
        Played();
        return square;
    }
    // Draws that leave every lamp on its column: 100 quarter turns of block (0, 0).
    std::unique_ptr<MinigameRot> OpenByColumns() { return Open(Draws({})); }
    static std::pair<int, int> Block(const MinigameRot& square) { return {square.GetView().bx, square.GetView().by}; }
    // Every column has one colour here. Sorted rows have lamp i in colour i % 3 instead, so this
    // start is not solved.
    static Lamps ByColumns() { return {0, 0, 0, 1, 1, 1, 2, 2, 2}; }
};

TEST_F(MinigameRotTest, ATurnMovesTheBlocksColoursOneCornerCounterClockwise) {
    struct Case {
        int bx, by;
        Lamps after;
    };
    // Lamps numbered by their index (column * 3 + row).
    const Lamps start = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Block (0, 0) holds lamps 0 and 1 on its left and 3 and 4 on its right. After a turn place 0
    // has lamp 3, place 1 lamp 0, place 4 lamp 1 and place 3 lamp 4. Nine different numbers show
    // each single move, which three colours would hide.
    const Case cases[] = {
        {0, 0, {3, 0, 2, 4, 1, 5, 6, 7, 8}},
        {1, 0, {0, 1, 2, 6, 3, 5, 7, 4, 8}},
        {0, 1, {0, 4, 1, 3, 5, 2, 6, 7, 8}},
        {1, 1, {0, 1, 2, 3, 7, 4, 6, 8, 5}},
    };
    for (const Case& c : cases) {
        Lamps lamps = start;
        MinigameRot::TurnLamps(lamps, c.bx, c.by);
        EXPECT_EQ(lamps, c.after) << c.bx << c.by;
        for (int i = 0; i < 3; ++i) MinigameRot::TurnLamps(lamps, c.bx, c.by);
        EXPECT_EQ(lamps, start) << "four turns go round";
    }
}

TEST_F(MinigameRotTest, OpensMixedByTheDrawsWithTheTopLeftBlockChosen) {
    auto square = OpenByColumns();
    EXPECT_FALSE(square->closeRequested);
    // The hundred quarter turns are 25 full rounds, so the lamps end where they began.
    EXPECT_EQ(square->GetView().lamps, ByColumns());
    EXPECT_EQ(Block(*square), std::make_pair(0, 0));
    EXPECT_FALSE(square->GetView().turning);
    EXPECT_FALSE(square->IsSolved());

    // Block (1, 1) turned twice per step: 200 quarter turns, back to the columns.
    std::vector<int> draws;
    // Each step takes three draws: the block's column, its row, and one less than the number of
    // quarter turns.
    for (int i = 0; i < 100; ++i) draws.insert(draws.end(), {1, 1, 1});
    auto again = Open(Draws(draws));
    EXPECT_EQ(again->GetView().lamps, ByColumns());
}

// Mixing turns that happen to sort the rows would leave a square that no click can finish; it opens one turn of
// the top-left block away instead.
TEST_F(MinigameRotTest, AMixThatSortsTheRowsIsTurnedOnceMore) {
    const std::vector<int> way = WayToSorted(ByColumns());
    ASSERT_FALSE(way.empty());
    // An odd rest needs at least three steps to make a whole turn and an even one at least two, so
    // a way of 99 steps could not be filled up.
    ASSERT_LE(way.size(), 98u);
    std::vector<int> draws;
    for (const int block : way) draws.insert(draws.end(), {block % 2, block / 2, 0});
    // The rest of the hundred steps as whole turns of block (0, 0): two double turns, or three steps of 1, 1, 2.
    int left = 100 - static_cast<int>(way.size());
    if (left % 2) {
        draws.insert(draws.end(), {0, 0, 0, 0, 0, 0, 0, 0, 1});
        left -= 3;
    }
    for (; left > 0; left -= 2) draws.insert(draws.end(), {0, 0, 1, 0, 0, 1});

    auto square = Open(Draws(draws));
    // Sorted rows turned once at the top left read 0, 0, 2, 1, 1, 2, 0, 1, 2: the upper two rows
    // are mixed in their first two columns.
    Lamps sortedOnceTurned = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    MinigameRot::TurnLamps(sortedOnceTurned, 0, 0);
    EXPECT_EQ(square->GetView().lamps, sortedOnceTurned);
    EXPECT_FALSE(square->IsSolved());
    auto solver = Brassmoor::MakeSolver("MinigameRot");
    EXPECT_GT(RunSolver(*square, *solver, [&] { square->Update(); }), 0);
    EXPECT_TRUE(square->IsDone());
}

TEST_F(MinigameRotTest, ThePointerChoosesTheBlockUnderItInsideTheSquareBordersIncluded) {
    struct Case {
        const char* what;
        int x, y;
        std::pair<int, int> block;
        bool answer;
    };
    // The middle at 180 belongs to the right and lower blocks, and the far border at 240 still
    // counts as the last block. Outside, the answer is false and the block stays as it was, so
    // these cases depend on the ones before them.
    const Case cases[] = {
        {"top-left corner of the square", kO, kO, {0, 0}, true},
        {"one cell in", kO + kCell, kO, {1, 0}, true},
        {"just short of the middle", kO + kCell - 1, kO + kCell, {0, 1}, true},
        {"bottom-right border", kO + 2 * kCell, kO + 2 * kCell, {1, 1}, true},
        {"left of the square", kO - 1, kO + 70, {1, 1}, false},
        {"below the square", kO + 70, kO + 2 * kCell + 1, {1, 1}, false},
        {"back to the top-left block", kO + 10, kO + 10, {0, 0}, true},
    };
    auto square = OpenByColumns();
    // Starts on block (1, 1), so that the first case has to change the choice and cannot pass on
    // the opening block alone.
    square->OnMouseMove(kO + 100, kO + 100);
    for (const Case& c : cases) {
        EXPECT_EQ(square->OnMouseMove(c.x, c.y), c.answer) << c.what;
        EXPECT_EQ(Block(*square), c.block) << c.what;
    }
}

TEST_F(MinigameRotTest, AClickInTheSquareTurnsTheChosenBlockAndSwingsForEightTicks) {
    struct Case {
        const char* what;
        int moveX, moveY, clickX, clickY;
        bool turns;
        int bx, by;
    };
    // The third case moves outside first, which leaves the opening block chosen, and the click
    // then turns that block. In the last one the click lies a single pixel beyond the border and
    // turns nothing.
    const Case cases[] = {
        {"inside", kO + 90, kO + 30, kO + 90, kO + 30, true, 1, 0},
        {"on the far border", kO + 2 * kCell, kO + 2 * kCell, kO + 2 * kCell, kO + 2 * kCell, true, 1, 1},
        {"pointer left, click without a move", kO - 50, kO, kO + 5, kO + 5, true, 0, 0},
        {"outside", kO + 90, kO + 90, kO + 2 * kCell + 1, kO, false, 1, 1},
    };
    for (const Case& c : cases) {
        auto square = OpenByColumns();
        square->OnMouseMove(c.moveX, c.moveY);
        EXPECT_EQ(square->OnMouseDown(c.clickX, c.clickY), c.turns) << c.what;
        Lamps expected = ByColumns();
        if (c.turns) MinigameRot::TurnLamps(expected, c.bx, c.by);
        // The colours change with the click itself. The swing that follows is only shown and has
        // no part in the lamps' order.
        EXPECT_EQ(square->GetView().lamps, expected) << c.what;
        EXPECT_EQ(square->GetView().turning, c.turns) << c.what;
        EXPECT_EQ(Played(), c.turns ? std::vector<std::string>{"sfxMgRot"} : std::vector<std::string>{}) << c.what;
        Ticks(*square, 7);
        EXPECT_EQ(square->GetView().turning, c.turns) << c.what;
        Ticks(*square, 1);
        EXPECT_FALSE(square->GetView().turning) << c.what;
    }
}

TEST_F(MinigameRotTest, WhileABlockSwingsThePointerKeepsItAndAClickTurnsItAgainAtOnce) {
    auto square = OpenByColumns();
    square->OnMouseMove(kO + 90, kO + 90);
    square->OnMouseDown(kO + 90, kO + 90);
    Ticks(*square, 3);
    EXPECT_FALSE(square->OnMouseMove(kO + 10, kO + 10));
    EXPECT_EQ(Block(*square), std::make_pair(1, 1));
    // The click lies over block (0, 0) but turns (1, 1), since a click turns the chosen block and
    // the choice is held during a swing.
    square->OnMouseDown(kO + 10, kO + 10);
    Lamps expected = ByColumns();
    MinigameRot::TurnLamps(expected, 1, 1);
    MinigameRot::TurnLamps(expected, 1, 1);
    EXPECT_EQ(square->GetView().lamps, expected);
    // Had the first swing simply gone on, it would have ended five ticks after the second click.
    Ticks(*square, 7);
    EXPECT_TRUE(square->GetView().turning) << "the second swing started afresh";
    Ticks(*square, 1);
    EXPECT_FALSE(square->GetView().turning);
}

TEST_F(MinigameRotTest, TheSolveIsNoticedWhenTheLastSwingEndsAndThenOnlyTheMarkMoves) {
    auto square = OpenByColumns();
    const std::vector<int> way = WayToSorted(square->GetView().lamps);
    ASSERT_FALSE(way.empty());
    for (std::size_t i = 0; i < way.size(); ++i) {
        const int x = kO + kCell / 2 + kCell * (way[i] % 2), y = kO + kCell / 2 + kCell * (way[i] / 2);
        Click(*square, x, y);
        // Click itself uses two ticks, so six more complete the swing of eight. Without them the
        // pointer would keep the old block and the next click would turn the wrong one. The last
        // swing is left running for the checks below.
        if (i + 1 < way.size()) Ticks(*square, 6);
    }
    EXPECT_TRUE(square->IsSolved());
    EXPECT_FALSE(square->IsDone());
    // Drops the sounds of the turns, so that only the one for the finished puzzle can follow.
    Played();
    Ticks(*square, 5);
    EXPECT_FALSE(square->IsDone()) << "seven ticks into the last swing";
    Ticks(*square, 1);
    EXPECT_TRUE(square->IsDone());
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgDone"}));

    const Lamps solved = square->GetView().lamps;
    square->OnMouseMove(kO + 100, kO + 100);
    // After the end a click inside the square is still answered with true, but it turns nothing
    // and makes no sound.
    EXPECT_TRUE(square->OnMouseDown(kO + 100, kO + 100));
    EXPECT_EQ(square->GetView().lamps, solved);
    EXPECT_FALSE(square->GetView().turning);
    EXPECT_EQ(Block(*square), std::make_pair(1, 1));
    EXPECT_TRUE(Played().empty());
}

TEST_F(MinigameRotTest, TheSolverSortsTheRowsFromAnyMix) {
    for (const unsigned seed : {1u, 7u, 42u, 2024u, 65535u}) {
        // The seed must be set before Open, because the square is mixed while it is being built.
        std::srand(seed);
        auto square = Open({});
        EXPECT_FALSE(square->IsSolved());
        auto solver = Brassmoor::MakeSolver("MinigameRot");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(*square, *solver, [&] { square->Update(); }), 0) << seed;
        EXPECT_TRUE(square->IsSolved());
    }
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameRot")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigameRot*>(fromList.get()), nullptr);
}

TEST_F(MinigameRotTest, DamagedDataClosesTheSquareUnsolved) {
    struct Case {
        const char* leaveOut;
        int blueX;
        const char* log;
    };
    // The first two cases leave out a lamp and a mark. The last two put blue at the same x as red
    // and to its left, which would make the cell 0 and -60, and a square needs a positive cell.
    const Case cases[] = {
        {"ngreen", 160, "the lamp pictures are missing"},
        {"sel11", 160, "the lamp pictures are missing"},
        {"", 100, "\"nblue\" does not stand right of \"nred\""},
        {"", 40, "\"nblue\" does not stand right of \"nred\""},
    };
    for (const Case& c : cases) {
        auto square = Open(Draws({}), c.leaveOut, c.blueX);
        EXPECT_TRUE(square->closeRequested) << c.log;
        EXPECT_NE(LogText().find(c.log), std::string::npos) << c.log;
        Click(*square, kO + 30, kO + 30);
        // Ten ticks are more than a swing lasts, so a turn begun by the click would have ended by
        // now.
        Ticks(*square, 10);
        EXPECT_FALSE(square->IsSolved());
        EXPECT_FALSE(square->IsDone());
    }
}

}  // namespace
}  // namespace game_test
