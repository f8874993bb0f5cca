/*
 * Draws the ring puzzle and checks on the frame that each ring stands and is turned as the view's
 * angle demands. showsRings works out where a ring's key pixel must land and looks for its picture
 * there, at the start, partway and at the end. One solver does all the turning, first in twelve
 * drags sent by hand and then through RunSolver, so that the drawing can be caught in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/minigames/minigameastro.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameAstro;
using PuzzleAstroTest = PuzzleSampleTest;

// "34astro": the rings stand on the wound-up arm at the start, follow a drag, and come to rest above the pivot,
// each turned by its gear ratio.
TEST_F(PuzzleAstroTest, TheRingsTurnOnTheArmAndComeToRest) {
    auto puzzle = Open("MinigameAstro", "34astro");
    ASSERT_NE(puzzle, nullptr);
    auto& rings = dynamic_cast<MinigameAstro&>(*puzzle);
    ASSERT_FALSE(rings.closeRequested);
    puzzle->LoadPicturesNow();

    // Each ring's key pixel, turned with the ring about its drawn centre.
    const auto showsRings = [&](const std::vector<std::uint32_t>& frame, const char* when) {
        const MinigameAstro::View view = rings.GetView();
        // A ring turns in inverse proportion to its radius, and the middle one against the other
        // two, as meshing wheels do: with radii 60 and 25 the small ring turns 2.4 times as far as
        // the big one.
        const float reach = view.rb + view.rm + view.rs;
        const struct {
            const char* name;
            TS50::TVec2 at;
            float degrees;
        } drawn[] = {{"rolb", view.big, -(1.5f * view.angle * reach / view.rb)},
                     {"rols", view.small, -(1.5f * view.angle * reach / view.rs)},
                     {"rolm", view.middle, 1.5f * view.angle * reach / view.rm}};
        for (const auto& ring : drawn) {
            const PictureRecord& record = Record(std::string("levels/34astro/") + ring.name);
            const float dx = record.keyX - (record.x + record.w / 2.0f),
                        dy = record.keyY - (record.y + record.h / 2.0f);
            const float a = ring.degrees * 3.1415927f / 180.0f;
            // Screen y grows downwards, so positive degrees turn clockwise: at 90 an offset of
            // (10, 0) becomes (0, 10), from right of the centre to below it.
            const int x = static_cast<int>(std::lround(ring.at.x + dx * std::cos(a) - dy * std::sin(a)));
            const int y = static_cast<int>(std::lround(ring.at.y + dx * std::sin(a) + dy * std::cos(a)));
            EXPECT_TRUE(Shows(frame, x, y, record.name)) << when;
        }
    };

    Tick(rings);
    std::vector<std::uint32_t> frame = Draw(rings);
    Keep(frame, "34astro_start");
    showsRings(frame, "start");
    const PictureRecord& rest = Record("levels/34astro/rolb");
    EXPECT_GT(
        std::hypot(rings.GetView().big.x - (rest.x + rest.w / 2.0f), rings.GetView().big.y - (rest.y + rest.h / 2.0f)),
        60.0f)
        << "wound up, the big ring stands away from its rest";

    auto solver = Brassmoor::MakeSolver("MinigameAstro");
    ASSERT_NE(solver, nullptr);
    for (int i = 0; i < 12; ++i) {
        const Brassmoor::SolverStep step = solver->Next(rings);
        ASSERT_EQ(step.kind, Brassmoor::SolverStep::kDrag);
        rings.OnMouseMove(step.x, step.y);
        rings.OnMouseDown(step.x, step.y);
        Tick(rings);
        rings.OnMouseMove(step.toX, step.toY);
        Tick(rings);
        rings.OnMouseUp(step.toX, step.toY);
        Tick(rings);
    }
    // The twelve drags must take off more than 200 degrees, about 17 each.
    EXPECT_LT(rings.GetView().angle, 980.0f - 200.0f);
    frame = Draw(rings);
    Keep(frame, "34astro_middle");
    showsRings(frame, "middle");

    EXPECT_GT(game_test::RunSolver(rings, *solver, [&] { Tick(rings); }), 0);
    EXPECT_TRUE(rings.IsDone());
    frame = Draw(rings);
    Keep(frame, "34astro_solved");
    showsRings(frame, "solved");
    // The arm may stop up to half a degree from rest; on an arm 65 pixels long that is about 0.57
    // pixels.
    EXPECT_NEAR(rings.GetView().big.x, rest.x + rest.w / 2.0f, 0.6f);
    EXPECT_NEAR(rings.GetView().big.y, rest.y + rest.h / 2.0f, 0.6f);
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

}  // namespace
}  // namespace sample_test
