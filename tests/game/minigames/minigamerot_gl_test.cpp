/*
 * Plays the lamp square on one drawn screen from its mixed start through a single swing to the
 * solved rows. At each stop a frame is drawn and searched for the key pixels of the pictures that
 * should be visible. The places to look come from the puzzle's own view, so the drawing is checked
 * against the state it is meant to show. The steps build on each other and must keep their order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/minigames/minigamerot.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameRot;
using PuzzleRotTest = PuzzleSampleTest;

// "11lamp": every lamp shows its colour's picture at its place when mixed, a block's mark follows the pointer, a
// swing is kept, and after the solver the rows read red, blue, green.
TEST_F(PuzzleRotTest, TheLampSquareDrawsEachLampInItsColourAndEndsSorted) {
    std::srand(11);
    auto puzzle = Open("MinigameRot", "11lamp");
    ASSERT_NE(puzzle, nullptr);
    auto& square = dynamic_cast<MinigameRot&>(*puzzle);
    EXPECT_FALSE(square.closeRequested);
    const char* const names[] = {"levels/11lamp/nred", "levels/11lamp/nblue", "levels/11lamp/ngreen"};
    const PictureRecord& red = Record(names[0]);
    // How far the key pixel lies from the picture's centre, measured on the red lamp and used for
    // all three colours.
    const int keyDx = red.keyX - (red.x + red.w / 2), keyDy = red.keyY - (red.y + red.h / 2);
    const auto showsLamps = [&](const std::vector<std::uint32_t>& frame) {
        const MinigameRot::View view = square.GetView();
        for (int i = 0; i < 9; ++i) {
            // Lamps are numbered down the columns: lamp 5 stands in column 1, row 2.
            const int x = static_cast<int>(view.origin.x + view.cell * static_cast<float>(i / 3)) + keyDx;
            const int y = static_cast<int>(view.origin.y + view.cell * static_cast<float>(i % 3)) + keyDy;
            EXPECT_TRUE(Shows(frame, x, y, names[view.lamps[i]])) << "lamp " << i;
        }
    };

    std::vector<std::uint32_t> frame = Draw(square);
    Keep(frame, "11lamp_start");
    showsLamps(frame);
    const PictureRecord& mark = Record("levels/11lamp/hover00");
    EXPECT_TRUE(Shows(frame, mark.keyX, mark.keyY, mark.name)) << "the top-left block is marked";

    square.OnMouseMove(590, 460);
    square.OnMouseDown(590, 460);
    // A swing lasts eight ticks, so this frame falls in the middle of it, and the four ticks after
    // it let the swing end before the solver starts.
    Tick(square, 4);
    frame = Draw(square);
    Keep(frame, "11lamp_swinging");
    const PictureRecord& sel = Record("levels/11lamp/sel11");
    EXPECT_TRUE(Shows(frame, sel.keyX, sel.keyY, sel.name)) << "the swinging block is marked";
    Tick(square, 4);

    auto solver = Brassmoor::MakeSolver("MinigameRot");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(square, *solver, [&] { Tick(square); }), 0);
    EXPECT_TRUE(square.IsDone());
    frame = Draw(square);
    Keep(frame, "11lamp_solved");
    showsLamps(frame);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(square.GetView().lamps[i], i % 3);
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
