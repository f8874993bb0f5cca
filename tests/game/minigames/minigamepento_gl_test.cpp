/*
 * Plays the "44pento" puzzle and checks both its click areas and its drawn frames. Clicks are
 * first compared with each piece's mask, then frames are drawn at the start, with one piece held,
 * and at the end, and a shared lambda looks for each piece at its current position. The solver
 * that supplies the first two drags also finishes the board, so it has to carry on from what the
 * manual drag in between leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/minigames/minigamepento.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigamePento;
using PuzzlePentoTest = PuzzleSampleTest;

// "44pento": each piece's picture is exactly the squares its "shape.pdt" mask covers, every piece shows its colour
// wherever it lies (tray, board), a held piece is drawn over the others, and the solver covers the whole board.
TEST_F(PuzzlePentoTest, TheShapeBoardPiecesMatchTheirShapesAndTileTheBoard) {
    auto puzzle = Open("MinigamePento", "44pento");
    ASSERT_NE(puzzle, nullptr);
    auto& pento = dynamic_cast<MinigamePento&>(*puzzle);
    EXPECT_FALSE(pento.closeRequested);
    ASSERT_EQ(pento.GetView().pieces.size(), 10u);
    for (const MinigamePento::Piece& p : pento.GetView().pieces) {
        EXPECT_EQ(p.w, static_cast<float>(p.shape.width * MinigamePento::kCell)) << p.name.CStr();
        EXPECT_EQ(p.h, static_cast<float>(p.shape.height * MinigamePento::kCell)) << p.name.CStr();
        // The loop covers the full mask, past the picture's own edge: a piece 3 cells wide is also
        // probed at column 4, where a miss must go with Covers returning false.
        for (int r = 0; r < MinigamePento::kMaskSize; ++r) {
            for (int c = 0; c < MinigamePento::kMaskSize; ++c) {
                const int x = static_cast<int>(p.pos.x - p.w / 2) + c * MinigamePento::kCell + MinigamePento::kCell / 2;
                const int y = static_cast<int>(p.pos.y - p.h / 2) + r * MinigamePento::kCell + MinigamePento::kCell / 2;
                EXPECT_EQ(pento.GetImages().HitTestImage(p.name, x, y, false), p.shape.Covers(c, r))
                    << p.name.CStr() << " cell " << c << ", " << r;
            }
        }
    }
    const auto showsPieces = [&](const std::vector<std::uint32_t>& frame) {
        for (const MinigamePento::Piece& p : pento.GetView().pieces) {
            const PictureRecord& r = Record("levels/44pento/" + std::string(p.name.CStr()));
            // pos is the piece's centre, so the key point is carried over as an offset from the
            // recorded picture's centre. With r.x 100, r.w 120 and keyX 130 the offset is 130 -
            // 160 = -30, and a piece at x 400 is probed at 370.
            const int x = static_cast<int>(std::lround(p.pos.x)) + r.keyX - (r.x + r.w / 2);
            const int y = static_cast<int>(std::lround(p.pos.y)) + r.keyY - (r.y + r.h / 2);
            EXPECT_TRUE(Shows(frame, x, y, r.name));
        }
    };

    std::vector<std::uint32_t> frame = Draw(pento);
    Keep(frame, "44pento_start");
    showsPieces(frame);

    // Two pieces dropped where the board's first tiling wants them, a third held over the board.
    auto solver = Brassmoor::MakeSolver("MinigamePento");
    ASSERT_NE(solver, nullptr);
    for (int i = 0; i < 2; ++i) {
        const Brassmoor::SolverStep step = solver->Next(pento);
        ASSERT_EQ(step.kind, Brassmoor::SolverStep::kDrag);
        pento.OnMouseDown(step.x, step.y);
        pento.OnMouseMove(step.toX, step.toY);
        pento.OnMouseUp(step.toX, step.toY);
    }
    // A copy, so the press and moves below cannot change the hit point. Index 5 is the sixth piece
    // in name order, hence shadow "s06" below.
    const MinigamePento::Piece held = pento.GetView().pieces[5];
    pento.OnMouseDown(held.hitX, held.hitY);
    pento.OnMouseMove(500, 340);
    Tick(pento, 20);
    frame = Draw(pento);
    Keep(frame, "44pento_middle");
    showsPieces(frame);
    const PictureRecord& shadow = Record("levels/44pento/s06");
    EXPECT_FALSE(Shows(frame, shadow.keyX, shadow.keyY, shadow.name)) << "the held piece's shadow is hidden";
    // Nothing is asserted about where this drop lands; the solver must finish from either outcome.
    pento.OnMouseUp(500, 340);

    EXPECT_GT(game_test::RunSolver(pento, *solver, [&] { Tick(pento); }), 0);
    EXPECT_TRUE(pento.IsDone());
    frame = Draw(pento);
    Keep(frame, "44pento_solved");
    showsPieces(frame);
    // A column of -1 would mean a piece that is off the board.
    for (const MinigamePento::Piece& p : pento.GetView().pieces) EXPECT_GE(p.column, 0) << p.name.CStr();
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
