#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/minigames/minigamewt.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameWt;
using PuzzleWtTest = PuzzleSampleTest;

// "41wt": every weight shows its colour at its key point wherever the balance has put it (at home, dragged onto a
// pan, riding the sunken pans once the solver has balanced them), and the pans are drawn where they sank to.
TEST_F(PuzzleWtTest, TheBalanceDrawsItsWeightsWhereTheyLieAndEndsLevel) {
    auto puzzle = Open("MinigameWt", "41wt");
    ASSERT_NE(puzzle, nullptr);
    auto& wt = dynamic_cast<MinigameWt&>(*puzzle);
    EXPECT_FALSE(wt.closeRequested);
    EXPECT_FALSE(wt.smallFrame);
    EXPECT_FALSE(wt.showInventory);
    // A picture's key point relative to its centre, drawn where the puzzle has put the picture.
    const auto showsAt = [&](const std::vector<std::uint32_t>& frame, const std::string& name, TS50::TVec2 pos) {
        const PictureRecord& r = Record("levels/41wt/" + name);
        const int x = static_cast<int>(std::lround(pos.x)) + r.keyX - (r.x + r.w / 2);
        const int y = static_cast<int>(std::lround(pos.y)) + r.keyY - (r.y + r.h / 2);
        return Shows(frame, x, y, r.name);
    };
    const auto showsWeights = [&](const std::vector<std::uint32_t>& frame) {
        for (const MinigameWt::Weight& w : wt.GetView().weights) EXPECT_TRUE(showsAt(frame, w.name.CStr(), w.pos));
        for (const char* pan : {"bgl", "bgr"})
            EXPECT_TRUE(showsAt(frame, pan, wt.GetImages().LookupImage(pan)->pos)) << pan;
    };

    std::vector<std::uint32_t> frame = Draw(wt);
    Keep(frame, "41wt_start");
    showsWeights(frame);
    const PictureRecord& arrow = Record("levels/41wt/arr");
    EXPECT_TRUE(Shows(frame, arrow.keyX, arrow.keyY, arrow.name)) << "the pointer stands upright";

    // The heaviest weight onto the left pan by a point of its own; the pan sinks and the pointer leans.
    const MinigameWt::Weight heavy = wt.GetView().weights[9];
    wt.OnMouseDown(heavy.hitX, heavy.hitY);
    wt.OnMouseMove(heavy.hitX - 500, heavy.hitY - 140);
    wt.OnMouseUp(heavy.hitX - 500, heavy.hitY - 140);
    EXPECT_TRUE(wt.GetView().weights[9].onScale);
    Tick(wt, 40);
    frame = Draw(wt);
    Keep(frame, "41wt_middle");
    showsWeights(frame);
    EXPECT_GT(wt.GetImages().LookupImage("bgl")->pos.y, Record("levels/41wt/bgl").y + 10.0f + 10.0f);
    EXPECT_LT(wt.GetBeam(), -20.0f);
    EXPECT_FALSE(Shows(frame, arrow.keyX, arrow.keyY, arrow.name)) << "the pointer has turned away";

    auto solver = Brassmoor::MakeSolver("MinigameWt");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(wt, *solver, [&] { Tick(wt); }), 0);
    EXPECT_TRUE(wt.IsDone());
    Tick(wt, 60);
    frame = Draw(wt);
    Keep(frame, "41wt_solved");
    showsWeights(frame);
    EXPECT_NEAR(wt.GetBeam(), 0.0f, 0.5f);
    for (const MinigameWt::Weight& w : wt.GetView().weights)
        EXPECT_LT(w.pos.y, MinigameWt::kScaleLimitY) << w.name.CStr() << " stands on its pan";
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
