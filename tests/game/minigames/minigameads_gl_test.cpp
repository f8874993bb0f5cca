#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/minigameads.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameAds;
using PuzzleAdsTest = PuzzleSampleTest;

// "22ads": an indicator that is on shows its lit face, one that is off its shutter at the same place; switching
// on, the lit face grows from the left while the shutter shrinks to the right.
TEST_F(PuzzleAdsTest, TheIndicatorsShowTheirFacesAndSwitchWithAShutter) {
    auto puzzle = Open("MinigameAds", "22ads");
    ASSERT_NE(puzzle, nullptr);
    auto& panel = dynamic_cast<MinigameAds&>(*puzzle);
    ASSERT_FALSE(panel.closeRequested);
    puzzle->LoadPicturesNow();
    const auto face = [&](int i, char kind) {
        return Record("levels/22ads/" + std::string(1, kind) + "0" + std::to_string(i + 1));
    };
    // Off, the shutter stands one pixel left of the lit face (the panel's pitch counts from the truncated centre).
    const auto showsState = [&](const std::vector<std::uint32_t>& frame, const char* when) {
        const MinigameAds::View view = panel.GetView();
        for (int i = 0; i < MinigameAds::kIndicators; ++i) {
            const PictureRecord lit = face(i, 's'), shutter = face(i, 'a');
            if (view.values[i] == 0) {
                EXPECT_TRUE(Shows(frame, lit.keyX, lit.keyY, lit.name)) << when;
            } else if (view.values[i] == MinigameAds::kOff) {
                EXPECT_TRUE(Shows(frame, shutter.keyX - 1, shutter.keyY, shutter.name)) << when;
            }
        }
    };
    const auto press = [&](int button) {
        const PictureRecord b = Record("levels/22ads/b0" + std::to_string(button));
        panel.OnMouseMove(b.x + b.w / 2, b.y + b.h / 2);
        panel.OnMouseDown(b.x + b.w / 2, b.y + b.h / 2);
        panel.OnMouseUp(b.x + b.w / 2, b.y + b.h / 2);
    };

    Tick(panel);
    std::vector<std::uint32_t> frame = Draw(panel);
    Keep(frame, "22ads_start");
    showsState(frame, "start");

    press(2);
    Tick(panel, 5);
    ASSERT_EQ(panel.GetView().values[2], -49);
    frame = Draw(panel);
    Keep(frame, "22ads_switching");
    const PictureRecord lit = face(2, 's'), shutter = face(2, 'a');
    EXPECT_TRUE(Shows(frame, lit.x + 8, lit.keyY, lit.name)) << "indicator 3's lit face grows on the left";
    EXPECT_TRUE(Shows(frame, lit.x + lit.w - 8, shutter.keyY, shutter.name)) << "and its shutter shrinks on the right";
    const PictureRecord going = face(0, 's'), closing = face(0, 'a');
    EXPECT_TRUE(Shows(frame, closing.x + 8, closing.keyY, closing.name)) << "indicator 1's shutter grows on the left";
    EXPECT_TRUE(Shows(frame, going.x + going.w - 8, going.keyY, going.name)) << "and its lit face shrinks to the right";
    Tick(panel, 5);

    auto solver = Brassmoor::MakeSolver("MinigameAds");
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(panel, *solver, [&] { Tick(panel); }), 0);
    EXPECT_TRUE(panel.IsDone());
    frame = Draw(panel);
    Keep(frame, "22ads_solved");
    showsState(frame, "solved");
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
