/*
 * Plays the ring puzzle with the mouse and compares its view with positions worked out from simple
 * picture sizes. The arm opens at 980 degrees and is turned by dragging the big ring: Press grabs
 * it, Move adds the pointer's shift along the ring's way to the angle, and Release ends the drag
 * and has the goal judged. Each of these helpers runs one Update after its mouse events. TurnTo
 * repeats such drags to bring the arm to a chosen angle, from which the goal and solver tests go
 * on.
 */
#include "game/minigames/minigameastro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base/numbers.h"
#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameAstro;
using TS50::TVec2;

// The big ring's place at arm angle a (degrees) about the pivot (512, 315), 65 above it at rest, turned clockwise
// on the screen.
TVec2 BigAt(double a) {
    // 0 gives (512, 250) and 90 gives (577, 315); whole turns drop out, so 980 lands where 260
    // does, at about (448.0, 326.3).
    const double r = a * TS50::kPiDouble / 180.0;
    return TVec2(static_cast<float>(512.0 + 65.0 * std::sin(r)), static_cast<float>(315.0 - 65.0 * std::cos(r)));
}

// Rings 120, 80 and 50 high (radii 60, 40, 25): the big one at rest centred at (512, 250), so the pivot lies 65
// below it.
class MinigameAstroTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/34astro";

    std::unique_ptr<MinigameAstro> Open(const std::string& leaveOut = "") {
        // The three rings stack from y 190 to 440, and the pivot at 315 is the middle of that
        // stack. From it the ring centres lie 65 up, 35 down and 100 down, the distances the tests
        // count with.
        const std::vector<Pic> pics = {{"roll", 372, 175, 280, 280, false},
                                       {"rolb", 452, 190, 120, 120, false},
                                       {"rolm", 472, 310, 80, 80, false},
                                       {"rols", 487, 390, 50, 50, false}};
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
        Help("34astro");
        auto rings = std::make_unique<MinigameAstro>(kDir);
        Played();
        return rings;
    }
    static float Angle(const MinigameAstro& rings) { return rings.GetView().angle; }
    static void Press(MinigameAstro& rings, int x, int y) {
        rings.OnMouseMove(x, y);
        rings.OnMouseDown(x, y);
        rings.Update();
    }
    static void Move(MinigameAstro& rings, int x, int y) {
        rings.OnMouseMove(x, y);
        rings.Update();
    }
    static void Release(MinigameAstro& rings, int x, int y) {
        rings.OnMouseUp(x, y);
        rings.Update();
    }
    // Drags the big ring along its way until the arm stands within half a degree of target, in drags of at most
    // 20 pixels and then of single pixels, releasing after each.
    static void TurnTo(MinigameAstro& rings, float target) {
        for (int guard = 0; guard < 500; ++guard) {
            const MinigameAstro::View view = rings.GetView();
            const float left = target - view.angle;
            if (std::fabs(left) <= 0.5f) return;
            // Travel gives a vector of length 1 along the way that raises the angle. One pixel
            // along it turns the arm by one degree, so left, in degrees, also serves as a length
            // in pixels.
            const TVec2 t = MinigameAstro::Travel(view.centre, view.big);
            const int x = static_cast<int>(std::lround(view.big.x)), y = static_cast<int>(std::lround(view.big.y));
            Press(rings, x, y);
            if (std::fabs(left) > 3.0f) {
                // A drag of 20 goes to 5, 10, 15 and 20 pixels from the press, so the pointer
                // stays well inside the ring of radius 60, which follows it.
                const float length = std::fmin(std::fabs(left), 20.0f) * (left > 0.0f ? 1.0f : -1.0f);
                for (int i = 1; i <= 4; ++i)
                    Move(rings, x + static_cast<int>(length * t.x * i / 4), y + static_cast<int>(length * t.y * i / 4));
            } else {
                // Near the target the single pixel goes along the axis the way favours, where its
                // share is at least 0.71. It turns the arm by at most 1 degree, no more than the
                // width of the accepted band, so it cannot jump across.
                const bool alongX = std::fabs(t.x) >= std::fabs(t.y);
                const float step = alongX ? t.x : t.y;
                // With 2 degrees left and a way of -0.98 in y the signs differ, so d is -1: one
                // pixel up adds 0.98.
                const int d = (left > 0.0f) == (step > 0.0f) ? 1 : -1;
                Move(rings, x + (alongX ? d : 0), y + (alongX ? 0 : d));
            }
            // The release names the press point, yet this turns nothing back: the angle changes by
            // moves alone.
            Release(rings, x, y);
        }
        ADD_FAILURE() << "the arm did not come to " << target;
    }
    static void Solve(MinigameAstro& rings) {
        auto solver = Brassmoor::MakeSolver("MinigameAstro");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(rings, *solver, [&] { rings.Update(); }), 0);
        EXPECT_TRUE(rings.IsDone());
        EXPECT_TRUE(rings.IsSolved());
    }
};

TEST_F(MinigameAstroTest, OpensWoundUpWithTheRingsOnTheTurnedArm) {
    auto rings = Open();
    EXPECT_FALSE(rings->closeRequested);
    const MinigameAstro::View view = rings->GetView();
    EXPECT_EQ(view.angle, 980.0f);
    EXPECT_NEAR(view.centre.x, 512.0f, 1e-4);
    EXPECT_NEAR(view.centre.y, 315.0f, 1e-4);
    EXPECT_EQ(view.rb, 60.0f);
    EXPECT_EQ(view.rm, 40.0f);
    EXPECT_EQ(view.rs, 25.0f);
    const TVec2 big = BigAt(980.0);
    EXPECT_NEAR(view.big.x, big.x, 0.01);
    EXPECT_NEAR(view.big.y, big.y, 0.01);
    // The small ring 100 from the pivot and the middle one 35, both opposite the big ring.
    EXPECT_NEAR(view.small.x, 512.0f - (big.x - 512.0f) * 100.0f / 65.0f, 0.01);
    EXPECT_NEAR(view.middle.y, 315.0f - (big.y - 315.0f) * 35.0f / 65.0f, 0.01);
    EXPECT_FALSE(rings->IsSolved());
}

TEST_F(MinigameAstroTest, APressWithinTheBigRingGrabsIt) {
    struct Case {
        const char* what;
        float dx, dy;  // press point from the ring's centre
        bool grabs;
    };
    // Rounding to whole pixels shifts a point by up to half a pixel. The right rim uses 59.4
    // because 447.99 + 60 would round to 508, which is 60.01 from the centre and outside. On the
    // diagonal 42 gives 3528 and 43 gives 3698, either side of 60 x 60 = 3600.
    const Case cases[] = {
        {"the ring's centre", 0, 0, true},        {"its right rim", 59.4f, 0, true},
        {"its lower rim", 0, 59.9f, true},        {"a diagonal inside", 42, 42, true},
        {"a diagonal outside", 43, 43, false},    {"just past the rim", 61, 0, false},
        {"outside the board", -600, -300, false},
    };
    for (const Case& c : cases) {
        auto rings = Open();
        const MinigameAstro::View view = rings->GetView();
        const int x = static_cast<int>(std::lround(view.big.x + c.dx));
        const int y = static_cast<int>(std::lround(view.big.y + c.dy));
        const float dx = static_cast<float>(x) - view.big.x, dy = static_cast<float>(y) - view.big.y;
        ASSERT_EQ(dx * dx + dy * dy <= 3600.0f, c.grabs) << c.what << ": the case's point is on the wrong side";
        Press(*rings, x, y);
        EXPECT_EQ(rings->GetView().dragging, c.grabs) << c.what;
        Release(*rings, x, y);
        EXPECT_FALSE(rings->GetView().dragging) << c.what;
        EXPECT_EQ(Angle(*rings), 980.0f) << c.what;
        EXPECT_FALSE(rings->IsDone()) << c.what;
    }
}

// At 980 degrees (260 past a whole turn) the ring's way points up and a little left.
TEST_F(MinigameAstroTest, ADragTurnsTheArmByTheDistanceAlongTheRingsWay) {
    auto rings = Open();
    const MinigameAstro::View view = rings->GetView();
    const TVec2 t = MinigameAstro::Travel(view.centre, view.big);
    const double c80 = std::cos(80.0 * TS50::kPiDouble / 180.0), s80 = std::sin(80.0 * TS50::kPiDouble / 180.0);
    // The way is at right angles to the arm: at 260 degrees it is (cos 260, sin 260), about
    // (-0.17, -0.98).
    EXPECT_NEAR(t.x, -c80, 1e-4);
    EXPECT_NEAR(t.y, -s80, 1e-4);
    const int x = static_cast<int>(view.big.x), y = static_cast<int>(view.big.y);
    Press(*rings, x, y);
    Move(*rings, x, y - 10);
    EXPECT_NEAR(Angle(*rings), 980.0 + 10.0 * s80, 1e-3);
    const MinigameAstro::View moved = rings->GetView();
    const TVec2 t2 = MinigameAstro::Travel(moved.centre, moved.big);
    // The 5 pixels count from the last move, not from the press. The ring now stands near 269.85
    // degrees, where the way has almost no x part: they turn the arm by about -0.01 degrees,
    // against -0.87 along the old way.
    Move(*rings, x + 5, y - 10);
    EXPECT_NEAR(Angle(*rings), 980.0 + 10.0 * s80 + 5.0 * t2.x, 1e-3) << "along the way of the ring's new place";
    Release(*rings, x + 5, y - 10);
    const TVec2 big = BigAt(Angle(*rings));
    EXPECT_NEAR(rings->GetView().big.x, big.x, 0.01);
    EXPECT_NEAR(rings->GetView().big.y, big.y, 0.01);
}

TEST_F(MinigameAstroTest, DraggingOffTheRingStopsTheDragUntilANewPress) {
    auto rings = Open();
    const MinigameAstro::View view = rings->GetView();
    const int x = static_cast<int>(view.big.x), y = static_cast<int>(view.big.y);
    Press(*rings, x, y);
    Move(*rings, x + 200, y);
    EXPECT_FALSE(rings->GetView().dragging);
    EXPECT_EQ(Angle(*rings), 980.0f) << "the move off the ring turns nothing";
    Move(*rings, x, y - 5);
    Move(*rings, x, y - 15);
    EXPECT_EQ(Angle(*rings), 980.0f) << "back over the ring, still let go";
    Release(*rings, x, y - 15);
    // The angle has not changed, so the first press point still lies on the ring.
    Press(*rings, x, y);
    Move(*rings, x, y - 10);
    EXPECT_GT(Angle(*rings), 980.0f);
}

// The goal is the rest place itself, not any whole turn; it is looked at only when the mouse is released.
TEST_F(MinigameAstroTest, SolvedOnlyAtAReleaseWithinHalfADegreeOfRestNotAWholeTurn) {
    auto rings = Open();
    // At 360 the arm points where it does at rest, but the angle is not 0.
    TurnTo(*rings, 360.0f);
    EXPECT_NEAR(Angle(*rings), 360.0f, 0.5f);
    EXPECT_FALSE(rings->IsDone());
    EXPECT_FALSE(rings->IsSolved());

    TurnTo(*rings, 12.0f);
    // One drag through rest to the other side: solved on the way, but not at the release.
    const MinigameAstro::View view = rings->GetView();
    const TVec2 t = MinigameAstro::Travel(view.centre, view.big);
    const int x = static_cast<int>(std::lround(view.big.x)), y = static_cast<int>(std::lround(view.big.y));
    Press(*rings, x, y);
    // Each pixel takes off about a degree, so 24 of them lead from 12 through 0 to beyond -5.
    for (int i = 1; i <= 24; ++i)
        Move(*rings, x - static_cast<int>(std::lround(t.x * i)), y - static_cast<int>(std::lround(t.y * i)));
    EXPECT_LT(Angle(*rings), -5.0f);
    Release(*rings, x, y);
    EXPECT_FALSE(rings->IsDone());
    Played();

    // TurnTo ends after the release that leaves the angle within half a degree of 0, and that same
    // release finishes the puzzle.
    TurnTo(*rings, 0.0f);
    EXPECT_TRUE(rings->IsDone());
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgDone"}));
    const float rest = Angle(*rings);
    const MinigameAstro::View done = rings->GetView();
    Press(*rings, static_cast<int>(done.big.x), static_cast<int>(done.big.y));
    EXPECT_FALSE(rings->GetView().dragging) << "a finished puzzle is not grabbed";
    Move(*rings, static_cast<int>(done.big.x) + 10, static_cast<int>(done.big.y));
    EXPECT_EQ(Angle(*rings), rest);
}

TEST_F(MinigameAstroTest, TheSolverBringsTheArmToRestFromTheStartAndFromTheOtherSide) {
    {
        auto rings = Open();
        Solve(*rings);
    }
    auto rings = Open();
    // From below 0 the solver has to raise the angle instead of lowering it.
    TurnTo(*rings, -250.0f);
    Solve(*rings);
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameAstro")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigameAstro*>(fromList.get()), nullptr);
}

TEST_F(MinigameAstroTest, RingsWithoutTheirPicturesCloseUnsolvedAndIgnoreTheMouse) {
    for (const char* leaveOut : {"rolb", "rols", "roll"}) {
        // The log keeps the messages of earlier rounds, so the search starts at its present end.
        const std::size_t logged = LogText().size();
        auto rings = Open(leaveOut);
        EXPECT_TRUE(rings->closeRequested) << leaveOut;
        EXPECT_TRUE(rings->HasFailed()) << leaveOut;
        EXPECT_NE(LogText().find("the ring pictures are missing", logged), std::string::npos) << leaveOut;
        // The centre of the big ring's own picture, where the ring would stand at rest.
        Press(*rings, 512, 250);
        Move(*rings, 520, 240);
        Release(*rings, 520, 240);
        rings->Draw();
        EXPECT_FALSE(rings->IsSolved()) << leaveOut;
        EXPECT_FALSE(rings->IsDone()) << leaveOut;
    }
}

}  // namespace
}  // namespace game_test
