/*
 * Plays scene 41, the start of chapter 4, from its opening animation to the way on to scene 42.
 * The tests seed values, enter, click, wait and report puzzle results, then compare pictures,
 * sectors, effects, timers, messages and recorded calls. Part4Start separates the two ways in: at
 * 0 the start renews the piece task and plays the opening, at 1 it goes straight to play, which is
 * why many tests seed it. Weights gathered for the scales open the balance, and its solution lifts
 * the bar after a delay. One test also visits scenes 42 and 43 to compare how their ways open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/game/scripts/chapter4scenetest.h"

namespace sample_test {
namespace {

class Script41Test : public Chapter4SceneTest {
protected:
    // The fixture gets the scene's name once, so Enter, Leave and Saved can be called without it
    // here.
    Script41Test() : Chapter4SceneTest("41") {}
};

TEST_F(Script41Test, TheSceneRunsItsCompiledScriptNotLua) { ExpectCompiledScripts({"levels/41"}); }

TEST_F(Script41Test, TheFirstVisitRenewsThePieceTaskAndPlaysTheOpeningWhoseEndShowsThePlaneAndSmoke) {
    // Seven old pieces and a lit lamp are put in first, so that the zeros checked below can only
    // come from the start's own resets.
    Give("pazzle", 7);
    Seed({{"stick0141", 1}});
    Enter();
    EXPECT_EQ(Value("Part4Start"), 0) << "stored when the opening ends";
    EXPECT_EQ(Value("stick0141"), 0) << "the lamp is off at every entry";
    EXPECT_EQ(items_->GetItemNeeded("pazzle"), 25);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 0) << "the chapter's pieces are counted afresh";
    EXPECT_FALSE(Shown("plane"));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus032 item '' animation 'out' 6000 ms"});
    EXPECT_EQ(AnimationTime("stick"), 5000);
    EXPECT_GE(AnimationTime("clock"), 0);
    // arr41 is not set, so the bar's animation does not play yet; the second visit below sets it
    // and reads 1500.
    EXPECT_EQ(AnimationTime("arr"), -1);
    EXPECT_EQ(AnimationTime("lamp"), -1);
    EXPECT_EQ(Effects(), std::vector<std::string>(6, "flower"));
    EXPECT_TRUE(images_->ropes);

    // The opening's end, not its start, stores Part4Start and shows the plane.
    logic_->MinigameFinished("bonus032");
    EXPECT_EQ(Value("Part4Start"), 1);
    EXPECT_TRUE(Shown("plane"));
    std::vector<std::string> effects(6, "flower");
    // The smoke is added behind the six flowers, and the position check below relies on that by
    // reading the last effect.
    effects.push_back("smoke41");
    EXPECT_EQ(Effects(), effects);
    ASSERT_EQ(images_->GetEffects().back().pos.x, 300.0f);
    EXPECT_EQ(images_->GetEffects().back().pos.y, 300.0f);

    // Two pieces are gathered after the renewal. They must still be there after the next entry,
    // which shows the task is renewed on the first visit only.
    Give("pazzle", 2);
    Leave();
    Seed({{"arr41", 1}});
    Enter();
    EXPECT_TRUE(TakeCalls().empty()) << "the opening plays once";
    EXPECT_EQ(items_->GetItemCount("pazzle"), 2);
    EXPECT_TRUE(Shown("plane"));
    EXPECT_EQ(Effects(), std::vector<std::string>(6, "flower")) << "the smoke comes with the opening's end only";
    // 1500 is the full length of the lift, so a bar lifted on an earlier visit stands at its end
    // and does not play again.
    EXPECT_EQ(AnimationTime("arr"), 1500);
}

// A player who leaves while the opening plays (the menu drops the bonus unreported) gets it again on the next
// visit, and its end then shows the plane and the smoke.
TEST_F(Script41Test, LeavingWhileTheOpeningPlaysPlaysItAgainAndItsEndShowsThePlane) {
    Enter();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus032 item '' animation 'out' 6000 ms"});
    // The bonus is never reported here, so Part4Start stays 0 and the next start takes the
    // first-visit path again.
    Leave();
    Enter();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus032 item '' animation 'out' 6000 ms"});
    EXPECT_FALSE(Shown("plane"));
    logic_->MinigameFinished("bonus032");
    EXPECT_TRUE(Shown("plane"));
    EXPECT_EQ(Effects().back(), "smoke41");
    Leave();
    Enter();
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(Shown("plane"));
}

// The scales: the task, the seven weights of the scene (a click before the task says why it stays; the one in the
// case taken only on the click after the one that opened it), the balance opened with the weights, and the bar
// lifted 1500 ms after it is solved.
TEST_F(Script41Test, TenWeightsOpenTheBalanceWhoseSolutionLiftsTheBarAfter1500Ms) {
    // With the opening marked as played, no bonus call gets in among the calls checked below.
    Seed({{"Part4Start", 1}});
    Enter();
    Click("wt01");
    EXPECT_TRUE(Shown("wt01")) << "the weights are taken only once the scales ask for them";
    EXPECT_EQ(Messages(), Names{"msg_weight"}) << "and the click says so";
    // The message ends within 4000 ms, so it is gone before the scales are tried.
    Wait(4000);
    // Using the weights before the scales have asked for them opens nothing; the plain click after
    // it sets the task.
    Click("_wt", "wt41");
    EXPECT_TRUE(TakeCalls().empty());
    Click("_wt");
    ASSERT_TRUE(items_->logicTaskExist("twt41"));
    EXPECT_EQ(items_->GetItemNeeded("wt41"), 10);
    // These six lie open in the scene. The seventh is in the case, and the remaining three are
    // handed over further down.
    for (const char* weight : {"wt01", "wt02", "wt03", "wt04", "wt05", "wt06"}) Click(weight);
    EXPECT_EQ(items_->GetItemCount("wt41"), 6);
    EXPECT_FALSE(Shown("wt06"));

    Click("_case03");
    EXPECT_TRUE(Shown("case03") && Shown("wt07"));
    EXPECT_EQ(items_->GetItemCount("wt41"), 6) << "the click that opens the case takes nothing";
    EXPECT_EQ(Timers(), std::vector<std::string>{"case03"});
    Click("wt07");
    EXPECT_EQ(items_->GetItemCount("wt41"), 7);
    // The mark is kept apart from the item count and is what hides the weight when the case is
    // opened again.
    EXPECT_EQ(Value("lvl41wt"), 1);
    EXPECT_FALSE(Shown("wt07"));
    Wait(5000);
    EXPECT_FALSE(Shown("case03"));
    Click("_case03");
    EXPECT_FALSE(Shown("wt07")) << "a taken weight is not shown again";

    // Seven gathered and three given make the ten the task asks for, and only now does the scale
    // take the item.
    Give("wt41", 3);
    Move("_wt");
    EXPECT_EQ(logic_->GetHoverKind(), Brassmoor::LevelLogic::kHoverSectorItem);
    Click("_wt", "wt41");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameWt 41wt item '' animation '' 0 ms"});
    // Opening the balance does not use up the weights or the task, so the same click works again
    // until the puzzle is reported solved.
    Click("_wt", "wt41");
    EXPECT_EQ(TakeCalls().size(), 1u) << "closed unsolved, the balance opens again";

    logic_->MinigameFinished("41wt");
    EXPECT_EQ(Value("wt41"), 1);
    EXPECT_FALSE(items_->logicTaskExist("twt41"));
    EXPECT_FALSE(Enabled("_wt"));
    EXPECT_FALSE(Shown("lvl01") || Shown("lvl02"));
    EXPECT_GE(AnimationTime("arr"), 0);
    EXPECT_FALSE(Enabled("_42"));
    // 1480 ms is just short of the 1500 ms lift and the next 20 ms reach it. Sector, value and
    // both bar pictures change together at that moment.
    Wait(1480);
    EXPECT_FALSE(Enabled("_42"));
    EXPECT_EQ(Value("arr41"), 0);
    Wait(20);
    EXPECT_TRUE(Enabled("_42"));
    EXPECT_EQ(Value("arr41"), 1);
    EXPECT_FALSE(Shown("bar01"));
    EXPECT_TRUE(Shown("bar02"));
    Click("_42");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 42 1024 0"});
}

// Each way of the chapter a puzzle opens says so once as it opens, in its own scene: the way on from scene 41 the
// balance lifts the bar from, the way up of scene 42 the finished bone's stick opens, the peep view of scene 43 the
// jigsaw opens.
TEST_F(Script41Test, AWayAPuzzleOpensSaysSoInItsScene) {
    // One row per scene: solve does what opens the way, way is the sector that must change from
    // disabled to enabled, and banner is the message expected with it.
    struct Case {
        const char* scene;
        std::function<void()> solve;
        const char* way;
        const char* banner;
    };
    const Case cases[] = {
        {"41",
         [this] {
             // The way opens when the bar has lifted, not when the balance is solved, so this step
             // includes the 1500 ms wait.
             logic_->MinigameFinished("41wt");
             Wait(1500);
         },
         "_42", "msg_weightsopen"},
        {"42",
         [this] {
             // The reported puzzle is not enough here; the click on _coststick afterwards is part
             // of opening the way.
             logic_->MinigameFinished("42romb");
             Click("_coststick");
         },
         "_44", "msg_wayupopen"},
        {"43", [this] { logic_->MinigameFinished("43photo"); }, "_ispy", "msg_viewopen"},
    };
    Seed({{"Part4Start", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The scene of the round before is left while scene_ still names it; only then is the next
        // one set and entered.
        Leave();
        scene_ = c.scene;
        Enter();
        // Checked before solving, since a way that was already open would make the later check
        // pass without proving anything.
        EXPECT_FALSE(Enabled(c.way));
        EXPECT_TRUE(Messages().empty());
        c.solve();
        EXPECT_TRUE(Enabled(c.way));
        EXPECT_EQ(Messages(), Names{c.banner});
        Wait(4000);
        EXPECT_TRUE(Messages().empty()) << "said once";
    }
}

TEST_F(Script41Test, LeavingBeforeTheBarLiftsLiftsItAsTheSceneGoes) {
    Seed({{"Part4Start", 1}});
    items_->actionTaskAdd("twt41", "wt41", 10, "", 0);
    Enter();
    logic_->MinigameFinished("41wt");
    // 500 of the 1500 ms have run, so the bar's timer is still waiting when the scene is left.
    Wait(500);
    Leave();
    EXPECT_EQ(Value("arr41"), 1);
    // The result has to reach the saved state too, or the next visit would find the way shut with
    // the balance already solved.
    EXPECT_EQ(Saved("_42"), 1);
    EXPECT_EQ(Saved("bar02"), 1);
    Enter();
    EXPECT_TRUE(Enabled("_42"));
    EXPECT_EQ(AnimationTime("arr"), 1500);
}

TEST_F(Script41Test, TheCostCaseShowsItsPieceWhichIsTakenOnlyForItsTaskAndOnTheNextClick) {
    Seed({{"Part4Start", 1}});
    Enter();
    Click("_case01");
    // Opening swaps the closed picture case01 for case011, and closing swaps them back after 5000
    // ms.
    EXPECT_TRUE(Shown("case011") && Shown("cost01"));
    EXPECT_FALSE(Shown("case01"));
    Click("cost01");
    EXPECT_TRUE(Shown("cost01")) << "no task asks for the piece yet";
    Wait(5000);
    EXPECT_TRUE(Shown("case01"));
    EXPECT_FALSE(Shown("case011") || Shown("cost01"));

    // Both tasks exist from here on, so a count that stays at 0 after an opening click is due to
    // the click and not to a missing task.
    items_->actionTaskAdd("tcost42", "cost42", 4, "", 0);
    items_->actionTaskAdd("twt41", "wt41", 10, "", 0);
    Click("_case01");
    EXPECT_EQ(items_->GetItemCount("cost42"), 0);
    // cost01 is showing while this second case opens, so two pieces could be taken; the click must
    // take neither.
    Click("_case03");
    EXPECT_EQ(items_->GetItemCount("cost42"), 0) << "a click that opens the other case takes nothing either";
    EXPECT_EQ(items_->GetItemCount("wt41"), 0);
    Click("cost01");
    EXPECT_EQ(items_->GetItemCount("cost42"), 1);
    EXPECT_EQ(Value("lvl41pento"), 1);
    Wait(5000);
    Click("_case01");
    EXPECT_FALSE(Shown("cost01"));
}

TEST_F(Script41Test, TheFlapOpensFiveSecondsAndOnlyAnOpenFlapLeadsIntoThePeepView) {
    Seed({{"Part4Start", 1}});
    Enter();
    // The first click lifts the flap and records no call. The second, within 5000 ms, finds
    // door41Spy at 1 and opens the view.
    Click("_ispy");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(Value("door41Spy"), 1);
    EXPECT_TRUE(Shown("case02"));
    Click("_ispy");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameSpy 41spy item '' animation '' 0 ms"});
    Wait(5000);
    EXPECT_EQ(Value("door41Spy"), 0);
    EXPECT_FALSE(Shown("case02"));
}

TEST_F(Script41Test, TheLeverSwitchesTheLampOnAndOffRestartingItsAnimationEachTime) {
    Seed({{"Part4Start", 1}});
    Enter();
    // The time still reads 5000 after a second, so the lever rests at the end of its animation
    // until it is clicked.
    Wait(1000);
    EXPECT_EQ(AnimationTime("stick"), 5000);
    Click("_stick01");
    EXPECT_EQ(Value("stick0141"), 1);
    EXPECT_GE(AnimationTime("lamp"), 0);
    EXPECT_EQ(AnimationTime("stick"), 0);
    // The 200 ms let the lever's animation move on from 0, so the 0 read after the second click
    // shows a real restart.
    Wait(200);
    Click("_stick01");
    EXPECT_EQ(Value("stick0141"), 0);
    EXPECT_EQ(AnimationTime("lamp"), -1);
    EXPECT_EQ(AnimationTime("stick"), 0);
}

// Pieces for the other scenes' tasks fly to their items only while those tasks exist; a hint names them in rule
// order, and the puzzle pieces last.
TEST_F(Script41Test, PiecesForOtherScenesAreTakenForTheirTasksAndHintedInRuleOrder) {
    Seed({{"Part4Start", 1}});
    Enter();
    EXPECT_EQ(HintTarget(), "pazzle01");
    // No task asks for this piece yet, so it stays. The same click takes it once tslon43 exists.
    Click("slon01");
    EXPECT_TRUE(Shown("slon01"));
    items_->actionTaskAdd("tslon43", "slon43", 4, "", 0);
    // The ship belongs to a task whose own item is more44; ship44 with its count of 8 is the
    // second thing the task asks for.
    items_->actionTaskAdd("tmore44", "more44", 1, "ship44", 8);
    items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
    // All three tasks exist now. The hint moves on to the next piece as the one before it is
    // taken, from slon01 to ship01 to pento01.
    EXPECT_EQ(HintTarget(), "slon01");
    Click("slon01");
    EXPECT_EQ(HintTarget(), "ship01");
    Click("ship01");
    EXPECT_EQ(HintTarget(), "pento01");
    Click("pento01");
    for (const char* piece : {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"}) Click(piece);
    EXPECT_EQ(items_->GetItemCount("slon43"), 1);
    EXPECT_EQ(items_->GetItemCount("ship44"), 1);
    EXPECT_EQ(items_->GetItemCount("pento44"), 1);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 5);
    // A taken piece is saved as hidden, so it does not come back on the next visit.
    EXPECT_EQ(Saved("pento01"), 0);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Script41Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    ExpectNames(
        {"case02",     "case03",   "wt07",        "wt07done", "case01",   "case011",      "cost01",      "cost01done",
         "lvl01",      "lvl02",    "bar01",       "bar02",    "plane",    "slon01",       "slon01done",  "ship01",
         "ship01done", "pento01",  "pento01done", "wt01",     "wt02",     "wt03",         "wt04",        "wt05",
         "wt06",       "wt01done", "wt06done",    "pazzle01", "pazzle05", "pazzle01done", "pazzle05done"},
        {"_42", "_ispy", "_wt", "_case03", "_case01", "_stick01"}, {"stick", "clock", "arr", "lamp"},
        {"smoke41", "flower"},
        {"sfxP1DoorPechOpen", "41case03_open", "41case01_open", "41stick", "sfxP1DoorPechClose", "41bar",
         "41case03_close", "41case01_close", "bonus032"},
        {"pazzle", "wt41", "cost42", "slon43", "ship44", "pento44"});
    EXPECT_TRUE(HasRope(133, 160, 150, 0, true));
    EXPECT_TRUE(HasRope(644, 293, 779, 395));

    // Tasks of the other scenes are set first, so that their pieces are really taken in the run
    // below.
    items_->actionTaskAdd("tslon43", "slon43", 4, "", 0);
    items_->actionTaskAdd("tmore44", "more44", 1, "ship44", 8);
    items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
    items_->actionTaskAdd("tcost42", "cost42", 4, "", 0);
    Enter();
    logic_->MinigameFinished("bonus032");
    // _ispy and _stick01 stand twice to run both of their branches, closed and open flap, lamp on
    // and off. _wt comes before the weights because it sets their task, and the cases before what
    // they hold.
    for (const char* name : {"_ispy", "_ispy", "_wt", "wt01", "_case03", "wt07", "_case01", "cost01", "slon01",
                             "ship01", "pento01", "pazzle01", "_stick01", "_stick01"})
        Click(name);
    logic_->MinigameFinished("41wt");
    // This outlasts the 1500 ms of the bar and the 5000 ms of the open cases, so their closing
    // runs too and _42 is enabled for the click.
    Wait(5000);
    Click("_42");
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
