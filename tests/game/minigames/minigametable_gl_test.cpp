/*
 * Plays the sample table room with its real pictures and checks the drawn frames against the
 * position the room reports. The picture records give each picture's place and a key pixel by
 * which it can be recognised in a frame. The test drags the table off its start, drops it on a
 * wrong cell and lets the solver finish from there, so the solver cannot rely on the opening
 * position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/minigametable.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameTable;
using PuzzleTableTest = PuzzleSampleTest;

// "34table": the table opens on column 2, row 1 (where the manifest puts it), follows the mouse while held and
// ends snapped onto the goal cell, which the generated "goal" frame marks.
TEST_F(PuzzleTableTest, TheTableFollowsTheMouseAndSnapsOntoTheGoalCell) {
    auto puzzle = Open("MinigameTable", "34table");
    ASSERT_NE(puzzle, nullptr);
    auto& room = dynamic_cast<MinigameTable&>(*puzzle);
    ASSERT_FALSE(room.closeRequested);
    puzzle->LoadPicturesNow();
    const PictureRecord& table = Record("levels/34table/table");
    const PictureRecord& goal = Record("levels/34table/goal");
    // The room reports the table's centre, while the record names a key pixel on the screen at the
    // opening position. The difference between them stays the same wherever the table goes, so
    // adding it to the current centre gives the pixel to look at.
    const int keyDx = table.keyX - (table.x + table.w / 2), keyDy = table.keyY - (table.y + table.h / 2);
    const auto tableAt = [&](const std::vector<std::uint32_t>& frame) {
        const TS50::TVec2 at = room.GetView().table;
        return Shows(frame, static_cast<int>(at.x) + keyDx, static_cast<int>(at.y) + keyDy, table.name);
    };

    Tick(room);
    std::vector<std::uint32_t> frame = Draw(room);
    Keep(frame, "34table_start");
    EXPECT_EQ(room.GetView().table.x, table.x + table.w / 2);
    EXPECT_EQ(room.GetView().table.y, table.y + table.h / 2);
    EXPECT_TRUE(tableAt(frame));
    EXPECT_TRUE(Shows(frame, goal.keyX, goal.keyY, goal.name)) << "the goal cell is free";

    room.OnMouseDown(table.keyX, table.keyY);
    room.OnMouseMove(table.keyX + 120, table.keyY + 90);
    Tick(room);
    frame = Draw(room);
    Keep(frame, "34table_held");
    EXPECT_TRUE(tableAt(frame));
    // The table moves by the mouse's own shift of 120 and its centre does not jump to the pointer,
    // although it was gripped at the key pixel.
    EXPECT_EQ(room.GetView().table.x, table.x + table.w / 2 + 120);
    room.OnMouseUp(table.keyX + 120, table.keyY + 90);
    Tick(room);
    EXPECT_FALSE(room.IsDone());

    auto solver = Brassmoor::MakeSolver("MinigameTable", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(room, *solver, [&] { Tick(room); }), 0);
    EXPECT_TRUE(room.IsDone());
    frame = Draw(room);
    Keep(frame, "34table_solved");
    EXPECT_TRUE(tableAt(frame));
    EXPECT_EQ(room.GetView().table.x, goal.x + goal.w / 2) << "the goal frame marks the goal cell";
    EXPECT_EQ(room.GetView().table.y, goal.y + goal.h / 2);
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
