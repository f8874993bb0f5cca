#include "game/minigames/minigamecircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameCircle;
using Rings = MinigameCircle::Rings;
constexpr int kHub = 3;

// The discs centred at (512, 384): the inner one 300 pixels square, the middle one 520, so the outer places (radius
// 325) lie beyond both; the cap 40 square on the hub.
class MinigameCircleTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/23circle";
    static constexpr int kCx = 512, kCy = 384;

    std::unique_ptr<MinigameCircle> Open(const std::string& leaveOut = "") {
        const std::vector<Pic> pics = {{"cbig", kCx - 260, kCy - 260, 520, 520, false},
                                       {"csmall", kCx - 150, kCy - 150, 300, 300, false},
                                       {"but", kCx - 20, kCy - 20, 40, 40, false},
                                       {"green", 10, 10, 30, 30, false},
                                       {"blue", 50, 10, 30, 30, false},
                                       {"red", 90, 10, 30, 30, false}};
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
        Help("23circle");
        auto circle = std::make_unique<MinigameCircle>(kDir);
        Played();
        return circle;
    }
    // Where the place of ring r, spoke s stands; the hub for ring 3.
    static std::pair<int, int> At(int ring, int spoke) {
        if (ring == kHub) return {kCx, kCy};
        const double a = spoke * 0.7853982 + 0.3926991;
        return {static_cast<int>(std::lround(kCx + MinigameCircle::kRadius[ring] * std::cos(a))),
                static_cast<int>(std::lround(kCy + MinigameCircle::kRadius[ring] * std::sin(a)))};
    }
    static void ClickPlace(MinigameCircle& circle, int ring, int spoke, int dx = 0) {
        const auto [x, y] = At(ring, spoke);
        Click(circle, x + dx, y);
    }
};

TEST_F(MinigameCircleTest, OpensWithGreenInsideAndRedAndBlueAlternatingOutsideInTheBigFrame) {
    auto circle = Open();
    EXPECT_FALSE(circle->closeRequested);
    EXPECT_FALSE(circle->smallFrame);
    EXPECT_FALSE(circle->showInventory);
    const MinigameCircle::View view = circle->GetView();
    EXPECT_EQ(view.rings, MinigameCircle::StartRings());
    EXPECT_EQ(view.rings[0][0], 2);
    EXPECT_EQ(view.rings[1][1], 1);
    EXPECT_EQ(view.rings[2][5], 0);
    EXPECT_EQ(view.hub, MinigameCircle::kEmpty);
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 8; ++s) {
            EXPECT_NEAR(view.places[r][s].x, At(r, s).first, 0.5) << r << s;
            EXPECT_NEAR(view.places[r][s].y, At(r, s).second, 0.5) << r << s;
        }
    EXPECT_FALSE(circle->IsSolved());
}

// Each click on a fresh board: the hub is the only empty place, so an inner ball drops into it and other balls
// have nowhere to go; a click that moves nothing falls through to the discs under it, which turn clockwise for a
// click right of the hub and anticlockwise for one left of it.
TEST_F(MinigameCircleTest, AClickMovesABallIntoTheEmptyPlaceOrElseTurnsTheDiscUnderItTheWayOfItsSide) {
    struct Case {
        const char* what;
        int x, y;
        const char* sound;
        int inner, middle;        // disc turn expected: 1 clockwise, -1 anticlockwise, 0 none
        int fromRing, fromSpoke;  // -1: no ball moves
    };
    const auto [i3x, i3y] = At(2, 3);
    const auto [m0x, m0y] = At(1, 0);
    const auto [m4x, m4y] = At(1, 4);
    const auto [o0x, o0y] = At(0, 0);
    const Case cases[] = {
        {"inner ball into the hub", i3x, i3y, "sfxMgCircle", 0, 0, 2, 3},
        {"inner ball, 19 pixels off", i3x + 19, i3y - 19, "sfxMgCircle", 0, 0, 2, 3},
        {"20 pixels off is the inner disc", i3x + 20, i3y, "sfxMgCircleSmall", 1, 0, -1, 0},
        {"the empty hub: the inner disc under it", kCx, kCy, "sfxMgCircleSmall", 1, 0, -1, 0},
        {"middle ball without room, right: the middle disc", m0x, m0y, "sfxMgCircleBig", 0, 1, -1, 0},
        {"middle ball without room, left: the middle disc", m4x, m4y, "sfxMgCircleBig", 0, -1, -1, 0},
        {"middle disc between the rings, right", kCx + 170, kCy, "sfxMgCircleBig", 0, 1, -1, 0},
        {"middle disc between the rings, left", kCx - 170, kCy, "sfxMgCircleBig", 0, -1, -1, 0},
        {"inner disc's left edge", kCx - 149, kCy - 99, "sfxMgCircleSmall", -1, 0, -1, 0},
        {"inner disc, right of the hub", kCx + 70, kCy + 30, "sfxMgCircleSmall", 1, 0, -1, 0},
        {"inner disc, left of the hub", kCx - 1, kCy + 70, "sfxMgCircleSmall", -1, 0, -1, 0},
        {"just off the middle disc", kCx + 260, kCy, nullptr, 0, 0, -1, 0},
        {"outer ball without room, off both discs", o0x, o0y, nullptr, 0, 0, -1, 0},
        {"outside the board", 5, 5, nullptr, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        auto circle = Open();
        Rings expected = MinigameCircle::StartRings();
        int hub = MinigameCircle::kEmpty;
        if (c.inner) MinigameCircle::TurnDisc(expected, 2, c.inner > 0);
        if (c.middle) MinigameCircle::TurnDisc(expected, 1, c.middle > 0);
        if (c.fromRing >= 0) {
            hub = expected[c.fromRing][c.fromSpoke];
            expected[c.fromRing][c.fromSpoke] = MinigameCircle::kEmpty;
        }
        circle->OnMouseMove(c.x, c.y);
        circle->OnMouseDown(c.x, c.y);
        EXPECT_EQ(Played(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.what;
        if (c.fromRing >= 0) {
            EXPECT_EQ(circle->GetView().hub, hub + MinigameCircle::kMoving) << c.what << ": still gliding";
            EXPECT_TRUE(circle->GetView().moving) << c.what;
        }
        Ticks(*circle, 4);
        EXPECT_EQ(circle->GetView().rings, expected) << c.what;
        EXPECT_EQ(circle->GetView().hub, hub) << c.what;
        EXPECT_FALSE(circle->GetView().moving) << c.what;
    }
}

TEST_F(MinigameCircleTest, BallsWalkAlongTheSpokesAndTheHubFeedsTheFirstEmptyInnerPlace) {
    auto circle = Open();
    struct Step {
        int ring, spoke;
        int emptyRing, emptySpoke;  // where the gap is afterwards
    };
    const Step steps[] = {
        {2, 5, 2, 5},        // inner 5 into the hub
        {1, 5, 1, 5},        // middle 5 inward
        {0, 5, 0, 5},        // outer 5 inward
        {1, 5, 1, 5},        // middle 5 outward again: its inner place is full
        {2, 5, 2, 5},        // inner 5 out to the middle
        {kHub, 0, kHub, 0},  // the hub into the first empty inner place, spoke 5
    };
    Rings rings = MinigameCircle::StartRings();
    int hub = MinigameCircle::kEmpty;
    const auto slot = [&](int ring, int spoke) -> int& { return ring == kHub ? hub : rings[ring][spoke]; };
    int gapRing = kHub, gapSpoke = 0;
    for (const Step& step : steps) {
        ClickPlace(*circle, step.ring, step.spoke);
        Ticks(*circle, 3);
        slot(gapRing, gapSpoke) = slot(step.ring, step.spoke);
        slot(step.ring, step.spoke) = MinigameCircle::kEmpty;
        gapRing = step.emptyRing;
        gapSpoke = step.emptySpoke;
        EXPECT_EQ(circle->GetView().rings, rings) << step.ring << step.spoke;
        EXPECT_EQ(circle->GetView().hub, hub) << step.ring << step.spoke;
    }
    EXPECT_EQ(Played(), std::vector<std::string>(6, "sfxMgCircle"));
}

// A ball clicked again while it glides used to move on with its value twice raised: drawn nowhere, and counted as
// no colour until another move's settling happened to bring it down. The click is refused, and also does not turn
// the disc under the ball.
TEST_F(MinigameCircleTest, AGlidingBallTakesNoClickAndArrivesVisible) {
    auto circle = Open();
    circle->OnMouseDown(At(2, 3).first, At(2, 3).second);  // into the hub
    ASSERT_EQ(circle->GetView().hub, 0 + MinigameCircle::kMoving);
    Played();
    circle->OnMouseDown(kCx, kCy);
    circle->Update();
    circle->OnMouseDown(kCx, kCy);
    EXPECT_TRUE(Played().empty());
    Rings expected = MinigameCircle::StartRings();
    expected[2][3] = MinigameCircle::kEmpty;
    EXPECT_EQ(circle->GetView().rings, expected) << "neither moved on nor turned";
    Ticks(*circle, 3);
    EXPECT_EQ(circle->GetView().hub, 0);
    EXPECT_FALSE(circle->GetView().moving);

    ClickPlace(*circle, kHub, 0);  // settled, it moves again
    Ticks(*circle, 3);
    EXPECT_EQ(circle->GetView().rings, MinigameCircle::StartRings());
}

// Clockwise on the screen (angles grow clockwise, y pointing down) a ball goes one spoke up; the other way one down.
TEST_F(MinigameCircleTest, DiscTurnsCarryTheirBallsOnePlaceEitherWay) {
    Rings rings{};
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 8; ++s) rings[r][s] = r * 10 + s;
    const struct {
        int ring;
        bool clockwise;
        int spoke0, spoke1;  // what spokes 0 and 1 hold afterwards
    } cases[] = {{2, true, 27, 20}, {2, false, 21, 22}, {1, true, 17, 10}, {1, false, 11, 12}};
    for (const auto& c : cases) {
        Rings turned = rings;
        MinigameCircle::TurnDisc(turned, c.ring, c.clockwise);
        EXPECT_EQ(turned[c.ring][0], c.spoke0) << c.ring << c.clockwise;
        EXPECT_EQ(turned[c.ring][1], c.spoke1) << c.ring << c.clockwise;
        EXPECT_EQ(turned[3 - c.ring], rings[3 - c.ring]) << "the other disc stays";
        EXPECT_EQ(turned[0], rings[0]) << "the outer ring never turns";
        MinigameCircle::TurnDisc(turned, c.ring, !c.clockwise);
        EXPECT_EQ(turned, rings) << "the other way undoes it";
    }
    Rings outer = rings;
    MinigameCircle::TurnDisc(outer, 0, true);
    EXPECT_EQ(outer, rings) << "the outer ring is no disc";
}

TEST_F(MinigameCircleTest, TheSolverSortsTheRingsFromTheStartAndFromMixedBoards) {
    const auto solve = [&](MinigameCircle& circle) {
        auto solver = Brassmoor::MakeSolver("MinigameCircle");
        EXPECT_NE(solver, nullptr);
        if (!solver) return;
        EXPECT_GT(RunSolver(
                      circle, *solver, [&] { circle.Update(); }, 6000),
                  0);
        EXPECT_TRUE(circle.IsSolved());
        EXPECT_TRUE(circle.IsDone());
    };
    {
        auto circle = Open();
        solve(*circle);
        EXPECT_EQ(Played().back(), "sfxMgDone");
        const Rings solved = circle->GetView().rings;
        for (const auto& [x, y] : {At(2, 0), At(1, 0), std::make_pair(kCx + 170, kCy), std::make_pair(kCx, kCy)}) {
            Click(*circle, x, y);
            EXPECT_EQ(circle->GetView().rings, solved) << "once solved, clicks change nothing";
        }
        EXPECT_EQ(Played(), std::vector<std::string>{});
    }
    // Boards a player reaches by random clicks on places and discs.
    for (const unsigned seed : {3u, 17u, 2026u}) {
        std::srand(seed);
        auto circle = Open();
        for (int i = 0; i < 300; ++i) {
            const int pick = std::rand() % 29;
            if (pick < 24) {
                ClickPlace(*circle, pick / 8, pick % 8);
            } else if (pick < 28) {
                const int fromHub = pick % 2 ? 170 : 70;  // the middle disc or the inner one
                Click(*circle, pick < 26 ? kCx + fromHub : kCx - fromHub, kCy);
            } else {
                ClickPlace(*circle, kHub, 0);
            }
            Ticks(*circle, 3);
        }
        if (circle->IsDone()) continue;
        solve(*circle);
    }
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameCircle")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigameCircle*>(fromList.get()), nullptr);
}

TEST_F(MinigameCircleTest, MissingPicturesCloseThePuzzleUnsolved) {
    for (const char* missing : {"csmall", "cbig", "but", "red"}) {
        auto circle = Open(missing);
        EXPECT_TRUE(circle->closeRequested) << missing;
        EXPECT_TRUE(circle->HasFailed()) << missing;
        EXPECT_NE(LogText().find("the disc or ball pictures are missing"), std::string::npos) << missing;
        ClickPlace(*circle, 2, 0);
        Click(*circle, kCx + 70, kCy);
        Ticks(*circle, 5);
        EXPECT_EQ(circle->GetView().rings, MinigameCircle::StartRings()) << missing;
        EXPECT_FALSE(circle->IsSolved());
    }
}

}  // namespace
}  // namespace game_test
