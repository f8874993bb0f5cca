/*
 * Checks a balance on which ten weights must be split evenly over two pans. The fixture writes a
 * small picture set of known sizes, opens the puzzle on it and drags weights by their centres, so
 * the tests can work out landing places, sinking and tilt by arithmetic. A drop decides whether a
 * weight counts, and ticks then move the pans and the pointer towards the place set by the loads.
 * The weights are worth 110 in all, so a solved balance carries 55 on each side.
 */
#include "game/minigames/minigamewt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameWt;
using TS50::TVec2;

// Ten weights of 40 pixels wide on the ground, "c01" to "c10" centred at (80 + 90 i, 600 + h / 2); the pans "bgl"
// and "bgr" with their top at the surface (y 570) and the pointer "arr" over the middle.
class MinigameWtTest : public PuzzleTest {
protected:
    static constexpr int kHomeY = 600;

    void TearDown() override {
        // The game goes before the base fixture takes down its surroundings; left to the fixture's
        // destructor it would outlive them.
        wt_.reset();
        PuzzleTest::TearDown();
    }

    static std::string Name(int i) { return (i < 9 ? "c0" : "c") + std::to_string(i + 1); }
    static int HomeX(int i) { return 80 + 90 * i; }

    // Every weight of height h; leaveOut drops a picture, extra adds one.
    MinigameWt& Open(int h = 70, const std::string& leaveOut = "", const Pic& extra = {}) {
        std::vector<Pic> pics = {
            {"bgl", 70, 570, 340, 20}, {"bgr", 640, 570, 300, 20}, {"arr", 500, 150, 24, 180, false}};
        for (int i = 0; i < MinigameWt::kWeights; ++i) pics.push_back({Name(i), HomeX(i) - 20, kHomeY, 40, h, false});
        if (!extra.name.empty()) pics.push_back(extra);
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        // Each call gets a folder of its own, numbered from 1 within a test. Opening again
        // destroys the game before it, so a reference from an earlier call must not be used
        // afterwards.
        const std::string dir = "levels/41wt" + std::to_string(++opened_);
        Folder(dir, kept);
        wt_ = std::make_unique<MinigameWt>(dir.c_str());
        Played();
        return *wt_;
    }
    TVec2 Pos(int i) const { return wt_->GetImages().LookupImage(Name(i).c_str())->pos; }
    // Picks the weight by its centre and drags that centre to (x, y), as a player would.
    void DragTo(int i, int x, int y) {
        // The place is read anew for each drag because weights on a pan move with it. The press
        // takes the last weight in name order under the point, so a weight whose centre is covered
        // by a later name can't be lifted this way.
        const TVec2 at = Pos(i);
        const int fromX = static_cast<int>(at.x), fromY = static_cast<int>(at.y);
        Drag(*wt_, fromX, fromY, x, y);
    }
    // The left half of an equal split: 27 + 20 + 6 + 2.
    static bool OnLeft(int i) { return i == 9 || i == 4 || i == 6 || i == 3; }
    // Puts the weights on their halves' pans, ticks between drops; the last one given last.
    void PlaceSplit(int ticksBetween, int last = 9) {
        int left = 0, right = 0;
        for (int n = 0; n < MinigameWt::kWeights; ++n) {
            // Walks the indices in order but skips last and gives it at the end: with last = 3 the
            // order is 0, 1, 2, 4 to 9, 3.
            const int i = n == MinigameWt::kWeights - 1 ? last : (n < last ? n : n + 1);
            if (OnLeft(i))
                DragTo(i, 80 + 50 * left++, 500);
            else
                DragTo(i, 660 + 45 * right++, 500);
            Ticks(*wt_, ticksBetween);
        }
    }

    std::unique_ptr<MinigameWt> wt_;
    int opened_ = 0;
};

TEST_F(MinigameWtTest, AWeightDroppedOverAPanAboveTheLimitLandsElseItGoesHome) {
    struct Case {
        const char* what;
        int x, y;
        bool lands;
    };
    // A drop lands when the weight's centre is strictly between x 50 and 430 or between 630 and
    // 950, and strictly above y 575. There is no upper bound, so y -40 counts as well.
    const Case cases[] = {
        {"left pan", 240, 500, true},
        {"left pan, just inside its left end", 51, 500, true},
        {"on the left end", 50, 500, false},
        {"left pan, just inside its right end", 429, 500, true},
        {"on the left pan's right end", 430, 500, false},
        {"the gap between the pans", 512, 500, false},
        {"on the right pan's left end", 630, 500, false},
        {"right pan, just inside", 631, 500, true},
        {"right pan, just inside its right end", 949, 500, true},
        {"on the right end", 950, 500, false},
        {"left pan just above the limit", 240, 574, true},
        {"left pan on the limit", 240, 575, false},
        {"below the right pan", 790, 700, false},
        {"off the screen above the left pan", 240, -40, true},
        {"off the screen to the right", 1100, 500, false},
    };
    for (const Case& c : cases) {
        MinigameWt& wt = Open();
        DragTo(0, c.x, c.y);
        const MinigameWt::View view = wt.GetView();
        EXPECT_EQ(view.weights[0].onScale, c.lands) << c.what;
        EXPECT_EQ(view.dragged, -1) << c.what;
        if (c.lands) {
            EXPECT_EQ(Pos(0).x, static_cast<float>(c.x)) << c.what;
            EXPECT_EQ(Pos(0).y, 570.0f - 35.0f) << c.what << ": it sits on the surface";
            EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgWtDone"}) << c.what;
        } else {
            EXPECT_EQ(Pos(0).x, static_cast<float>(HomeX(0))) << c.what;
            EXPECT_EQ(Pos(0).y, static_cast<float>(kHomeY + 35)) << c.what;
            EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgWtGround"}) << c.what;
        }
    }
}

TEST_F(MinigameWtTest, APressPicksTheLastWeightInNameOrderUnderItAndNothingElse) {
    MinigameWt& wt = Open();
    // Both centres end at y 535, so "c03" covers x 220 to 260 and "c06" 230 to 270; only 230 to
    // 260 is shared.
    DragTo(2, 240, 500);
    DragTo(5, 250, 500);  // "c06" lands over "c03"
    struct Case {
        const char* what;
        int x, y;
        int picked;
    };
    const Case cases[] = {
        {"where both lie, the later name", 245, 530, 5},
        {"the earlier one's own edge", 221, 530, 2},
        {"the later one's own edge", 269, 530, 5},
        {"just past the later one's edge", 271, 530, -1},
        {"a weight at home", HomeX(7), kHomeY + 10, 7},
        {"the pan itself", 380, 580, -1},
        {"outside the board", -5, 800, -1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(wt.OnMouseDown(c.x, c.y)) << c.what;
        EXPECT_EQ(wt.GetView().dragged, c.picked) << c.what;
        // Lets go without having moved, so a weight on the pan lands where it was and one at home
        // goes home, which leaves the same pile for the next case.
        wt.OnMouseLeave();
    }
}

TEST_F(MinigameWtTest, PansSinkWithTheRootOfTheirLoadAndTheWeightsRideOnThem) {
    MinigameWt& wt = Open();
    const float leftBase = wt.GetImages().LookupImage("bgl")->pos.y;
    const float rightBase = wt.GetImages().LookupImage("bgr")->pos.y;
    DragTo(9, 200, 500);  // 27 on the left
    DragTo(1, 800, 500);  // 15 on the right
    Ticks(wt, 300);
    // A pan sinks by 3 times the root of its load, 15.6 pixels for 27 and 11.6 for 15; the 300
    // ticks let it come to rest there.
    const float leftSink = 3.0f * std::sqrt(27.0f), rightSink = 3.0f * std::sqrt(15.0f);
    EXPECT_NEAR(wt.GetImages().LookupImage("bgl")->pos.y, leftBase + leftSink, 0.01f);
    EXPECT_NEAR(wt.GetImages().LookupImage("bgr")->pos.y, rightBase + rightSink, 0.01f);
    EXPECT_NEAR(Pos(9).y, 570.0f - 35.0f + leftSink, 0.01f);
    EXPECT_NEAR(Pos(1).y, 570.0f - 35.0f + rightSink, 0.01f);
    // The tilt follows the root of the difference, not of either load: 27 - 15 = 12 gives 4.5 *
    // 3.46 = 15.6, negative towards the left.
    EXPECT_NEAR(wt.GetBeam(), -4.5f * std::sqrt(12.0f), 0.01f) << "the beam leans to the heavier left";
    EXPECT_EQ(Pos(0).y, static_cast<float>(kHomeY + 35)) << "a weight on the ground stays put";

    // A lifted weight no longer counts and stops riding.
    wt.OnMouseDown(200, static_cast<int>(Pos(9).y));
    // Held without a release: the left load is now 0, so its pan returns to its base and only the
    // 15 on the right tilts the beam, to 17.4.
    wt.OnMouseMove(200, 300);
    Ticks(wt, 300);
    EXPECT_NEAR(wt.GetImages().LookupImage("bgl")->pos.y, leftBase, 0.01f);
    EXPECT_NEAR(wt.GetBeam(), 4.5f * std::sqrt(15.0f), 0.01f);
    EXPECT_EQ(wt.GetView().weights[9].onScale, false);
}

TEST_F(MinigameWtTest, TenWeightsOnOneSideTiltTheBeamTowardsFortySevenDegrees) {
    for (const bool left : {true, false}) {
        MinigameWt& wt = Open();
        for (int i = 0; i < MinigameWt::kWeights; ++i) DragTo(i, (left ? 60 : 640) + 30 * i, 500);
        Ticks(wt, 400);
        // With all 110 on one side the angle is 4.5 * sqrt(110) = 47.2, the largest these weights
        // can give.
        EXPECT_NEAR(wt.GetBeam(), (left ? -1.0f : 1.0f) * 4.5f * std::sqrt(110.0f), 0.01f) << left;
        EXPECT_FALSE(wt.IsSolved());
        EXPECT_FALSE(wt.IsDone());
    }
}

TEST_F(MinigameWtTest, AllTenOnThePansWithEqualSidesFinishesOnTheLastDrop) {
    MinigameWt& wt = Open();
    PlaceSplit(3);
    EXPECT_TRUE(wt.IsSolved());
    EXPECT_TRUE(wt.IsDone());
    const std::vector<std::string> played = Played();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "sfxMgDone");

    // Done: the weights can no longer be lifted.
    const TVec2 before = Pos(0);
    // This drop is in the gap and below the limit, so a weight that could still be lifted would go
    // home and change its x.
    DragTo(0, 512, 700);
    EXPECT_EQ(Pos(0).x, before.x);
    EXPECT_TRUE(wt.IsSolved());
}

TEST_F(MinigameWtTest, UnequalSidesOrAWeightLeftOnTheGroundIsNotSolved) {
    MinigameWt& wt = Open();
    for (int i = 0; i < MinigameWt::kWeights; ++i)
        if (i != 3) DragTo(i, OnLeft(i) ? 80 + 50 * i / 3 : 660 + 30 * i, 500);
    EXPECT_FALSE(wt.IsSolved()) << "\"c04\" (2) still lies on the ground";
    // At x 940 "c04" lands on the right pan clear of "c09", which ends at x 920, so the next drag
    // can pick it by its centre.
    DragTo(3, 940, 500);
    EXPECT_FALSE(wt.IsSolved()) << "53 against 57";
    EXPECT_FALSE(wt.IsDone());
    // Brings the sides to 55 each; the finish is found on the drop itself, with no tick needed.
    DragTo(3, 100, 500);
    EXPECT_TRUE(wt.IsDone());
}

// The pans sink up to 10 * 0.3 * sqrt(110) pixels; a weight riding on them with its centre below y 575 used to drop
// out of the count for good, so short weights made the balance unsolvable. A weight counts from its landing on.
TEST_F(MinigameWtTest, ShortWeightsStayOnTheScaleAsThePansSink) {
    // At a height of 24 a weight lands with its centre at 570 - 12 = 558. The left half of 55
    // pulls its pan down by up to 3 * sqrt(55) = 22.2, which carries the centre to about 580.
    MinigameWt& wt = Open(24);
    PlaceSplit(60);
    EXPECT_GT(Pos(9).y, 575.0f) << "the first weight down rode its pan below the old limit";
    EXPECT_TRUE(wt.IsSolved());
    EXPECT_TRUE(wt.IsDone());
}

TEST_F(MinigameWtTest, LeavingTheWindowOrPressingAgainDropsTheHeldWeightWhereItIs) {
    MinigameWt& wt = Open();
    wt.OnMouseDown(HomeX(0), kHomeY + 10);
    wt.OnMouseMove(200, 480);
    EXPECT_TRUE(wt.OnMouseLeave());
    EXPECT_TRUE(wt.GetView().weights[0].onScale);
    EXPECT_EQ(wt.GetView().dragged, -1);
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgWtDone"});
    wt.OnMouseMove(210, 490);
    EXPECT_EQ(Pos(0).x, 200.0f) << "moves after the leave move nothing";

    // A second press without a release between: the first weight lands before the next is picked.
    wt.OnMouseDown(HomeX(1), kHomeY + 10);
    wt.OnMouseMove(800, 480);
    wt.OnMouseDown(HomeX(2), kHomeY + 10);
    EXPECT_TRUE(wt.GetView().weights[1].onScale);
    EXPECT_EQ(wt.GetView().dragged, 2);
    wt.OnMouseUp(HomeX(2), kHomeY + 10);
    EXPECT_FALSE(wt.GetView().weights[2].onScale);
}

TEST_F(MinigameWtTest, TheSolverBalancesFromTheStartAndFromAMessOnThePans) {
    for (const bool mess : {false, true}) {
        MinigameWt& wt = Open();
        if (mess) {
            // Everything piled on the right pan in one heap, the heaviest on top.
            for (int i = 0; i < MinigameWt::kWeights; ++i) DragTo(i, 700 + 3 * i, 500);
            Ticks(wt, 20);
        }
        auto solver = Brassmoor::MakeSolver("MinigameWt");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(wt, *solver, [&] { wt.Update(); }), 0) << mess;
        EXPECT_TRUE(wt.IsSolved()) << mess;
        EXPECT_TRUE(wt.IsDone()) << mess;
    }
    Brassmoor::MinigameArgs args;
    // The first Open() of a test writes "levels/41wt1", so the factory finds a full set there.
    auto fromList = Brassmoor::FindMinigameClass("MinigameWt")("levels/41wt1", args);
    EXPECT_NE(dynamic_cast<MinigameWt*>(fromList.get()), nullptr);
}

TEST_F(MinigameWtTest, DamagedDataClosesTheBalanceUnsolved) {
    struct Case {
        const char* leaveOut;
        const char* log;
    };
    const Case cases[] = {
        {"c10", "the balance needs 10 weights ('c' pictures), the set has 9"},
        {"arr", "the balance's pictures are missing"},
        {"bgl", "the balance's pictures are missing"},
        {"bgr", "the balance's pictures are missing"},
    };
    for (const Case& c : cases) {
        MinigameWt& wt = Open(70, c.leaveOut);
        EXPECT_TRUE(wt.closeRequested) << c.log;
        EXPECT_TRUE(wt.HasFailed()) << c.log;
        EXPECT_NE(LogText().find(c.log), std::string::npos) << c.log;
        // Input and ticks go on after the failure and must not lead to a solved balance.
        DragTo(0, 240, 500);
        Ticks(wt, 5);
        EXPECT_FALSE(wt.IsSolved()) << c.log;
        EXPECT_FALSE(wt.IsDone()) << c.log;
        EXPECT_TRUE(wt.GetView().broken) << c.log;
    }
    // An eleventh 'c' picture is not a weight.
    MinigameWt& wt = Open(70, "", {"c11", 20, 20, 40, 40});
    EXPECT_FALSE(wt.closeRequested);
    EXPECT_EQ(wt.GetView().weights.size(), 10u);
}

}  // namespace
}  // namespace game_test
