/*
 * Plays the panel of seven indicators and four buttons on in-memory pictures and checks its
 * values, sounds and end. Press starts a switch and ticks carry it on, so a test reads the values
 * either right after a press or after a wait. An indicator at 0 is on and at -100 off; values
 * above 0 are going out, and those between -100 and 0 are coming on. Played hands over the sounds
 * since its last call and forgets them, so where it is called decides which sounds a check sees.
 */
#include "game/minigames/minigameads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigameAds;
using Values = MinigameAds::Values;

constexpr int kOff = -100;
const Values kStart = {0, kOff, kOff, 0, 0, kOff, kOff};
const Values kAllOn = {0, 0, 0, 0, 0, 0, 0};

// Indicators 65 x 80 from x = 268, 81 apart; buttons 112 x 40 from x = 268, 140 apart, at y 440-479.
class MinigameAdsTest : public PuzzleTest {
protected:
    static constexpr const char* kDir = "levels/22ads";

    // Opens a panel on a folder with all its pictures but the one named by leaveOut. Sounds made
    // while opening are dropped, so a test starts with an empty list.
    std::unique_ptr<MinigameAds> Open(const std::string& leaveOut = "") {
        std::vector<Pic> pics;
        for (int i = 0; i < MinigameAds::kIndicators; ++i) {
            pics.push_back({"s0" + std::to_string(i + 1), 268 + 81 * i, 300, 65, 80, false});
            pics.push_back({"a0" + std::to_string(i + 1), 268 + 81 * i, 300, 65, 80, false});
        }
        for (int b = 0; b < MinigameAds::kButtons; ++b)
            pics.push_back({"b0" + std::to_string(b + 1), 268 + 140 * b, 440, 112, 40, true});
        std::vector<Pic> kept;
        for (const Pic& p : pics)
            if (p.name != leaveOut) kept.push_back(p);
        Folder(kDir, kept);
        Help("22ads");
        auto panel = std::make_unique<MinigameAds>(kDir);
        Played();
        return panel;
    }
    // Buttons count from 1, as in the picture names: button 2 gives 268 + 140 + 56 = 464, the
    // middle of its 112 columns.
    static int ButtonX(int button) { return 268 + 140 * (button - 1) + 56; }
    // Press and release on the button with no tick between or after.
    static void Press(MinigameAds& panel, int button) {
        panel.OnMouseDown(ButtonX(button), 460);
        panel.OnMouseUp(ButtonX(button), 460);
    }
    static Values ValuesOf(const MinigameAds& panel) { return panel.GetView().values; }
    static void Solve(MinigameAds& panel) {
        auto solver = Brassmoor::MakeSolver("MinigameAds");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(panel, *solver, [&] { panel.Update(); }), 0);
        EXPECT_TRUE(panel.IsDone());
        EXPECT_TRUE(panel.IsSolved());
    }
};

TEST_F(MinigameAdsTest, OpensWithIndicatorsOneFourAndFiveOn) {
    auto panel = Open();
    EXPECT_FALSE(panel->closeRequested);
    EXPECT_EQ(ValuesOf(*panel), kStart);
    EXPECT_FALSE(panel->IsSolved());
}

TEST_F(MinigameAdsTest, AButtonStartsSwitchingItsGroupAndClicksElsewhereDoNothing) {
    struct Case {
        const char* what;
        int x, y;
        Values after;
    };
    // The values are read before any tick: the press itself moves each indicator of the group by
    // 1, from 0 to 1 or from -100 to -99. b01 covers x 268 to 379, yet 268 misses and 269 hits;
    // b04 starts at 688, so 799 is its last column and 800 misses.
    const Case cases[] = {
        {"b01: 3, 5, 7", ButtonX(1), 460, {0, kOff, -99, 0, 1, kOff, -99}},
        {"b02: 1, 3, 5", ButtonX(2), 460, {1, kOff, -99, 0, 1, kOff, kOff}},
        {"b03: 4, 5, 6, 7", ButtonX(3), 460, {0, kOff, kOff, 1, 1, -99, -99}},
        {"b04: 1, 2, 4", ButtonX(4), 460, {1, -99, kOff, 1, 0, kOff, kOff}},
        {"b01's left edge", 269, 441, {0, kOff, -99, 0, 1, kOff, -99}},
        {"left of b01", 268, 460, kStart},
        {"b04's right edge", 799, 478, {1, -99, kOff, 1, 0, kOff, kOff}},
        {"right of b04", 800, 460, kStart},
        {"below the buttons", ButtonX(2), 480, kStart},
        {"on an indicator", 300, 340, kStart},
        {"outside the board", 5, 760, kStart},
    };
    for (const Case& c : cases) {
        auto panel = Open();
        panel->OnMouseDown(c.x, c.y);
        panel->OnMouseUp(c.x, c.y);
        EXPECT_EQ(ValuesOf(*panel), c.after) << c.what;
        EXPECT_EQ(Played(), c.after == kStart ? std::vector<std::string>{} : std::vector<std::string>{"sfxMgAds"})
            << c.what;
    }
}

TEST_F(MinigameAdsTest, AnIndicatorSwitchesInTenTicks) {
    auto panel = Open();
    Press(*panel, 2);
    // A tick adds 10 to a moving value: 1 + 90 = 91 and -99 + 90 = -9. The tenth would give 101
    // and 1, which settle at -100 and 0.
    Ticks(*panel, 9);
    EXPECT_EQ(ValuesOf(*panel), (Values{91, kOff, -9, 0, 91, kOff, kOff}));
    Ticks(*panel, 1);
    EXPECT_EQ(ValuesOf(*panel), (Values{kOff, kOff, 0, 0, kOff, kOff, kOff}));
    Ticks(*panel, 5);
    EXPECT_EQ(ValuesOf(*panel), (Values{kOff, kOff, 0, 0, kOff, kOff, kOff}));
}

TEST_F(MinigameAdsTest, ButtonsTwoThreeAndFourInAnyOrderTurnEveryIndicatorOn) {
    // Over the three presses indicators 1, 4 and 5, on at the start, are switched twice and the
    // other four once, so the order makes no difference.
    const int orders[][3] = {{2, 3, 4}, {4, 3, 2}, {3, 2, 4}};
    for (const auto& order : orders) {
        auto panel = Open();
        for (const int button : order) {
            EXPECT_FALSE(panel->IsDone());
            Press(*panel, button);
            // Ten ticks bring the group to rest; the next button shares an indicator with it and
            // would otherwise only click.
            Ticks(*panel, 10);
        }
        EXPECT_EQ(ValuesOf(*panel), kAllOn);
        EXPECT_TRUE(panel->IsDone());
        EXPECT_TRUE(panel->IsSolved());
        EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgAds", "sfxMgAds", "sfxMgAds", "sfxMgDone"}));
    }
}

// Toggling only the resting part of a group would take the panel where no presses can turn every indicator on
// (b01 and then at once b02 would switch indicator 1 alone); such a press only clicks.
TEST_F(MinigameAdsTest, APressWithAnyOfItsGroupStillMovingOnlyClicksSoThePanelStaysSolvable) {
    auto panel = Open();
    Press(*panel, 1);
    const Values afterFirst = ValuesOf(*panel);
    // b02 shares 3 and 5 with b01, so the whole press is refused although indicator 1 is at rest.
    Press(*panel, 2);
    EXPECT_EQ(ValuesOf(*panel), afterFirst);
    Press(*panel, 1);
    EXPECT_EQ(ValuesOf(*panel), afterFirst) << "the whole group moving";
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfxMgAds", "sfxMgAds", "sfxMgAds"}));
    Ticks(*panel, 10);
    EXPECT_EQ(ValuesOf(*panel), (Values{0, kOff, 0, 0, kOff, kOff, 0}));
    Solve(*panel);
}

// b03, and once it has run b01 and at once b04: nothing is off at that moment, but indicators 1 and 7 are going
// out. The panel is not finished, and the solver still finishes it.
TEST_F(MinigameAdsTest, LightsGoingOutCountAsOff) {
    auto panel = Open();
    Press(*panel, 3);
    Ticks(*panel, 10);
    // b03 has left 1, 6 and 7 on. b01 takes 3, 5 and 7, b04 takes 1, 2 and 4; with none in common,
    // the second press counts while the first still runs.
    Press(*panel, 1);
    Press(*panel, 4);
    EXPECT_EQ(ValuesOf(*panel), (Values{1, -99, -99, -99, -99, 0, 1}));
    EXPECT_FALSE(panel->IsSolved());
    EXPECT_FALSE(panel->IsDone());
    Ticks(*panel, 10);
    EXPECT_EQ(ValuesOf(*panel), (Values{kOff, 0, 0, 0, 0, 0, kOff}));
    EXPECT_FALSE(panel->IsDone());
    Solve(*panel);
}

// Once done the buttons no longer toggle: the panel the player closes with "bdone" is the finished one.
TEST_F(MinigameAdsTest, OnceDoneTheButtonsOnlyClick) {
    auto panel = Open();
    for (const int button : {2, 3, 4}) {
        Press(*panel, button);
        Ticks(*panel, 10);
    }
    ASSERT_TRUE(panel->IsDone());
    // Drops the sounds of the solving so that the last check hears the late press alone.
    Played();
    Press(*panel, 1);
    Ticks(*panel, 10);
    EXPECT_EQ(ValuesOf(*panel), kAllOn);
    EXPECT_TRUE(panel->IsSolved());
    EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgAds"});
}

TEST_F(MinigameAdsTest, TheSolverTurnsEveryIndicatorOnFromTheStartAndFromAnotherState) {
    {
        auto panel = Open();
        Solve(*panel);
    }
    auto panel = Open();
    // Leaves two switches half run: after 4 + 3 ticks 3 and 7 stand at -29 and 5 at 71, while 1
    // and 4 stand at 31 and 2 at -69. The solver has to begin on a moving panel.
    Press(*panel, 1);
    Ticks(*panel, 4);
    Press(*panel, 4);
    Ticks(*panel, 3);
    Solve(*panel);
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigameAds")(kDir, args);
    EXPECT_NE(dynamic_cast<MinigameAds*>(fromList.get()), nullptr);
}

TEST_F(MinigameAdsTest, APanelWithoutItsPicturesClosesUnsolved) {
    for (const char* leaveOut : {"s01", "a05", "b03"}) {
        // Searching from here finds this round's message, not one from an earlier round.
        const std::size_t logged = LogText().size();
        auto panel = Open(leaveOut);
        EXPECT_TRUE(panel->closeRequested) << leaveOut;
        EXPECT_TRUE(panel->HasFailed()) << leaveOut;
        EXPECT_NE(LogText().find("the panel's indicator or button pictures are missing", logged), std::string::npos);
        for (const int button : {1, 2, 4}) Press(*panel, button);
        Ticks(*panel, 12);
        panel->Draw();
        EXPECT_FALSE(panel->IsSolved()) << leaveOut;
        EXPECT_FALSE(panel->IsDone()) << leaveOut;
        EXPECT_TRUE(Played().empty()) << leaveOut;
    }
}

}  // namespace
}  // namespace game_test
