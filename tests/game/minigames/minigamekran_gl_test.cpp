/*
 * Draws the valve board from the generated content and checks chosen pixels of each frame against
 * the pictures expected there. The first test drags one handle by hand from the tray to a socket,
 * lets the solver finish from that state, and then looks at the drained water and the turned bars.
 * The second draws nothing and checks the picture records themselves, because the board's dragging
 * and catching rely on how tray handles, bars and sockets lie to one another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/minigames/minigamekran.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameKran;

class PuzzleKranTest : public PuzzleSampleTest {
protected:
    // Handle pictures are numbered from 1 and socket marks from 0, so the handle at index k of the
    // view is drawn with Name("m", k + 1).
    static std::string Name(const char* stem, int k) {
        return "levels/51kran/" + std::string(stem) + std::to_string(k);
    }
};

// "51kran": the tray handles, sockets and water at their keys; a handle under the pointer and one on its socket;
// after the solver, the water gone and each valve turned by about a radian on its socket.
TEST_F(PuzzleKranTest, TheHandlesGoFromTheTrayOntoTheSocketsAndTheValvesTurn) {
    auto puzzle = Open("MinigameKran", "51kran");
    ASSERT_NE(puzzle, nullptr);
    auto& board = dynamic_cast<MinigameKran&>(*puzzle);
    EXPECT_FALSE(board.closeRequested);
    // An assertion rather than an expectation, since the code below indexes the handles up to 4.
    ASSERT_EQ(board.GetView().handles.size(), 5u);
    const PictureRecord& water = Record("levels/51kran/water");
    const PictureRecord& bar = Record(Name("m", 1));
    // A handle's pos is its centre, while Shows is asked about a picture's key point. This offset
    // from the bar's centre to its key point converts one into the other wherever the bar is.
    const int keyDx = bar.keyX - (bar.x + bar.w / 2), keyDy = bar.keyY - (bar.y + bar.h / 2);

    std::vector<std::uint32_t> frame = Draw(board);
    Keep(frame, "51kran_start");
    for (int k = 1; k <= 5; ++k) {
        const PictureRecord& tray = Record(Name("s", k));
        EXPECT_TRUE(Shows(frame, tray.keyX, tray.keyY, tray.name));
    }
    for (int j = 0; j < 10; ++j) {
        const auto& socket = MinigameKran::kSocketPlaces[j];
        EXPECT_TRUE(Shows(frame, static_cast<int>(socket.x), static_cast<int>(socket.y), Name("hole", j)));
    }
    EXPECT_TRUE(Shows(frame, water.keyX, water.keyY, water.name));

    const PictureRecord& first = Record(Name("s", 1));
    board.OnMouseMove(first.keyX, first.keyY);
    board.OnMouseDown(first.keyX, first.keyY);
    board.OnMouseMove(first.keyX - 300, first.keyY + 200);
    Tick(board);
    frame = Draw(board);
    Keep(frame, "51kran_dragging");
    const auto held = board.GetView().handles[0].pos;
    EXPECT_TRUE(Shows(frame, static_cast<int>(held.x) + keyDx, static_cast<int>(held.y) + keyDy, bar.name))
        << "the bar follows the pointer";
    EXPECT_FALSE(Shows(frame, first.keyX, first.keyY, first.name)) << "the tray place is empty";
    const auto& socket1 = MinigameKran::kSocketPlaces[1];
    // The press was on the key point, which need not be the handle's centre. The pointer therefore
    // moves on by what the centre still lacks: with the pointer at 500, the centre at 505 and the
    // socket at 285, it goes to 280.
    const int dropX = first.keyX - 300 + static_cast<int>(socket1.x - held.x);
    const int dropY = first.keyY + 200 + static_cast<int>(socket1.y - held.y);
    board.OnMouseMove(dropX, dropY);
    board.OnMouseUp(dropX, dropY);
    ASSERT_EQ(board.GetView().handles[0].socket, 1);
    Tick(board);
    frame = Draw(board);
    Keep(frame, "51kran_mounted");
    EXPECT_TRUE(Shows(frame, static_cast<int>(socket1.x) + keyDx, static_cast<int>(socket1.y) + keyDy, bar.name));

    // The solver starts with the first handle already on socket 1, not from a fresh board.
    auto solver = Brassmoor::MakeSolver("MinigameKran", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(board, *solver, [&] { Tick(board); }), 0);
    EXPECT_TRUE(board.IsDone());
    // The turn and the fade run over several ticks after the board is done, so they are given time
    // to end before the frame is judged.
    Tick(board, 40);
    frame = Draw(board);
    Keep(frame, "51kran_solved");
    EXPECT_FALSE(Shows(frame, water.keyX, water.keyY, water.name)) << "the water has gone";
    const float angle = board.ValveAngle();
    EXPECT_NEAR(angle, 1.0f, 0.01f);
    for (int k = 0; k < 5; ++k) {
        const TS50::TVec2 at = board.GetView().handles[k].pos;
        const std::string name = Name("m", k + 1);
        // A point 22 pixels right of the centre lies on a level bar but off a turned one. At one
        // radian the same point of the bar moves to about 12 across and 19 up or down; either
        // direction is accepted.
        const int r = 22;
        EXPECT_FALSE(Shows(frame, static_cast<int>(at.x) + r, static_cast<int>(at.y), name)) << "no longer level";
        const int tx = static_cast<int>(std::lround(at.x + r * std::cos(angle)));
        const int dy = static_cast<int>(std::lround(r * std::sin(angle)));
        EXPECT_TRUE(Shows(frame, tx, static_cast<int>(at.y) + dy, name) ||
                    Shows(frame, tx, static_cast<int>(at.y) - dy, name))
            << name << " turned on its socket";
    }
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// The geometry the board fixes, as the generated folder holds it: a socket mark centred on each socket, five tray
// handles and five bars (no other picture beginning with 's' or 'm'), each bar on its tray handle's centre, and
// nothing of the tray over a socket.
TEST_F(PuzzleKranTest, TheSocketMarksSitOnTheSocketsAndEachBarOnItsTrayHandle) {
    for (int j = 0; j < 10; ++j) {
        const PictureRecord& hole = Record(Name("hole", j));
        // Dividing by 2.0 keeps half pixels, so a mark of odd size cannot pass as centred on a
        // whole coordinate.
        EXPECT_EQ(hole.x + hole.w / 2.0, MinigameKran::kSocketPlaces[j].x) << j;
        EXPECT_EQ(hole.y + hole.h / 2.0, MinigameKran::kSocketPlaces[j].y) << j;
    }
    int trays = 0, bars = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/51kran")) {
        // Each comparison adds 0 or 1, so a stray picture with the same first letter shows up as a
        // count above five.
        trays += LeafOf(p.name)[0] == 's';
        bars += LeafOf(p.name)[0] == 'm';
    }
    EXPECT_EQ(trays, 5);
    EXPECT_EQ(bars, 5);
    for (int k = 1; k <= 5; ++k) {
        const PictureRecord& tray = Record(Name("s", k));
        const PictureRecord& bar = Record(Name("m", k));
        EXPECT_EQ(tray.x + tray.w / 2.0, bar.x + bar.w / 2.0) << k;
        EXPECT_EQ(tray.y + tray.h / 2.0, bar.y + bar.h / 2.0) << k;
        EXPECT_EQ(bar.state, "hidden") << k;
        // The margin of 20 pixels is wider than the catching distance of about 14, so a handle let
        // go over its tray place is not pulled onto a socket.
        for (const auto& socket : MinigameKran::kSocketPlaces)
            EXPECT_FALSE(socket.x >= tray.x - 20 && socket.x < tray.x + tray.w + 20 && socket.y >= tray.y - 20 &&
                         socket.y < tray.y + tray.h + 20)
                << "tray handle " << k << " near a socket";
    }
}

}  // namespace
}  // namespace sample_test
