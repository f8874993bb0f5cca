/*
 * Plays two boards on which a picture is cut into square tiles, mixed, and put right by swapping
 * neighbours. Constructing a board checks its pictures, the first Update() cuts and mixes the
 * tiles, and only then do clicks count; two clicks on adjacent tiles swap them, and the puzzle is
 * done once the tiles have stopped gliding with each at home. The mix comes from a function handed
 * to the constructor, so tests can fix it draw by draw. Boards are compared as a list of the part
 * each cell shows, indexed by column times rows plus row.
 */
#include "game/minigames/minigamephotosqrt.h"

#include <gtest/gtest.h>

#include <array>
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

using Brassmoor::MinigamePhotoSqrt;
using Brassmoor::MinigamePhotoSqrt2;

// The mixing draws for the given swaps (column, row, direction draws each), then swaps of (1, 1) with its left
// neighbour for the rest of the 200 steps; give an even number of swaps and the rest cancel out.
std::function<int()> Mix(const std::vector<std::array<int, 3>>& swaps) {
    std::vector<int> values;
    for (const auto& swap : swaps) values.insert(values.end(), swap.begin(), swap.end());
    return Draws(std::move(values));
}

// Swaps (1, 1) with (2, 1) and (3, 1) with (4, 1).
const std::vector<std::array<int, 3>> kTwoPairs = {{0, 0, 1}, {2, 0, 1}};

// Tiles are textures cut from the picture, which takes the texture storage of a real device: the boards are played
// on the GL screen. Sounds are heard through the log (the effect table is empty).
using SqrtTest = PuzzleGlTest;

// "pic" 540 x 360 with its top-left corner at (200, 150): the board of 6 x 4 tiles of 90 spans x 200-739 and
// y 150-509.
class MinigamePhotoSqrtTest : public SqrtTest {
protected:
    static constexpr const char* kDir = "levels/24photo";
    static constexpr int kLeft = 200, kTop = 150, kCell = 90;

    // The default width of 540 is exactly six tiles of 90; a narrower one makes a picture the
    // board must refuse. The folder is rewritten on every call, and the sounds of opening are
    // dropped.
    std::unique_ptr<MinigamePhotoSqrt> Open(const std::function<int()>& random, int width = 540) {
        Folder(kDir, {{"pic", kLeft, kTop, width, 360, false}});
        auto board = std::make_unique<MinigamePhotoSqrt>(kDir, random);
        Played();
        return board;
    }
    // Cell (column, row) of the board showing the parts given as (column, row) pairs; the rest home.
    static std::vector<int> Shows(const std::vector<std::array<int, 4>>& moved, int rows = 4, int columns = 6) {
        std::vector<int> shows(static_cast<std::size_t>(rows * columns));
        for (int i = 0; i < rows * columns; ++i) shows[i] = i;
        // Each entry reads cell column, cell row, part column, part row. {1, 1, 2, 1} makes cell 1
        // * 4 + 1 = 5 show part 2 * 4 + 1 = 9.
        for (const auto& m : moved) shows[m[0] * rows + m[1]] = m[2] * rows + m[3];
        return shows;
    }
    // A swap needs two entries, one for each cell: cells 5 and 9 trade parts, and so do 13 and 17.
    static std::vector<int> TwoPairsShown() { return Shows({{1, 1, 2, 1}, {2, 1, 1, 1}, {3, 1, 4, 1}, {4, 1, 3, 1}}); }
    static void ClickCell(MinigamePhotoSqrt& board, int column, int row) {
        // Aims at the middle of the cell: (1, 1) is clicked at (335, 285).
        Click(board, kLeft + kCell * column + kCell / 2, kTop + kCell * row + kCell / 2);
    }
    static std::pair<int, int> Selected(const MinigamePhotoSqrt& board) {
        return {board.GetView().selectedColumn, board.GetView().selectedRow};
    }
};

// Until the first tick the tiles are not cut: nothing is solved (a close then must not report the puzzle solved)
// and clicks and moves find no tile.
TEST_F(MinigamePhotoSqrtTest, BeforeTheFirstTickNothingIsCutNorSolved) {
    auto board = Open(Mix(kTwoPairs));
    EXPECT_FALSE(board->GetView().ready);
    EXPECT_FALSE(board->IsSolved());
    board->OnMouseMove(kLeft + 10, kTop + 10);
    board->OnMouseDown(kLeft + 10, kTop + 10);
    board->OnMouseUp(kLeft + 10, kTop + 10);
    EXPECT_EQ(Selected(*board), std::make_pair(MinigamePhotoSqrt::kNone, MinigamePhotoSqrt::kNone));
    EXPECT_TRUE(board->smallFrame);
    EXPECT_TRUE(board->showInventory);
    // The first tick both cuts and mixes, so the board goes straight from not ready to showing the
    // two swapped pairs.
    board->Update();
    EXPECT_TRUE(board->GetView().ready);
    EXPECT_EQ(board->GetView().shows, TwoPairsShown());
    EXPECT_FALSE(board->IsSolved());
    EXPECT_FALSE(board->IsDone());
}

TEST_F(MinigamePhotoSqrtTest, MixingSwapsOnlyInnerTilesAndAMixThatCancelsOutIsDoneAtOnce) {
    // With no draw function given, the board mixes by itself; the fixed seed makes the std::rand
    // sequence repeat on every run.
    std::srand(24);
    auto mixed = Open({});
    mixed->Update();
    const std::vector<int> shows = mixed->GetView().shows;
    // These are cells (0, 0), (0, 3), (5, 0) and (5, 3). A corner touches only border cells, so a
    // swap that starts from an inner tile cannot reach it.
    for (const int corner : {0, 3, 20, 23}) EXPECT_EQ(shows[corner], corner) << "corners stay home";

    // All 200 steps swap the same two tiles, and an even number of swaps puts them back, so the
    // board is already solved after its first tick.
    auto cancelled = Open(Mix({}));
    EXPECT_FALSE(cancelled->IsDone());
    cancelled->Update();
    EXPECT_TRUE(cancelled->IsSolved());
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgDone"});
    EXPECT_TRUE(cancelled->GetImages().FindImage("pic")->visible) << "the whole picture fades in";
}

TEST_F(MinigamePhotoSqrtTest, AClickSelectsATileASecondClickLetsItGoAndAClickOnANeighbourSwapsThem) {
    const auto none = std::make_pair(MinigamePhotoSqrt::kNone, MinigamePhotoSqrt::kNone);
    struct Case {
        const char* what;
        int x, y;
        std::pair<int, int> selected;
        bool swaps;
    };
    // The cases run in order on one board, and each starts from the selection the one before it
    // left. Offsets divided by 90 give the tile: 269 is column 2 and 179 is row 1, while 540 and
    // 360 are one pixel past the last column and row. The offset -1 must be refused too, although
    // plain integer division would turn it into column 0.
    const Case cases[] = {
        {"tile (1, 1)", kLeft + 100, kTop + 100, {1, 1}, false},
        {"the same tile again lets it go", kLeft + 170, kTop + 170, none, false},
        {"its right neighbour now selects, not swaps", kLeft + 180, kTop + 100, {2, 1}, false},
        {"that one let go too", kLeft + 269, kTop + 179, none, false},
        {"a diagonal tile takes the selection", kLeft + 200, kTop + 200, {2, 2}, false},
        {"outside the board leaves it", kLeft - 1, kTop + 200, {2, 2}, false},
        {"below the board leaves it", kLeft + 200, kTop + 360, {2, 2}, false},
        {"right of the board leaves it", kLeft + 540, kTop + 10, {2, 2}, false},
        {"a distant tile takes it", kLeft + 539, kTop + 359, {5, 3}, false},
        {"the top-left pixel is tile (0, 0)", kLeft, kTop, {0, 0}, false},
        {"tile (1, 1)", kLeft + 90, kTop + 90, {1, 1}, false},
        {"its right neighbour swaps", kLeft + 180, kTop + 179, none, true},
    };
    auto board = Open(Mix(kTwoPairs));
    board->Update();
    for (const Case& c : cases) {
        Click(*board, c.x, c.y);
        EXPECT_EQ(Selected(*board), c.selected) << c.what;
        EXPECT_EQ(Played(), c.swaps ? std::vector<std::string>{"sfxMgPhotoSqrt"} : std::vector<std::string>{})
            << c.what;
    }
    // The swap brought the first pair home, so only the second pair of the mix is still crossed.
    EXPECT_EQ(board->GetView().shows, Shows({{3, 1, 4, 1}, {4, 1, 3, 1}}));
    EXPECT_TRUE(board->GetView().gliding);
}

TEST_F(MinigamePhotoSqrtTest, SwappedTilesGlideHomeAndTheLastOneHomeFinishesThePuzzle) {
    auto board = Open(Mix(kTwoPairs));
    board->Update();
    // A swap clears the selection, so the third click starts a new pair and does not act on a tile
    // of the first.
    ClickCell(*board, 4, 1);
    ClickCell(*board, 3, 1);
    ClickCell(*board, 1, 1);
    ClickCell(*board, 2, 1);
    // The list of shown parts changes at the click itself, while the tiles are still on their way;
    // that is why the board can look right here and not yet be solved.
    EXPECT_EQ(board->GetView().shows, Shows({}));
    EXPECT_FALSE(board->IsSolved()) << "still gliding";
    Ticks(*board, 12);
    EXPECT_TRUE(board->GetView().gliding) << "90 pixels take a while at 0.8 a tick";
    EXPECT_FALSE(board->IsDone());
    // The glide lasts longer than 12 ticks but no more than 24, so the two halves catch it once
    // moving and once at rest.
    Ticks(*board, 12);
    EXPECT_FALSE(board->GetView().gliding);
    EXPECT_TRUE(board->IsSolved());
    EXPECT_TRUE(board->IsDone());
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgPhotoSqrt", "sfxMgPhotoSqrt", "sfxMgDone"}));

    ClickCell(*board, 1, 1);
    ClickCell(*board, 2, 1);
    EXPECT_EQ(board->GetView().shows, Shows({})) << "a solved board takes no more clicks";
    EXPECT_EQ(Selected(*board), std::make_pair(MinigamePhotoSqrt::kNone, MinigamePhotoSqrt::kNone));
    EXPECT_TRUE(Played().empty());
}

TEST_F(MinigamePhotoSqrtTest, TheSolverRestoresThePictureFromMixesAndFromALeftSelection) {
    const auto solve = [&](MinigamePhotoSqrt& board) {
        auto solver = Brassmoor::MakeSolver("MinigamePhotoSqrt");
        // Inside a lambda a failed ASSERT leaves only the lambda, not the test, so the code after
        // the call still runs.
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(
                      board, *solver, [&] { board.Update(); }, 6000),
                  0);
        EXPECT_TRUE(board.IsDone());
        EXPECT_EQ(board.GetView().shows, Shows({}));
    };
    for (const unsigned seed : {1u, 99u, 2026u}) {
        std::srand(seed);
        // The board gets no tick before the solver starts, so the solver also has to cope with
        // tiles that are not cut yet.
        auto board = Open({});
        solve(*board);
    }
    // A selection beside the tile the solver starts with must not be swapped with it by its first click.
    auto board = Open(Mix(kTwoPairs));
    board->Update();
    // Tile (0, 1) is at home but adjoins (1, 1), which is not, so a plain first click on (1, 1)
    // would swap the two.
    ClickCell(*board, 0, 1);
    solve(*board);

    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigamePhotoSqrt")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigamePhotoSqrt*>(fromList.get()), nullptr);
}

TEST_F(MinigamePhotoSqrtTest, AMissingOrSmallPictureClosesTheBoardUnsolved) {
    Folder("levels/24empty", {{"back", 0, 0, 20, 20, true}});
    // Built without Open(), which always puts a "pic" into its folder.
    MinigamePhotoSqrt missing("levels/24empty", Mix({}));
    // The picture is 40 pixels short of the 540 that six tiles need. The cancelling mix would
    // finish a good board at its first tick, so staying unsolved below is due to the failure.
    auto small = Open(Mix({}), 500);
    for (MinigamePhotoSqrt* board : {&missing, small.get()}) {
        EXPECT_TRUE(board->closeRequested);
        EXPECT_TRUE(board->HasFailed());
        Ticks(*board, 3);
        ClickCell(*board, 1, 1);
        EXPECT_FALSE(board->IsSolved());
        EXPECT_FALSE(board->IsDone());
    }
    EXPECT_NE(LogText().find("the board's pictures are missing"), std::string::npos);
    EXPECT_NE(LogText().find("\"pic\" is smaller than 6 x 4 tiles of 90 pixels"), std::string::npos);
}

// The second board: 6 x 5 tiles of 60 in the big frame, with "picfinal" and the animation "lamp" at the end.
class MinigamePhotoSqrt2Test : public SqrtTest {
protected:
    static constexpr const char* kDir = "levels/32photo";

    void Pictures(const std::string& leaveOut = "") {
        // The picture is exactly 6 x 60 wide and 5 x 60 high, and "picfinal" covers the same area.
        std::vector<Pic> pics = {{"pic", 100, 100, 360, 300, false},
                                 {"screen", 90, 90, 380, 320, true},
                                 {"hover", 0, 0, 60, 60, false},
                                 {"picfinal", 100, 100, 360, 300, false}};
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
    }
};

TEST_F(MinigamePhotoSqrt2Test, TheSecondBoardIsSixByFiveInTheBigFrameAndEndsWithItsFinalPictureAndLamp) {
    Pictures();
    // Swaps (1, 1) with (1, 2) and (2, 3) with (3, 3): mixing reaches row 3 here.
    MinigamePhotoSqrt2 board(kDir, Mix({{0, 0, 3}, {1, 2, 1}}));
    EXPECT_FALSE(board.smallFrame);
    EXPECT_FALSE(board.showInventory);
    EXPECT_FALSE(board.closeRequested);
    board.Update();
    const MinigamePhotoSqrt::View view = board.GetView();
    // Checks both counts in one number: 6 * 10 + 5.
    EXPECT_EQ(view.columns * 10 + view.rows, 65);
    EXPECT_EQ(view.cell, 60);
    std::vector<int> expected(30);
    for (int i = 0; i < 30; ++i) expected[i] = i;
    // With five rows the index is column * 5 + row, so cells 6 and 7 trade parts here, and 13 and
    // 18 in the next line.
    std::swap(expected[1 * 5 + 1], expected[1 * 5 + 2]);
    std::swap(expected[2 * 5 + 3], expected[3 * 5 + 3]);
    EXPECT_EQ(view.shows, expected);

    auto solver = Brassmoor::MakeSolver("MinigamePhotoSqrt2");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(RunSolver(board, *solver, [&] { board.Update(); }), 0);
    EXPECT_TRUE(board.IsDone());
    // At the end the final picture takes over from the one the tiles were cut from, which must be
    // hidden.
    EXPECT_TRUE(board.GetImages().FindImage("picfinal")->visible);
    EXPECT_FALSE(board.GetImages().FindImage("pic")->visible);
    ASSERT_NE(board.GetImages().FindAnimation("lamp"), nullptr);
    EXPECT_TRUE(board.GetImages().FindAnimation("lamp")->playing);
}

TEST_F(MinigamePhotoSqrt2Test, EachMissingPictureClosesTheSecondBoard) {
    for (const char* missing : {"pic", "screen", "hover", "picfinal"}) {
        Pictures(missing);
        // With every picture present this mix would be solved at the first tick, so the Update()
        // below shows that a failed board never reaches that point.
        MinigamePhotoSqrt2 board(kDir, Mix({}));
        EXPECT_TRUE(board.HasFailed()) << missing;
        board.Update();
        EXPECT_FALSE(board.IsSolved()) << missing;
    }
}

}  // namespace
}  // namespace game_test
