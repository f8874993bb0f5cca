/*
 * Checks a puzzle in which pipe tiles on a board of 8 columns and 7 rows are turned until water
 * reaches the outlet without a leak. Each test writes a picture set through the fixture, fixes the
 * start by handing the constructor draws made from a table of rotations, then clicks or ticks and
 * reads the board back. Most starts are kSolved with one tile turned wrong, or kClosedAway, which
 * is free of leaks yet still open to play. The fixture empties the list of sounds after opening,
 * so a test sees only its own.
 */
#include "game/minigames/minigamewater.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"
#include "tests/game/minigames/waterboard.h"

namespace game_test {
namespace {

using Brassmoor::MinigameWater;
using water_board::Centre;
using water_board::DrawsFor;
using water_board::kSolved;
using water_board::Rotations;

// A closed network in rows 2 to 6 without a leak that never reaches the outlet.
const Rotations kClosedAway = {{{0, 0, 0, 0, 0, 0, 0, 0},
                                {0, 0, 0, 0, 0, 0, 0, 0},
                                {1, 0, 1, 1, 0, 0, 0, 0},
                                {3, 2, 0, 2, 0, 0, 0, 0},
                                {1, 0, 2, 0, 1, 1, 0, 0},
                                {0, 2, 0, 2, 3, 2, 0, 0},
                                {3, 1, 2, 3, 1, 2, 0, 0}}};

// The table is indexed row first, while the arguments follow the board's column, row order. It
// comes in by value, so the shared constant stays as it is.
Rotations Turned(Rotations rotations, int column, int row, int rotation) {
    rotations[row][column] = rotation;
    return rotations;
}

class MinigameWaterTest : public PuzzleTest {
protected:
    // Writes the picture set without the picture named by leaveOut, and only then constructs the
    // game, which reads the folder and deals its tiles in the constructor. A test that needs a
    // damaged set passes a dir of its own.
    std::unique_ptr<MinigameWater> Open(const std::function<int()>& random, const std::string& leaveOut = "",
                                        const std::string& dir = "levels/21water") {
        std::vector<Pic> pics;
        for (int i = 1; i <= 4; ++i) pics.push_back({"water" + std::to_string(i), 850, 100 * i, 60, 60, false});
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(dir, kept);
        Help("21water");
        auto water = std::make_unique<MinigameWater>(dir.c_str(), random);
        Played();
        return water;
    }
    static int Rotation(const MinigameWater& water, int column, int row) {
        return water.GetBoard()[static_cast<std::size_t>(MinigameWater::At(column, row))].rotation;
    }
    static std::vector<std::pair<float, float>> Leaks(const MinigameWater& water) {
        std::vector<std::pair<float, float>> points;
        for (const TS50::TVec2& p : water.GetLeaks()) points.emplace_back(p.x, p.y);
        return points;
    }
};

TEST_F(MinigameWaterTest, TileOpeningsFollowTheirKindAndRotation) {
    using W = MinigameWater;
    const int r = 1 << W::kRight, b = 1 << W::kBottom, l = 1 << W::kLeft, t = 1 << W::kTop;
    struct Case {
        int kind;
        std::array<int, 4> openings;
    };
    // Each step of rotation is a quarter turn clockwise: the elbow that opens right and bottom at
    // 0 opens bottom and left at 1. The straight repeats after two steps and the cross looks the
    // same at each.
    const Case cases[] = {
        {W::kOutlet, {b, l, t, r}},
        {W::kElbow, {r | b, b | l, l | t, t | r}},
        {W::kStraight, {t | b, l | r, t | b, l | r}},
        {W::kTee, {r | t | b, l | r | b, l | t | b, l | r | t}},
        {W::kCross, {15, 15, 15, 15}},
    };
    for (const Case& c : cases)
        for (int rotation = 0; rotation < 4; ++rotation)
            EXPECT_EQ(W::Openings(c.kind, rotation), c.openings[rotation]) << c.kind << " " << rotation;
    EXPECT_EQ(W::LayoutKind(7, 0), W::kOutlet);
    EXPECT_EQ(W::LayoutKind(2, 1), W::kCross);
    EXPECT_EQ(W::LayoutKind(0, 3), W::kTee);
}

TEST_F(MinigameWaterTest, LeaksAreWhereOpenEndsMeetNoOpeningButNotOffTheSidesOfTheMiddleRows) {
    struct Case {
        const char* what;
        int column, row, rotation;
        std::vector<std::pair<float, float>> leaks;
    };
    // A leak lies 43 pixels from the centre of the tile it runs out of, towards the open side.
    // Centres are at (228.5 + 81 column, 140.5 + 81 row), so with (3, 6) turned to 0 the tile
    // above it leaks at 545.5 + 43 = 588.5 and (3, 6) itself at 626.5 + 43 = 669.5. One wrong turn
    // can thus give two leaks.
    const Case cases[] = {
        {"an opening turned away above", 7, 1, 2, {{795.5f, 178.5f}}},
        {"a source turned up", 0, 2, 2, {{228.5f, 259.5f}, {228.5f, 340.5f}}},
        {"off the bottom edge", 3, 6, 0, {{471.5f, 588.5f}, {471.5f, 669.5f}}},
        {"off the left side in row 6", 0, 6, 2, {{185.5f, 626.5f}, {266.5f, 626.5f}}},
        {"toward a full tile without a facing opening", 7, 2, 0, {{795.5f, 264.5f}}},
        {"the outlet turned away", 7, 0, 0, {{757.5f, 140.5f}}},
    };
    auto solved = Open(DrawsFor(kSolved));
    EXPECT_TRUE(Leaks(*solved).empty()) << "water leaves at the right in rows 2 and 5 without a leak";
    EXPECT_TRUE(solved->IsSolved());
    for (const Case& c : cases) {
        auto water = Open(DrawsFor(Turned(kSolved, c.column, c.row, c.rotation)));
        // Half pixels are exact in a float, so plain equality holds. The order counts too: column
        // by column, and top to bottom within one.
        EXPECT_EQ(Leaks(*water), c.leaks) << c.what;
        EXPECT_FALSE(water->IsSolved()) << c.what;
        EXPECT_FALSE(water->IsDone()) << c.what;
    }
}

// The board's tiles span x 188..835 and y 100..666; a point before the first column or row is on no tile, though
// a division truncating toward zero would put up to 80 pixels of it into the first.
TEST_F(MinigameWaterTest, AClickTurnsTheTileUnderItAndNothingOffTheBoardOrOnACross) {
    struct Case {
        const char* what;
        int x, y;
        int column, row;  // -1: nothing turns
    };
    // Tiles are 81 pixels wide and high: column 0 covers x 188 to 268, and 188 + 8 * 81 = 836 is
    // the first x past the board. The cross at (2, 1) is on the board but takes no turn.
    const Case cases[] = {
        {"a tile's centre", 228 + 81 * 3, 140 + 81 * 4, 3, 4},
        {"the board's top-left corner", 188, 100, 0, 0},
        {"the last pixel of tile (0, 0)", 268, 180, 0, 0},
        {"the first of tile (1, 0)", 269, 180, 1, 0},
        {"the board's bottom-right corner", 835, 666, 7, 6},
        {"right of the board", 836, 300, -1, -1},
        {"below the board", 300, 667, -1, -1},
        {"just left of the board", 187, 300, -1, -1},
        {"left of the board within a tile's width", 120, 300, -1, -1},
        {"above the board within a tile's height", 300, 30, -1, -1},
        {"far off", -4000, -4000, -1, -1},
        {"a cross", 228 + 81 * 2, 140 + 81, -1, -1},
    };
    for (const Case& c : cases) {
        auto water = Open(DrawsFor(kClosedAway));
        // A copy, since GetBoard() gives access to the live board and the click below changes it.
        const auto before = water->GetBoard();
        EXPECT_TRUE(water->OnMouseDown(c.x, c.y)) << c.what;
        const auto& after = water->GetBoard();
        for (int column = 0; column < 8; ++column) {
            for (int row = 0; row < 7; ++row) {
                const auto at = static_cast<std::size_t>(MinigameWater::At(column, row));
                const bool turned = column == c.column && row == c.row;
                // The rotation steps on at the click itself, wrapping from 3 to 0, while turn
                // drops to 0 and climbs back to 100, the value of a tile at rest, as ticks pass.
                EXPECT_EQ(after[at].rotation, turned ? (before[at].rotation + 1) % 4 : before[at].rotation)
                    << c.what << " at " << column << ", " << row;
                EXPECT_EQ(after[at].turn, turned ? 0 : 100) << c.what;
            }
        }
        EXPECT_EQ(Played(), c.column >= 0 ? std::vector<std::string>{"sfxMgWater"} : std::vector<std::string>{})
            << c.what;
    }
    EXPECT_EQ(MinigameWater::TileAt(120, 300), -1);
}

TEST_F(MinigameWaterTest, ATurnTakesFourTicksAndFourTurnsGoRound) {
    auto water = Open(DrawsFor(kClosedAway));
    const auto [x, y] = Centre(5, 0);
    // No ticks pass between the clicks, so a tile can be turned again before its last turn has
    // played out; the rotation goes 0, 1, 2, 3, 0.
    for (int i = 0; i < 4; ++i) water->OnMouseDown(x, y);
    EXPECT_EQ(Rotation(*water, 5, 0), 0);
    const auto& tile = water->GetBoard()[static_cast<std::size_t>(MinigameWater::At(5, 0))];
    // Each tick adds 25 to turn, so 3 ticks give 75, the fourth 100, and further ticks leave it
    // there.
    Ticks(*water, 3);
    EXPECT_EQ(tile.turn, 75);
    Ticks(*water, 1);
    EXPECT_EQ(tile.turn, 100);
    Ticks(*water, 5);
    EXPECT_EQ(tile.turn, 100);
}

// Water that runs without a leak but never reaches the outlet has not found its way: the outlet stays dry and the
// board stays open to turns.
TEST_F(MinigameWaterTest, ALeakFreeNetworkAwayFromTheOutletIsNotSolved) {
    auto water = Open(DrawsFor(kClosedAway));
    EXPECT_TRUE(Leaks(*water).empty());
    EXPECT_FALSE(water->GetView().outletFilled);
    EXPECT_FALSE(water->IsSolved());
    EXPECT_FALSE(water->IsDone());
    EXPECT_FALSE(water->GetImages().LookupImage("water1")->visible);
    const auto [x, y] = Centre(6, 0);
    water->OnMouseDown(x, y);
    EXPECT_EQ(Rotation(*water, 6, 0), 1);
}

TEST_F(MinigameWaterTest, TheLastTurnFillsTheOutletShowsTheStreamsAndStopsTheBoard) {
    // Tile (4, 6) stands one quarter turn short of its solved place, so a single click from 0 to 1
    // closes the network.
    auto water = Open(DrawsFor(Turned(kSolved, 4, 6, 0)));
    EXPECT_FALSE(water->IsSolved());
    const auto [x, y] = Centre(4, 6);
    Click(*water, x, y);
    EXPECT_TRUE(water->IsSolved());
    EXPECT_TRUE(water->IsDone());
    EXPECT_TRUE(water->GetView().outletFilled);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgDone", "sfxMgWater"}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(water->GetImages().LookupImage(("water" + std::to_string(i)).c_str())->visible) << i;
    Click(*water, x, y);
    EXPECT_EQ(Rotation(*water, 4, 6), 1);
    EXPECT_TRUE(Played().empty());

    // A board that opens solved is done at once.
    auto atOnce = Open(DrawsFor(kSolved));
    EXPECT_TRUE(atOnce->IsDone());
}

TEST_F(MinigameWaterTest, TheSolverLeadsTheWaterToTheOutletFromAnyStart) {
    for (const unsigned seed : {1u, 7u, 2024u}) {
        std::srand(seed);
        auto water = Open({});
        auto solver = Brassmoor::MakeSolver("MinigameWater");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(*water, *solver, [&] { water->Update(); }), 0) << seed;
        EXPECT_TRUE(water->IsSolved()) << seed;
    }
    auto water = Open(DrawsFor(kClosedAway));
    auto solver = Brassmoor::MakeSolver("MinigameWater");
    EXPECT_GT(RunSolver(*water, *solver, [&] { water->Update(); }), 0);
    EXPECT_TRUE(water->IsSolved());
    EXPECT_TRUE(Leaks(*water).empty());

    Brassmoor::MinigameArgs args;
    // The folder was written by Open() above. The cast proves that the name leads to this class
    // and not to another game.
    auto fromList = Brassmoor::FindMinigameClass("MinigameWater")("levels/21water", args);
    EXPECT_NE(dynamic_cast<MinigameWater*>(fromList.get()), nullptr);
}

TEST_F(MinigameWaterTest, ASetWithoutItsStreamsClosesUnsolved) {
    // The draws describe a solved board, so the false results below come from the missing picture
    // and not from the tiles.
    auto water = Open(DrawsFor(kSolved), "water3", "levels/21waternostream");
    EXPECT_TRUE(water->closeRequested);
    EXPECT_TRUE(water->HasFailed());
    EXPECT_NE(LogText().find("\"water1\" to \"water4\" are missing"), std::string::npos);
    const auto [x, y] = Centre(4, 6);
    Click(*water, x, y);
    Ticks(*water, 5);
    EXPECT_FALSE(water->IsSolved());
    EXPECT_FALSE(water->IsDone());
    EXPECT_EQ(Brassmoor::MakeSolver("MinigameWater")->Next(*water).kind, Brassmoor::SolverStep::kStuck);
}

}  // namespace
}  // namespace game_test
