#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/minigames/minigameromb.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameRomb;
using PuzzleRombTest = PuzzleSampleTest;

// "42romb": each piece shows its colour on the place it stands on (the start places, half-way through a slide,
// and its own place once the solver is through), and the empty place shows the board.
TEST_F(PuzzleRombTest, TheSlideDrawsEachPieceOnItsPlaceAndEndsWithTheCentreEmpty) {
    auto puzzle = Open("MinigameRomb", "42romb");
    ASSERT_NE(puzzle, nullptr);
    auto& romb = dynamic_cast<MinigameRomb&>(*puzzle);
    EXPECT_FALSE(romb.closeRequested);
    EXPECT_TRUE(romb.smallFrame);
    const auto piece = [&](int i) { return Record("levels/42romb/s0" + std::to_string(i)); };
    // Where piece i's key point lies with the piece centred at pos.
    const auto keyAt = [&](int i, TS50::TVec2 pos) {
        const PictureRecord& r = piece(i);
        return std::make_pair(static_cast<int>(std::lround(pos.x)) + r.keyX - (r.x + r.w / 2),
                              static_cast<int>(std::lround(pos.y)) + r.keyY - (r.y + r.h / 2));
    };
    const auto showsPlaces = [&](const std::vector<std::uint32_t>& frame) {
        const MinigameRomb::View view = romb.GetView();
        for (int place = 0; place < MinigameRomb::kPlaces; ++place) {
            const int i = view.occupancy[place];
            const auto key = keyAt(i < 0 ? 0 : i, view.places[place]);
            if (i >= 0) {
                EXPECT_TRUE(Shows(frame, key.first, key.second, piece(i).name)) << "place " << place;
            } else {
                for (int j = 0; j < MinigameRomb::kPieces; ++j)
                    EXPECT_FALSE(Shows(frame, key.first, key.second, piece(j).name)) << "empty place " << place;
            }
        }
    };

    std::vector<std::uint32_t> frame = Draw(romb);
    Keep(frame, "42romb_start");
    showsPlaces(frame);

    // Piece 1 slides from place 1 into the empty place 2; five ticks in it stands between them.
    const MinigameRomb::View start = romb.GetView();
    romb.OnMouseDown(start.hitX[1], start.hitY[1]);
    Tick(romb, 4);
    frame = Draw(romb);
    Keep(frame, "42romb_sliding");
    const TS50::TVec2 at = romb.GetImages().LookupImage("s01")->pos;
    EXPECT_TRUE(at.x < start.places[1].x && at.x > start.places[2].x) << at.x;
    const auto key = keyAt(1, at);
    EXPECT_TRUE(Shows(frame, key.first, key.second, piece(1).name));
    Tick(romb, 8);
    showsPlaces(Draw(romb));

    auto solver = Brassmoor::MakeSolver("MinigameRomb", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(romb, *solver, [&] { Tick(romb); }), 0);
    EXPECT_TRUE(romb.IsDone());
    frame = Draw(romb);
    Keep(frame, "42romb_solved");
    showsPlaces(frame);
    for (int i = 0; i < MinigameRomb::kPieces; ++i) {
        const PictureRecord& r = piece(i);
        EXPECT_TRUE(Shows(frame, r.keyX, r.keyY, r.name)) << "piece " << i << " on its own place";
    }
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
