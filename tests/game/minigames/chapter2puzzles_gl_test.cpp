#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/minigames/minigamebox.h"
#include "game/minigames/minigamecircle.h"
#include "game/minigames/minigamepair.h"
#include "game/minigames/minigamephotoext.h"
#include "game/minigames/minigamephotosqrt.h"
#include "game/minigames/minigamewater.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameCircle;
using Brassmoor::MinigamePhotoSqrt;
using Brassmoor::MinigameWater;
using Chapter2PuzzleTest = PuzzleSampleTest;

// The key point of a picture as an offset from its centre, so that it can be found where the puzzle draws it.
struct KeyOffset {
    int dx = 0, dy = 0;
};
KeyOffset OffsetOf(const PictureRecord& p) { return {p.keyX - (p.x + p.w / 2), p.keyY - (p.y + p.h / 2)}; }

// "23circle": every ball shows its colour's picture at its place (once the opening ease has run out), a gliding
// ball is drawn on its way, and after the solver the rings read green, blue, red from the outside.
TEST_F(Chapter2PuzzleTest, TheBallRingsDrawEveryBallInItsColourAtItsPlace) {
    auto puzzle = Open("MinigameCircle", "23circle");
    ASSERT_NE(puzzle, nullptr);
    auto& circle = dynamic_cast<MinigameCircle&>(*puzzle);
    EXPECT_FALSE(circle.closeRequested);
    const std::string balls[3] = {"levels/23circle/green", "levels/23circle/blue", "levels/23circle/red"};
    const KeyOffset key = OffsetOf(Record(balls[0]));
    const auto showsBalls = [&](const std::vector<std::uint32_t>& frame) {
        const MinigameCircle::View view = circle.GetView();
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 8; ++s) {
                const int value = view.rings[r][s];
                if (value < 0 || value > 2) continue;
                const int x = static_cast<int>(std::lround(view.places[r][s].x)) + key.dx;
                const int y = static_cast<int>(std::lround(view.places[r][s].y)) + key.dy;
                EXPECT_TRUE(Shows(frame, x, y, balls[value])) << "ring " << r << " spoke " << s;
            }
    };
    Tick(circle, 12);
    std::vector<std::uint32_t> frame = Draw(circle);
    Keep(frame, "23circle_start");
    showsBalls(frame);

    const MinigameCircle::View start = circle.GetView();
    const int x = static_cast<int>(start.places[2][0].x), y = static_cast<int>(start.places[2][0].y);
    circle.OnMouseDown(x, y);  // the inner ball of spoke 0 drops into the hub
    circle.OnMouseUp(x, y);
    Tick(circle, 2);
    frame = Draw(circle);
    Keep(frame, "23circle_gliding");
    EXPECT_FALSE(Shows(frame, x + key.dx, y + key.dy, balls[0])) << "the ball has left its place";
    Tick(circle, 2);
    frame = Draw(circle);
    EXPECT_TRUE(
        Shows(frame, static_cast<int>(start.centre.x) + key.dx, static_cast<int>(start.centre.y) + key.dy, balls[0]))
        << "arrived in the hub";

    auto solver = Brassmoor::MakeSolver("MinigameCircle");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(
                  circle, *solver, [&] { Tick(circle); }, 6000),
              0);
    EXPECT_TRUE(circle.IsDone());
    Tick(circle, 12);
    frame = Draw(circle);
    Keep(frame, "23circle_solved");
    showsBalls(frame);
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// "23circle": the one empty place shows the dark hole, in the hub at the start and on the ring a ball has left, and
// no hole shows where a ball lies.
TEST_F(Chapter2PuzzleTest, TheEmptyPlaceOfTheRingsShowsTheHoleWhereverItIs) {
    auto puzzle = Open("MinigameCircle", "23circle");
    ASSERT_NE(puzzle, nullptr);
    auto& circle = dynamic_cast<MinigameCircle&>(*puzzle);
    const KeyOffset hole = OffsetOf(Record("levels/23circle/hole"));
    const auto showsHole = [&](const std::vector<std::uint32_t>& frame, const TS50::TVec2& at) {
        return Shows(frame, static_cast<int>(std::lround(at.x)) + hole.dx,
                     static_cast<int>(std::lround(at.y)) + hole.dy, "levels/23circle/hole");
    };
    Tick(circle, 12);
    const MinigameCircle::View start = circle.GetView();
    std::vector<std::uint32_t> frame = Draw(circle);
    EXPECT_TRUE(showsHole(frame, start.centre)) << "the hub is empty at the start";
    EXPECT_FALSE(showsHole(frame, start.places[2][0])) << "a ball lies there";

    const int x = static_cast<int>(start.places[2][0].x), y = static_cast<int>(start.places[2][0].y);
    circle.OnMouseDown(x, y);  // the inner ball of spoke 0 drops into the hub
    circle.OnMouseUp(x, y);
    Tick(circle, 12);
    frame = Draw(circle);
    Keep(frame, "23circle_hole_moved");
    EXPECT_TRUE(showsHole(frame, start.places[2][0])) << "the ball left its place empty";
    EXPECT_FALSE(showsHole(frame, start.centre)) << "the ball fills the hub";
}

// "24photo": each tile shows the part of the photo that its view says, read against the whole photo once it is
// shown; a selected tile is framed until clicked again; a swap glides; the solver brings every part home.
TEST_F(Chapter2PuzzleTest, TheSlidingPictureTilesShowTheirPartsOfThePhotoAndASelectedTileIsFramed) {
    std::srand(24);
    auto puzzle = Open("MinigamePhotoSqrt", "24photo");
    ASSERT_NE(puzzle, nullptr);
    auto& board = dynamic_cast<MinigamePhotoSqrt&>(*puzzle);
    EXPECT_FALSE(board.closeRequested);
    Tick(board);
    const MinigamePhotoSqrt::View start = board.GetView();
    ASSERT_TRUE(start.ready);
    const std::vector<std::uint32_t> mixed = Draw(board);
    Keep(mixed, "24photo_start");

    const int c = start.cell;
    // A selected tile is framed in yellow on all four sides; a second click on it lets it go, and the frame with it.
    const int sx = start.left + 2 * c, sy = start.top + 2 * c;
    const int edges[][2] = {
        {sx + 2, sy + c / 2}, {sx + c - 3, sy + c / 2}, {sx + c / 2, sy + 2}, {sx + c / 2, sy + c - 3}};
    board.OnMouseDown(sx + c / 2, sy + c / 2);
    const std::vector<std::uint32_t> selected = Draw(board);
    Keep(selected, "24photo_selected");
    for (const auto& e : edges) EXPECT_TRUE(TS50::testing::RgbNear(At(selected, e[0], e[1]), 0xFFFFD919u, 8));
    board.OnMouseDown(sx + c / 2, sy + c / 2);
    EXPECT_EQ(board.GetView().selectedColumn, MinigamePhotoSqrt::kNone);
    const std::vector<std::uint32_t> letGo = Draw(board);
    for (const auto& e : edges) EXPECT_TRUE(TS50::testing::RgbNear(At(letGo, e[0], e[1]), At(mixed, e[0], e[1]), 6));

    board.OnMouseDown(start.left + c + c / 2, start.top + c + c / 2);
    board.OnMouseDown(start.left + 2 * c + c / 2, start.top + c + c / 2);
    Tick(board, 3);
    Keep(Draw(board), "24photo_gliding");

    auto solver = Brassmoor::MakeSolver("MinigamePhotoSqrt");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(
                  board, *solver, [&] { Tick(board); }, 6000),
              0);
    EXPECT_TRUE(board.IsDone());
    Tick(board, 60);  // the whole photo fades in
    const std::vector<std::uint32_t> whole = Draw(board);
    Keep(whole, "24photo_solved");

    // Points off the photo's 30-pixel grid lines, inside each tile.
    const int probes[][2] = {{52, 52}, {17, 73}, {73, 17}};
    for (int cell = 0; cell < start.columns * start.rows; ++cell) {
        const int part = start.shows[cell];
        for (const auto& p : probes) {
            const int x = start.left + c * (cell / start.rows) + p[0], y = start.top + c * (cell % start.rows) + p[1];
            const int hx = start.left + c * (part / start.rows) + p[0], hy = start.top + c * (part % start.rows) + p[1];
            EXPECT_TRUE(TS50::testing::RgbNear(At(mixed, x, y), At(whole, hx, hy), 6))
                << "cell " << cell << " shows part " << part << " at " << p[0] << ", " << p[1];
        }
    }
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// "24photo": the tile under the pointer keeps its colours, which the player matches, and shows a thin light frame at
// its edge instead.
TEST_F(Chapter2PuzzleTest, TheTileUnderThePointerIsFramedAndKeepsItsColours) {
    std::srand(24);
    auto puzzle = Open("MinigamePhotoSqrt", "24photo");
    ASSERT_NE(puzzle, nullptr);
    auto& board = dynamic_cast<MinigamePhotoSqrt&>(*puzzle);
    Tick(board);
    const MinigamePhotoSqrt::View start = board.GetView();
    ASSERT_TRUE(start.ready);
    board.OnMouseMove(1000, 760);  // off the board: no tile is under the pointer
    const std::vector<std::uint32_t> plain = Draw(board);
    const int c = start.cell, tx = start.left + 2 * c, ty = start.top + c;
    board.OnMouseMove(tx + c / 2, ty + c / 2);
    const std::vector<std::uint32_t> hovered = Draw(board);
    Keep(hovered, "24photo_hovered");
    const int inside[][2] = {{c / 2, c / 2}, {17, 73}, {73, 17}, {10, c / 2}};
    for (const auto& p : inside)
        EXPECT_TRUE(TS50::testing::RgbNear(At(hovered, tx + p[0], ty + p[1]), At(plain, tx + p[0], ty + p[1]), 2))
            << "inside at " << p[0] << ", " << p[1];
    const int edges[][2] = {{tx, ty + c / 2}, {tx + c - 1, ty + c / 2}, {tx + c / 2, ty}, {tx + c / 2, ty + c - 1}};
    for (const auto& e : edges) EXPECT_TRUE(TS50::testing::RgbNear(At(hovered, e[0], e[1]), 0xFFFFFFFFu, 8));
}

// "21water": the signs stand where the puzzle's rule puts them: an IN sign left of each row the water enters by, an
// OUT sign right of each row where water leaves the board without a leak, and the tank sign over the outlet's
// column, above the board; the rule's card lies under the board. All of them are drawn when the board opens.
TEST_F(Chapter2PuzzleTest, ThePipeSignsStandWhereTheWaterEntersLeavesAndFills) {
    auto puzzle = Open("MinigameWater", "21water");
    ASSERT_NE(puzzle, nullptr);
    auto& water = dynamic_cast<MinigameWater&>(*puzzle);
    const MinigameWater::View view = water.GetView();
    const float half = view.cell / 2.0f;
    const float boardLeft = view.origin.x - half, boardTop = view.origin.y - half;
    const float boardRight = boardLeft + view.cell * MinigameWater::kColumns;
    const float boardBottom = boardTop + view.cell * MinigameWater::kRows;
    const auto rowOf = [&](const PictureRecord& p) {
        return static_cast<int>(std::floor((static_cast<float>(p.y) + p.h / 2.0f - boardTop) / view.cell));
    };
    Tick(water, 12);
    const std::vector<std::uint32_t> frame = Draw(water);
    Keep(frame, "21water_signs");
    const auto drawn = [&](const std::string& name) {
        const PictureRecord& p = Record(name);
        return Shows(frame, p.keyX, p.keyY, name);
    };
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const std::string in = "levels/21water/in" + std::to_string(i), out = "levels/21water/out" + std::to_string(i);
        // The rows 2 to 5, top first, are where the water enters and may leave.
        EXPECT_EQ(rowOf(Record(in)), 1 + i);
        EXPECT_LE(Record(in).x + Record(in).w, boardLeft);
        EXPECT_EQ(rowOf(Record(out)), 1 + i);
        EXPECT_GE(Record(out).x, boardRight);
        EXPECT_TRUE(drawn(in));
        EXPECT_TRUE(drawn(out));
    }
    const PictureRecord& tank = Record("levels/21water/tank");
    EXPECT_EQ(static_cast<int>((tank.x + tank.w / 2.0f - boardLeft) / view.cell), MinigameWater::kOutletColumn);
    EXPECT_LE(tank.y + tank.h, boardTop);
    EXPECT_EQ(MinigameWater::kOutletRow, 0);
    EXPECT_TRUE(drawn("levels/21water/tank"));
    EXPECT_GE(Record("levels/21water/rule").y, boardBottom);
    EXPECT_TRUE(drawn("levels/21water/rule"));
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// "32photo": the board lies under its screen, the hover picture marks the tile under the pointer, and the end shows
// "picfinal" with the lamp playing.
TEST_F(Chapter2PuzzleTest, TheSecondSlidingPictureEndsWithItsFinalPictureAndLamp) {
    std::srand(32);
    auto puzzle = Open("MinigamePhotoSqrt2", "32photo");
    ASSERT_NE(puzzle, nullptr);
    auto& board = dynamic_cast<MinigamePhotoSqrt&>(*puzzle);
    EXPECT_FALSE(board.closeRequested);
    Tick(board);
    const MinigamePhotoSqrt::View start = board.GetView();
    const PictureRecord& screen = Record("levels/32photo/screen");
    const PictureRecord& hover = Record("levels/32photo/hover");
    board.OnMouseMove(start.left + 3 * start.cell + 5, start.top + 2 * start.cell + 5);
    std::vector<std::uint32_t> frame = Draw(board);
    Keep(frame, "32photo_start");
    EXPECT_TRUE(Shows(frame, screen.keyX, screen.keyY, screen.name)) << "the screen over the board";
    const int hx = start.left + 3 * start.cell + start.cell / 2 + OffsetOf(hover).dx;
    const int hy = start.top + 2 * start.cell + start.cell / 2 + OffsetOf(hover).dy;
    EXPECT_TRUE(Shows(frame, hx, hy, hover.name)) << "the hovered tile is marked";

    auto solver = Brassmoor::MakeSolver("MinigamePhotoSqrt2");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(
                  board, *solver, [&] { Tick(board); }, 6000),
              0);
    Tick(board, 60);
    frame = Draw(board);
    Keep(frame, "32photo_solved");
    const PictureRecord& final = Record("levels/32photo/picfinal");
    EXPECT_TRUE(Shows(frame, final.keyX, final.keyY, final.name));
    ASSERT_NE(board.GetImages().FindAnimation("lamp"), nullptr);
    EXPECT_FALSE(board.GetImages().FindAnimation("lamp")->layers.empty());
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// "22pair": the cards lie at their places, a selected card shows its highlight, two cards that are no pair are
// answered for a while, and after the solver the taken cards are gone, the three clue cards are lit for good and a
// card says what they are.
TEST_F(Chapter2PuzzleTest, TheCardPairsLightTheSelectionAndEndOnTheClue) {
    auto puzzle = Open("MinigamePair", "22pair");
    ASSERT_NE(puzzle, nullptr);
    auto& pairs = dynamic_cast<Brassmoor::MinigamePair&>(*puzzle);
    EXPECT_FALSE(pairs.closeRequested);
    EXPECT_EQ(pairs.GetView().count, 11);
    Tick(pairs, 30);
    std::vector<std::uint32_t> frame = Draw(pairs);
    Keep(frame, "22pair_start");
    for (const char* card : {"n1a", "n2b", "n6a"}) {
        const PictureRecord& p = Record(std::string("levels/22pair/") + card);
        EXPECT_TRUE(Shows(frame, p.keyX, p.keyY, p.name));
    }
    const PictureRecord& n2a = Record("levels/22pair/n2a");
    pairs.OnMouseDown(n2a.x + n2a.w / 2, n2a.y + n2a.h / 2);
    frame = Draw(pairs);
    Keep(frame, "22pair_selected");
    const PictureRecord& lit = Record("levels/22pair/sn2a");
    EXPECT_TRUE(Shows(frame, lit.keyX, lit.keyY, lit.name));
    const PictureRecord& wrong = Record("levels/22pair/wrongpair");
    EXPECT_FALSE(Shows(frame, wrong.keyX, wrong.keyY, wrong.name));
    const PictureRecord& n4a = Record("levels/22pair/n4a");
    pairs.OnMouseDown(n4a.x + n4a.w / 2, n4a.y + n4a.h / 2);
    Tick(pairs);
    frame = Draw(pairs);
    Keep(frame, "22pair_no_pair");
    EXPECT_TRUE(Shows(frame, wrong.keyX, wrong.keyY, wrong.name)) << "two cards of different signs";
    Tick(pairs, 80);
    EXPECT_FALSE(Shows(Draw(pairs), wrong.keyX, wrong.keyY, wrong.name)) << "put away after a while";

    auto solver = Brassmoor::MakeSolver("MinigamePair");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(pairs, *solver, [&] { Tick(pairs); }), 0);
    Tick(pairs, 60);
    frame = Draw(pairs);
    Keep(frame, "22pair_clue");
    for (const char* clue : {"sn1a", "sn3a", "sn7a"}) {
        const PictureRecord& p = Record(std::string("levels/22pair/") + clue);
        EXPECT_TRUE(Shows(frame, p.keyX, p.keyY, p.name)) << clue;
    }
    const PictureRecord& gone = Record("levels/22pair/n5b");
    EXPECT_FALSE(Shows(frame, gone.keyX, gone.keyY, gone.name)) << "a taken card";
    const PictureRecord& words = Record("levels/22pair/words");
    EXPECT_TRUE(Shows(frame, words.keyX, words.keyY, words.name)) << "the card that says what the clue is";
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// "41box": the units stand in a row on their vessels, ten on the first at the start, and move with a pour; the
// number left of each row says what it holds, a pour that moves nothing says so, and five and five is praised.
TEST_F(Chapter2PuzzleTest, ThePouringVesselsDrawTheirUnitsInRows) {
    auto puzzle = Open("MinigameBox", "41box");
    ASSERT_NE(puzzle, nullptr);
    auto& box = dynamic_cast<Brassmoor::MinigameBox&>(*puzzle);
    EXPECT_FALSE(box.closeRequested);
    const PictureRecord& unit = Record("levels/41box/c01");
    const KeyOffset key = OffsetOf(unit);
    const float vessels[3][2] = {{200, 465}, {750, 465}, {550, 635}};
    const auto showsUnits = [&](const std::vector<std::uint32_t>& frame) {
        const Brassmoor::MinigameBox::Amounts amount = box.GetView().amount;
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 10; ++i) {
                const int x = static_cast<int>(vessels[k][0] - (unit.w - 30.0f * i) / 2.0f) + key.dx;
                const int y = static_cast<int>(vessels[k][1] - unit.h / 2.0f) + key.dy;
                if (i < amount[k]) {
                    EXPECT_TRUE(Shows(frame, x, y, unit.name)) << "vessel " << k << " unit " << i;
                } else if (i < Brassmoor::MinigameBox::kCapacity[k]) {
                    EXPECT_FALSE(Shows(frame, x, y, unit.name)) << "vessel " << k << " unit " << i;
                }
            }
    };
    const auto showsNumbers = [&](const std::vector<std::uint32_t>& frame) {
        const Brassmoor::MinigameBox::Amounts amount = box.GetView().amount;
        for (int k = 0; k < 3; ++k) {
            const PictureRecord& number = Record("levels/41box/amount" + std::to_string(amount[k]));
            const KeyOffset at = OffsetOf(number);
            const int x = static_cast<int>(vessels[k][0] - 40.0f) + at.dx;
            const int y = static_cast<int>(vessels[k][1] - unit.h / 2.0f) + at.dy;
            EXPECT_TRUE(Shows(frame, x, y, number.name)) << "vessel " << k << " holds " << amount[k];
        }
    };
    const auto click = [&](const char* button) {
        const PictureRecord& b = Record(std::string("levels/41box/") + button);
        box.OnMouseMove(b.x + b.w / 2, b.y + b.h / 2);
        box.OnMouseDown(b.x + b.w / 2, b.y + b.h / 2);
        box.OnMouseUp(b.x + b.w / 2, b.y + b.h / 2);
        Tick(box);
    };
    const PictureRecord& noPour = Record("levels/41box/nopour");
    const PictureRecord& shared = Record("levels/41box/shared");
    const PictureRecord& goal = Record("levels/41box/goal");
    Tick(box, 30);
    std::vector<std::uint32_t> frame = Draw(box);
    Keep(frame, "41box_start");
    showsUnits(frame);
    showsNumbers(frame);
    EXPECT_TRUE(Shows(frame, goal.keyX, goal.keyY, goal.name));
    EXPECT_FALSE(Shows(frame, noPour.keyX, noPour.keyY, noPour.name));

    click("b32");
    frame = Draw(box);
    Keep(frame, "41box_nothing_poured");
    EXPECT_EQ(box.GetView().amount, (Brassmoor::MinigameBox::Amounts{10, 0, 0}));
    EXPECT_TRUE(Shows(frame, noPour.keyX, noPour.keyY, noPour.name)) << "an empty jug pours nothing";
    Tick(box, 80);
    EXPECT_FALSE(Shows(Draw(box), noPour.keyX, noPour.keyY, noPour.name)) << "put away after a while";

    click("b12");
    frame = Draw(box);
    Keep(frame, "41box_poured");
    EXPECT_EQ(box.GetView().amount, (Brassmoor::MinigameBox::Amounts{3, 7, 0}));
    showsUnits(frame);
    showsNumbers(frame);
    EXPECT_FALSE(Shows(frame, noPour.keyX, noPour.keyY, noPour.name));
    EXPECT_FALSE(Shows(frame, shared.keyX, shared.keyY, shared.name));

    auto solver = Brassmoor::MakeSolver("MinigameBox");
    ASSERT_NE(solver, nullptr);
    game_test::RunSolver(box, *solver, [&] { Tick(box); });
    frame = Draw(box);
    Keep(frame, "41box_five_and_five");
    EXPECT_EQ(box.GetView().amount, (Brassmoor::MinigameBox::Amounts{5, 5, 0}));
    showsUnits(frame);
    showsNumbers(frame);
    EXPECT_TRUE(Shows(frame, shared.keyX, shared.keyY, shared.name));
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// "22samo": the picture pieces of scene 22 open on their generated folder, the solver places them all, and each laid
// piece shows the colour it had loose.
TEST_F(Chapter2PuzzleTest, ThePicturePiecesOfScene22AreSolvedOnTheirFolderAndKeepTheirColourWhenLaid) {
    auto puzzle = Open("MinigamePhotoExt", "22samo");
    ASSERT_NE(puzzle, nullptr);
    EXPECT_FALSE(puzzle->closeRequested);
    const std::vector<std::uint32_t> start = Draw(*puzzle);
    Keep(start, "22samo_start");
    auto solver = Brassmoor::MakeSolver("MinigamePhotoExt", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(*puzzle, *solver, [&] { Tick(*puzzle); }), 0);
    EXPECT_TRUE(puzzle->IsDone());
    Tick(*puzzle, 30);
    const std::vector<std::uint32_t> frame = Draw(*puzzle);
    Keep(frame, "22samo_solved");
    const PictureRecord& piece = Record("levels/22samo/i3");
    EXPECT_TRUE(Shows(frame, piece.keyX, piece.keyY, piece.name));
    // A piece laid in its place keeps the colour it had loose.
    for (const char* n : {"0", "1", "2", "3"}) {
        const PictureRecord& loose = Record(std::string("levels/22samo/p") + n + "a");
        const PictureRecord& laid = Record(std::string("levels/22samo/i") + n);
        EXPECT_TRUE(TS50::testing::RgbNear(At(frame, laid.keyX, laid.keyY), At(start, loose.keyX, loose.keyY), 4))
            << "piece " << n;
    }
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
