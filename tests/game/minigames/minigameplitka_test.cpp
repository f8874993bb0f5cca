/*
 * Checks the rules of a walk that uncovers a 6 x 6 board tile by tile, using clicks, ticks and the
 * state in GetView() instead of drawn frames. A test lays out a folder of pictures, opens the
 * puzzle on it, clicks tiles or raw pixels and compares the result with a board built up from
 * StartBoard(). The folder has to be there before the puzzle is constructed, and Played() is
 * called ahead of a check to drop the sounds of earlier steps. Covers normally come from a counter
 * handed to the constructor, so each draw can be predicted. Two fixed walks, one that uncovers
 * everything and one that gets stuck, drive the longer tests.
 */
#include "game/minigames/minigameplitka.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

using Brassmoor::MinigamePlitka;
using Tiles = MinigamePlitka::Tiles;
using Tile = std::pair<int, int>;  // column, row

// A walk over the whole board from the start tile.
const std::vector<Tile> kWholeWalk = {{2, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {5, 2}, {4, 2}, {4, 1},
                                      {3, 1}, {3, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 3},
                                      {1, 3}, {1, 4}, {2, 4}, {2, 5}, {3, 5}, {3, 4}, {4, 4}};
// A walk into a corner with no covered neighbour, 19 tiles still covered.
const std::vector<Tile> kDeadEnd = {{4, 2}, {4, 3}, {5, 3}, {5, 2}};

// Draws for the covers: 0, 1, 2, ... from the first on.
std::function<int()> Counting() {
    // The count lives behind a shared pointer because a std::function may be copied: all copies go
    // on with one count, where a plain captured int would start over in each copy.
    auto next = std::make_shared<int>(0);
    return [next] { return (*next)++; };
}

class MinigamePlitkaTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/52plitka";

    // The board's corner (304, 142) and the 70-pixel tiles fix the pixel numbers in the click
    // tests: column 3 runs from 304 + 3 * 70 = 514 to 583. Only the board starts visible.
    std::vector<Pic> Pictures() const {
        std::vector<Pic> pics = {{"board", 304, 142, 420, 420}};
        for (int k = 1; k <= 5; ++k) pics.push_back({"close0" + std::to_string(k), 20, 100 * k, 70, 70, false});
        pics.push_back({"hover", 120, 100, 70, 70, false});
        return pics;
    }
    // The default argument is evaluated anew at each call, so every walk opened without an
    // argument gets its own counter and draws its covers from 0.
    std::unique_ptr<MinigamePlitka> Open(const std::function<int()>& random = Counting()) {
        Folder(kDir, Pictures());
        Help("52plitka");
        auto walk = std::make_unique<MinigamePlitka>(kDir, random);
        Played();
        return walk;
    }
    static void Take(MinigamePlitka& walk, const Tile& tile) {
        Click(walk, static_cast<int>(MinigamePlitka::CentreX(tile.first)),
              static_cast<int>(MinigamePlitka::CentreY(tile.second)));
    }
    static void Take(MinigamePlitka& walk, const std::vector<Tile>& tiles) {
        for (const Tile& tile : tiles) Take(walk, tile);
    }
    // Tiles are stored column by column, so the index is column * 6 + row: the start tile (3, 2)
    // is number 20.
    static int State(const MinigamePlitka& walk, int column, int row) { return walk.GetView().tiles[column * 6 + row]; }
    // The start board with the start tile's neighbours marked.
    static Tiles StartMarked() {
        // StartBoard() carries no reachable marks, while GetView() shows them from the first
        // moment, so they have to be added before the two can be compared.
        Tiles tiles = MinigamePlitka::StartBoard();
        for (const Tile& t : std::vector<Tile>{{2, 2}, {4, 2}, {3, 1}, {3, 3}})
            tiles[t.first * 6 + t.second] = MinigamePlitka::kReachable;
        return tiles;
    }
    // A reachable tile still has its cover and counts here too: the 23 at the start include the
    // four marked neighbours.
    static int Covered(const MinigamePlitka& walk) {
        int covered = 0;
        for (const int state : walk.GetView().tiles) covered += state != MinigamePlitka::kUncovered;
        return covered;
    }
};

TEST_F(MinigamePlitkaTest, OpensOnTheStartBoardWithTheStartTilesNeighboursPulsing) {
    auto walk = Open();
    EXPECT_FALSE(walk->closeRequested);
    EXPECT_FALSE(walk->smallFrame);
    EXPECT_FALSE(walk->showInventory);
    const MinigamePlitka::View view = walk->GetView();
    EXPECT_EQ(view.tiles, StartMarked());
    EXPECT_EQ(std::make_pair(view.column, view.row), Tile(3, 2));
    EXPECT_EQ(Covered(*walk), 23);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(view.covers[i], i % 5) << "drawn column by column, row by row";
    EXPECT_FALSE(walk->IsSolved());

    // The draw is reduced to 0..4 even when negative. -7 % 5 is -2 in C++, and 5 more gives cover
    // 3; 12 gives 2 and 4 stays 4.
    std::vector<int> draws = {-7, 12, 4};
    auto next = std::make_shared<std::size_t>(0);
    auto odd = Open([draws, next] { return draws[(*next)++ % draws.size()]; });
    EXPECT_EQ(odd->GetView().covers[0], 3) << "a negative draw still picks one of the five covers";
    EXPECT_EQ(odd->GetView().covers[1], 2);
    EXPECT_EQ(odd->GetView().covers[2], 4);
}

TEST_F(MinigamePlitkaTest, OnlyAReachableTileIsTakenAndTheMarksFollowTheWalk) {
    struct Case {
        const char* what;
        Tile tile;
        bool taken;
    };
    const Case cases[] = {
        {"a neighbour of the start", {2, 2}, true}, {"a covered tile two away", {1, 2}, false},
        {"the start tile itself", {3, 2}, false},   {"an uncovered corner tile", {0, 0}, false},
        {"a diagonal neighbour", {2, 1}, false},
    };
    for (const Case& c : cases) {
        auto walk = Open();
        Take(*walk, c.tile);
        Tiles expected = StartMarked();
        // Taking (2, 2) moves the walk there, so the expected board is built from the unmarked
        // one: the old marks on (4, 2), (3, 1) and (3, 3) must go, and only the covered neighbours
        // of (2, 2) get new ones.
        if (c.taken) {
            expected = MinigamePlitka::StartBoard();
            expected[c.tile.first * 6 + c.tile.second] = MinigamePlitka::kUncovered;
            for (const Tile& t : std::vector<Tile>{{1, 2}, {2, 1}, {2, 3}})
                expected[t.first * 6 + t.second] = MinigamePlitka::kReachable;
        }
        EXPECT_EQ(walk->GetView().tiles, expected) << c.what;
        EXPECT_EQ(Played(), c.taken ? std::vector<std::string>{"sfxMgPlitka"} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(walk->GetView().column, c.taken ? c.tile.first : 3) << c.what;
    }
}

// A click counts for the tile whose 70-pixel square holds it; points off the board take nothing. Rounding toward
// zero used to count points up to 70 pixels left of or above the board as the first column or row.
TEST_F(MinigamePlitkaTest, AClickTakesTheTileUnderItAndNothingOffTheBoard) {
    struct Case {
        const char* what;
        std::vector<Tile> before;
        int x, y;
        bool taken;
        Tile tile;
    };
    // Each walk in "before" ends next to the tile under test. The first 14 steps of the whole walk
    // end on (1, 2), beside (0, 2), and the first 19 end on (2, 4), above (2, 5). Points come in
    // pairs on both sides of an edge: y = 561 is 419 pixels down, still row 5, while 562 is 420
    // down and off the board.
    const Case cases[] = {
        {"top edge of tile (3, 0)", {{3, 1}}, 560, 142, true, {3, 0}},
        {"one pixel above the board", {{3, 1}}, 560, 141, false, {3, 0}},
        {"69 pixels above the board", {{3, 1}}, 560, 73, false, {3, 0}},
        {"right edge of tile (5, 2)", {{4, 2}}, 723, 317, true, {5, 2}},
        {"one pixel right of the board", {{4, 2}}, 724, 317, false, {5, 2}},
        {"left edge of tile (0, 2)", {kWholeWalk.begin(), kWholeWalk.begin() + 14}, 304, 317, true, {0, 2}},
        {"one pixel left of the board", {kWholeWalk.begin(), kWholeWalk.begin() + 14}, 303, 317, false, {0, 2}},
        {"69 pixels left of the board", {kWholeWalk.begin(), kWholeWalk.begin() + 14}, 235, 317, false, {0, 2}},
        {"bottom edge of tile (2, 5)", {kWholeWalk.begin(), kWholeWalk.begin() + 19}, 480, 561, true, {2, 5}},
        {"one pixel below the board", {kWholeWalk.begin(), kWholeWalk.begin() + 19}, 480, 562, false, {2, 5}},
        {"bottom pixel row of tile (3, 3)", {}, 560, 421, true, {3, 3}},
        {"top pixel row of tile (3, 4) below it", {}, 560, 422, false, {3, 3}},
        {"off the screen", {}, -500, -500, false, {3, 3}},
    };
    for (const Case& c : cases) {
        auto walk = Open();
        Take(*walk, c.before);
        // The tile must be reachable before the click; otherwise a refused click would prove
        // nothing about where the edge lies.
        ASSERT_EQ(State(*walk, c.tile.first, c.tile.second), MinigamePlitka::kReachable) << c.what;
        Played();
        Click(*walk, c.x, c.y);
        EXPECT_EQ(State(*walk, c.tile.first, c.tile.second),
                  c.taken ? MinigamePlitka::kUncovered : MinigamePlitka::kReachable)
            << c.what;
        EXPECT_EQ(Played().size(), c.taken ? 1u : 0u) << c.what;
    }
}

TEST_F(MinigamePlitkaTest, TheWholeWalkSolvesTheBoardAndThenNoClickChangesIt) {
    auto walk = Open();
    for (std::size_t i = 0; i + 1 < kWholeWalk.size(); ++i) Take(*walk, kWholeWalk[i]);
    EXPECT_FALSE(walk->IsDone());
    EXPECT_EQ(Covered(*walk), 1);
    Played();
    Take(*walk, kWholeWalk.back());
    EXPECT_TRUE(walk->IsSolved());
    EXPECT_TRUE(walk->IsDone());
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgPlitka", "sfxMgDone"}));
    EXPECT_FALSE(walk->closeRequested);
    // The last tile has no covered neighbour either, just like a dead end. Waiting longer than the
    // restart pause shows that a solved board is not taken for a stuck one.
    Ticks(*walk, MinigamePlitka::kRestartTicks + 5);
    Take(*walk, {3, 3});
    EXPECT_TRUE(walk->IsSolved()) << "no new board after a solve";
    EXPECT_TRUE(Played().empty());
}

// A walk into a dead end cannot be undone; it used to leave a board that no click could change until the player
// closed the puzzle. Now the dead end shows for a moment and a new board starts, with covers drawn anew.
TEST_F(MinigamePlitkaTest, ADeadEndStartsANewBoardAfterAPause) {
    auto walk = Open();
    Take(*walk, kDeadEnd);
    ASSERT_EQ(Covered(*walk), 19);
    // From (5, 2) there is nowhere to go: (4, 2) and (5, 3) were just taken, and (5, 1) is bare
    // from the start. The countdown is already running when the click returns.
    EXPECT_GT(walk->GetView().restartIn, 0);
    const Tiles stuck = walk->GetView().tiles;
    for (const int state : stuck) EXPECT_NE(state, MinigamePlitka::kReachable);
    Played();
    Take(*walk, {5, 1});
    Take(*walk, {3, 1});
    EXPECT_EQ(walk->GetView().tiles, stuck) << "no click changes the dead end";
    EXPECT_TRUE(Played().empty());

    // The click that ran into the dead end and the two refused ones used up 3 * 2 = 6 ticks. These
    // bring the total to kRestartTicks - 1, the last tick on which the old board may still stand.
    Ticks(*walk, MinigamePlitka::kRestartTicks - 7);  // each click ticked twice
    EXPECT_EQ(walk->GetView().tiles, stuck);
    Ticks(*walk, 1);
    EXPECT_EQ(walk->GetView().tiles, StartMarked()) << "a new board";
    EXPECT_EQ(std::make_pair(walk->GetView().column, walk->GetView().row), Tile(3, 2));
    EXPECT_EQ(walk->GetView().restartIn, 0);
    // The first board used draws 0 to 35, one for each of its 36 tiles, so the new one begins with
    // draw 36, which is cover 1.
    EXPECT_EQ(walk->GetView().covers[0], 36 % 5) << "the covers are drawn again";
    Take(*walk, kWholeWalk);
    EXPECT_TRUE(walk->IsDone());
}

TEST_F(MinigamePlitkaTest, ThePulseRunsATenthOfARadianATickAndDimsTheMarksToHalf) {
    auto walk = Open();
    EXPECT_EQ(walk->PulsePhase(), 0.0f);
    Ticks(*walk, 10);
    EXPECT_NEAR(walk->PulsePhase(), 1.0f, 1e-4f);
    // 47 ticks make 4.7 radians, close to three quarters of a turn (4.712), where the sine is -1
    // and the brightness 0.75 - 0.25 = 0.5.
    Ticks(*walk, 37);
    EXPECT_NEAR(0.75f + 0.25f * std::sin(walk->PulsePhase()), 0.5f, 1e-3f) << "at its dimmest";
    // 1000 ticks add up to 100 radians. The sines are compared because the phase itself is
    // wrapped: dropping whole turns leaves the sine alone, while a reset to any other value would
    // make the pulse jump.
    Ticks(*walk, 1000 - 47);
    EXPECT_NEAR(std::sin(walk->PulsePhase()), std::sin(100.0f), 1e-2f) << "the phase is kept small, not lost";
    EXPECT_LT(walk->PulsePhase(), 6.3f);
}

TEST_F(MinigamePlitkaTest, TheSolverWalksTheBoardFromTheStartFromAHopelessWalkAndFromAnyCovers) {
    struct Case {
        const char* what;
        std::vector<Tile> before;
    };
    // Why (3, 1) is hopeless: it leaves (3, 0) and (4, 1) one covered neighbour each, so at least
    // one of them would have to be the 23rd and last tile. Steps alternate between even and odd
    // column + row; the first tile is even, so the 23rd is even too, but both of these are odd.
    const Case cases[] = {
        {"the start", {}},
        {"a first step after which no walk covers the board", {{3, 1}}},
        {"half way along a good walk", {kWholeWalk.begin(), kWholeWalk.begin() + 11}},
        {"a dead end", kDeadEnd},
    };
    for (const Case& c : cases) {
        auto walk = Open();
        Take(*walk, c.before);
        auto solver = Brassmoor::MakeSolver("MinigamePlitka");
        ASSERT_NE(solver, nullptr);
        // The callback has to tick the walk: a stuck board is replaced only after its pause has
        // run down.
        EXPECT_GT(RunSolver(*walk, *solver, [&] { walk->Update(); }), 0) << c.what;
        EXPECT_TRUE(walk->IsSolved()) << c.what;
    }
    for (const unsigned seed : {3u, 52u}) {
        std::srand(seed);
        // An empty function takes the counter's place here. Whatever covers result, the solver
        // needs one step for each of the 23 covered tiles.
        auto walk = Open({});
        auto solver = Brassmoor::MakeSolver("MinigamePlitka");
        EXPECT_EQ(RunSolver(*walk, *solver, [&] { walk->Update(); }), 23) << seed;
    }
    Brassmoor::MinigameArgs args;
    EXPECT_NE(dynamic_cast<MinigamePlitka*>(Brassmoor::FindMinigameClass("MinigamePlitka")(kDir, args).get()), nullptr);
}

// Nothing of a walk is kept: opened again, the board is the start board.
TEST_F(MinigamePlitkaTest, OpeningAgainStartsANewBoard) {
    {
        auto walk = Open();
        Take(*walk, {kWholeWalk.begin(), kWholeWalk.begin() + 5});
    }
    // Built directly and not through Open(), which would lay the folder out again: this walk
    // starts from the folder just as the first one left it.
    auto again = std::make_unique<MinigamePlitka>(kDir, Counting());
    EXPECT_EQ(again->GetView().tiles, StartMarked());
}

TEST_F(MinigamePlitkaTest, DamagedDataClosesTheWalkUnsolved) {
    for (const char* leaveOut : {"close03", "hover"}) {
        std::vector<Pic> pics;
        for (const Pic& p : Pictures())
            if (p.name != leaveOut) pics.push_back(p);
        const std::string dir = std::string("levels/plitka_") + leaveOut;
        Folder(dir, pics);
        auto walk = std::make_unique<MinigamePlitka>(dir.c_str(), Counting());
        EXPECT_TRUE(walk->closeRequested) << leaveOut;
        EXPECT_TRUE(walk->HasFailed()) << leaveOut;
        EXPECT_NE(LogText().find("a cover picture or \"hover\" is missing"), std::string::npos) << leaveOut;
        // These clicks would solve an intact board, so they show that a failed one ignores them
        // instead of ending as solved.
        Take(*walk, kWholeWalk);
        Ticks(*walk, 50);
        EXPECT_FALSE(walk->IsSolved()) << leaveOut;
        EXPECT_FALSE(walk->IsDone()) << leaveOut;
    }
}

}  // namespace
}  // namespace game_test
