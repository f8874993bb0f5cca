/*
 * Plays scene 11's script and checks what it leaves behind: saved values, shown pictures, enabled
 * sectors, timers, effects, tasks and the calls made to the host. A test seeds saved values,
 * enters the scene, then clicks, moves or waits and reads the result; a value that the script's
 * start must see is seeded before Enter. Progress sits in a few counters, chiefly tutor, bolt11,
 * box11, 11svetofor and door11to12, which the rules test and advance. Values and tasks outlast a
 * visit, so tables whose cases differ in them set them back first. Host calls pile up until
 * TakeCalls empties them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/game/scenelogictest.h"

namespace sample_test {
namespace {

using Brassmoor::LevelLogic;
using TS50::TString;

// Long enough for a message to be gone again. Tests wait this long either to see the message go or
// to make sure that a message seen afterwards comes from a new click.
constexpr int kMessageWaitMs = 4000;

// Scene 11's compiled script run by the real logic on the generated scene; a scene change notes whether the
// script's run asked for it.
class Script11Test : public SceneLogicTest {
protected:
    // Has the host write each opened minigame with its item, code, animation and time, so the
    // expected strings carry empty fields too, as in "item '' code 0 animation '' 0 ms".
    Script11Test() { host_.openedAs = OpenedWithEveryArgument; }

    // The scene built anew from the player's values, as on every visit.
    void Enter() {
        SceneLogicTest::Enter("11");
        // Enter replaces the logic object, so the host's plain pointer must be set again after
        // each visit begins. Through it the host can add "inside a run" to a scene change.
        host_.logic = logic_.get();
    }
    // A task whose item has got of its need pieces.
    void Task(const char* task, const char* item, int need, int got) {
        // The task has to stand before its pieces are added, as they count towards it. With need 8
        // and got 7 the task is one piece short, with got 8 it is whole.
        items_->actionTaskAdd(task, item, need, "", 0);
        for (int i = 0; i < got; ++i) items_->actionItemAdd(item);
    }
};

TEST_F(Script11Test, TheSceneRunsItsCompiledScriptNotLua) { ExpectCompiledScripts({"levels/11"}); }

// Nothing is seeded here, so the start sees a player without progress. The piece task must then be
// there with a need of 25, and the tutorial's timer must be the sole one running.
TEST_F(Script11Test, ANewPlayerGetsThePieceTaskTheSceneSetUpAndTheFirstHintAfterFiveSeconds) {
    Enter();
    EXPECT_EQ(Value("PlayerInGame"), 1);
    EXPECT_TRUE(items_->logicTaskExist("pazzle"));
    EXPECT_EQ(items_->GetItemNeeded("pazzle"), 25);
    EXPECT_EQ(logic_->GetTimerNames(), std::vector<TString>{"tutor"});
    ASSERT_NE(images_->FindAnimation("whell"), nullptr);
    EXPECT_TRUE(images_->FindAnimation("whell")->playing);
    EXPECT_TRUE(images_->ropes);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"smoke", "flower", "flower", "flower", "flower", "flower"}));
    EXPECT_TRUE(TakeCalls().empty());

    // The two waits close in on the 5000 ms mark: at 4980 ms the hint must still be hidden and
    // tutor 0, and 20 ms later both have changed. One wait of 5000 would not notice a hint that
    // came too early.
    Wait(4980);
    EXPECT_EQ(Value("tutor"), 0);
    EXPECT_FALSE(Shown("t_01"));
    Wait(20);
    EXPECT_EQ(Value("tutor"), 1);
    EXPECT_TRUE(Shown("t_01"));
    EXPECT_EQ(HintTarget(), "pazzle03") << "the first hint is the tutorial's piece, asked before the others";
}

TEST_F(Script11Test, StartRebuildsTheSceneFromTheSavedStages) {
    struct Case {
        std::map<std::string, int> values;
        std::vector<std::string> effects;  // before the chimney and the flowers
        std::vector<TString> timers;
        std::vector<std::string> calls;
    };
    // The order is part of the check, since the effects are compared as a list. A running engine
    // has these nine and then steam11; with the smoke and five flowers behind them the whole list
    // is 16 long.
    const std::vector<std::string> engine = {"11e07", "11e06", "11e05",      "11e04",     "11e03",
                                             "11e02", "11e01", "11engine03", "11engine04"};
    std::vector<std::string> running = engine;
    running.push_back("steam11");
    // Tutor at 5 starts the timer of the next hint, while 7 means the tutorial is over and starts
    // none. The bolt11 value picks the engine's state: -1 is running, 3 is repaired but still
    // without pipe and parts, and 0 adds no effect. In the same way box11 gives red at 2 and green
    // at 3.
    const Case cases[] = {
        {{{"tutor", 5}}, {}, {"tutor5"}, {}},
        {{{"tutor", 7}, {"bolt11", -1}}, running, {}, {}},
        {{{"tutor", 7}, {"bolt11", 3}}, {"11steam"}, {}, {}},
        {{{"tutor", 7}, {"box11", 2}}, {"11boxred"}, {}, {}},
        {{{"tutor", 7}, {"box11", 3}}, {"11boxgreen"}, {}, {}},
        {{{"tutor", 7}, {"Part1Finish", 1}},
         {},
         {},
         {"open MinigameBonus bonus01 item '' code 0 animation 'b01' 20000 ms"}},
    };
    for (const Case& c : cases) {
        // The map is sorted by key, so the label names the first key with its value and then the
        // last key. The case of tutor 7 and bolt11 -1 reads "bolt11 -1 .. tutor".
        SCOPED_TRACE(c.values.begin()->first + " " + std::to_string(c.values.begin()->second) + " .. " +
                     c.values.rbegin()->first);
        // Puts back every key that the table uses before the case's own values go in. Without it
        // the -1 in bolt11 from the second case would still be saved in the box cases and add the
        // engine's effects to theirs.
        Seed({{"tutor", 0}, {"bolt11", 0}, {"box11", 0}, {"Part1Finish", 0}});
        Seed(c.values);
        TakeCalls();
        Enter();
        std::vector<std::string> effects = c.effects;
        // The same six effects close the list in each case, so the table holds just what comes
        // before them.
        for (const char* tail : {"smoke", "flower", "flower", "flower", "flower", "flower"}) effects.push_back(tail);
        EXPECT_EQ(Effects(), effects);
        EXPECT_EQ(logic_->GetTimerNames(), c.timers);
        EXPECT_EQ(TakeCalls(), c.calls);
    }
}

// The tutorial and the door: the piece, the button, the door open for three seconds, through it while the hint
// shows, and the tutorial's later stages written by the other scenes.
TEST_F(Script11Test, TheTutorialLeadsThroughTheDoorWhichStaysOpenThreeSeconds) {
    Enter();
    Click("_but12");
    EXPECT_EQ(Value("door11to12"), 0) << "the button waits for the tutorial's second stage";
    // Brings tutor to 1, the stage that shows the first hint. Taking pazzle03 hides that hint, and
    // the second wait of 5000 ms brings stage 2, from which the button works.
    Wait(5000);
    Click("pazzle03");
    EXPECT_FALSE(Shown("pazzle03"));
    EXPECT_FALSE(Shown("t_01"));
    EXPECT_EQ(items_->GetItemCount("pazzle"), 1);
    Wait(5000);
    EXPECT_EQ(Value("tutor"), 2);
    EXPECT_TRUE(Shown("t_02"));

    // The first press sets door11to12 to 1 and starts the timer 11but. The second finds the value
    // already at 1, so it may show a message but must not start the timer again.
    Click("_but12");
    Click("_but12");
    EXPECT_EQ(Value("door11to12"), 1);
    EXPECT_TRUE(Shown("but12"));
    EXPECT_TRUE(Shown("t_02b"));
    EXPECT_FALSE(Shown("t_02"));
    const std::vector<TString> timers = logic_->GetTimerNames();
    EXPECT_EQ(std::count(timers.begin(), timers.end(), TString("11but")), 1) << "a second press starts no second timer";
    EXPECT_TRUE(Shown("msg_already")) << "the pressed button says so";
    // The door runs through three values: 1 while the press is under way, 2 after 1000 ms when it
    // is open and leads on, and 0 again 3000 ms later. The sectors _level12 and _but12 swap with
    // it, so an open door can be entered but its button can't be pressed.
    Wait(1000);
    EXPECT_EQ(Value("door11to12"), 2);
    EXPECT_TRUE(Shown("door12"));
    EXPECT_TRUE(Enabled("_level12"));
    EXPECT_FALSE(Enabled("_but12"));
    Wait(3000);
    EXPECT_EQ(Value("door11to12"), 0);
    EXPECT_FALSE(Shown("door12"));
    EXPECT_FALSE(Enabled("_level12"));

    // The door has closed by now, so it is opened once more before going through. TakeCalls then
    // drops what was recorded so far, leaving the scene change as the one call to compare.
    Click("_but12");
    Wait(1000);
    TakeCalls();
    Click("_level12");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 12 0 -768 inside a run"});
    EXPECT_EQ(Value("tutor"), 3);
    EXPECT_FALSE(Shown("t_02b"));
    // Destroying the logic stands for leaving the scene. The saved value is then read straight
    // from the preferences with a default of -1, so the 0 proves that the key is there and was not
    // merely missing.
    logic_.reset();
    EXPECT_EQ(prefs_->GetInt("logicScript_door11to12", -1, TS50::TPrefsDB::kCurrentUser), 0)
        << "the door closes as the scene goes";

    // Skips to the stage that the other scenes write. The diving gear's task must exist as well,
    // because the two pictures taken below count as scoba12 pieces in it; they make 2 of 3, and
    // the third lies in the box.
    Seed({{"tutor", 5}, {"taskScoba", 1}});
    items_->actionTaskAdd("scoba", "scoba12", 3, "", 0);
    Enter();
    Wait(3000);
    EXPECT_EQ(Value("tutor"), 6);
    EXPECT_TRUE(Shown("t_04"));
    EXPECT_EQ(HintTarget(), "iscoba1");
    Click("iscoba1");
    Click("iscoba2");
    EXPECT_EQ(Value("tutor"), 7);
    EXPECT_FALSE(Shown("t_04"));
    EXPECT_EQ(items_->GetItemCount("scoba12"), 2);
}

// The engine: the key on three bolts, the task removed with the third (the key stays in it), the pipe and the "e"
// set fitted, the engine running on the event after both.
TEST_F(Script11Test, TheEngineStepsTakeEffectOnTheEventAfterTheirCount) {
    Seed({{"tutor", 3}});
    Enter();
    Click("_engine");
    EXPECT_FALSE(items_->logicTaskExist("tengine01")) << "the engine waits for the tutorial's fourth stage";
    // Seeded in the middle of the visit: the engine's rule reads tutor at the click, so the same
    // click that did nothing at 3 adds the task at 4 without entering anew.
    Seed({{"tutor", 4}});
    Click("_engine");
    ASSERT_TRUE(items_->logicTaskExist("tengine01"));
    EXPECT_EQ(Messages(), Names{"msg_enginekey"}) << "the new task says what the engine wants";
    items_->actionItemAdd("key11");

    // Pointing at a loose bolt while its key is in the panel gives the hover kind for a sector
    // that wants an item. The same check after the third bolt expects no hover at all.
    Move("_bolt02");
    EXPECT_EQ(logic_->GetHoverKind(), LevelLogic::kHoverSectorItem);
    Click("_bolt01", "key11");
    Click("_bolt02", "key11");
    EXPECT_EQ(Value("bolt11"), 2);
    EXPECT_TRUE(Shown("bolt01") && Shown("bolt02"));
    EXPECT_FALSE(Enabled("_bolt01"));
    EXPECT_FALSE(Shown("boltloose01") || Shown("boltloose02")) << "the fastened bolts cover the loose ones";
    EXPECT_TRUE(Shown("boltloose03"));
    // The third bolt brings bolt11 to 3 and removes the key's task within the click itself. The
    // engine's sector is shut off at the same time and comes back only with the repaired pictures,
    // so a click in between can't reach the engine.
    Click("_bolt03", "key11");
    EXPECT_EQ(Value("bolt11"), 3);
    EXPECT_EQ(Messages(), Names{"msg_bolts"}) << "the key's going is told";
    EXPECT_FALSE(items_->logicTaskExist("tengine01")) << "the key left the panel with the click that fastened the bolt";
    EXPECT_EQ(logic_->GetHoverKind(), LevelLogic::kHoverNone) << "the fastened bolt wants nothing more";
    EXPECT_FALSE(Enabled("_engine"));
    Move("_whell");
    EXPECT_FALSE(items_->logicTaskExist("tengine01"));
    EXPECT_FALSE(Enabled("_engine"));
    // The change of pictures hangs on time and not on the next event: the Move before it must
    // leave the sector disabled, and the wait of 1000 ms brings the repaired engine.
    Wait(1000);
    EXPECT_TRUE(Shown("engine01") && Shown("engine02a") && Shown("engine05"));
    EXPECT_FALSE(Shown("engine")) << "the repaired engine takes the broken one's place";
    EXPECT_TRUE(Enabled("_engine"));
    EXPECT_EQ(Effects().back(), "11steam");

    Click("ie01");
    EXPECT_TRUE(Shown("ie01")) << "the engine's parts are taken only once it asks for them";
    Click("_engine");
    ASSERT_TRUE(items_->logicTaskExist("tengine02"));
    EXPECT_EQ(Messages(), Names{"msg_engineparts"});
    // Lets the first message go. Otherwise it could still be on show after the second click, and
    // the check would pass even if that click said nothing.
    Wait(kMessageWaitMs);
    Click("_engine");
    EXPECT_EQ(Messages(), Names{"msg_engineparts"}) << "clicked again, the engine says again what it wants";
    Click("ie01");
    Click("truba01");
    EXPECT_EQ(items_->GetItemCount("e11"), 1);
    EXPECT_EQ(items_->GetItemCount("truba11"), 1);

    // The second argument of Click is the item in hand. Fitting the pipe takes bolt11 from 3 to 4,
    // and fitting the parts takes it from 4 to 5.
    Click("_engine", "truba11");
    EXPECT_EQ(Messages(), Names{"msg_pipe"}) << "the pipe says where it went";
    EXPECT_EQ(Value("bolt11"), 4);
    // The task keeps the parts alone, with their count: no fitted pipe is left in the panel to answer a click at
    // its last slot, where the parts then show.
    ASSERT_FALSE(items_->tasks.empty());
    // The last task in the list is the one the engine added. The reference points into the list
    // itself, so it has to be read before the later event that removes tengine02.
    const Brassmoor::GameItems::Task& engine = items_->tasks.back();
    EXPECT_EQ(engine.name, TString("tengine02"));
    EXPECT_EQ(engine.item1.name, TString("e11"));
    EXPECT_EQ(engine.item1.got, 1);
    // A need of 0 marks the second item's place as empty: e11 has moved up to the first place and
    // kept its count of 1.
    EXPECT_EQ(engine.item2.need, 0);
    for (const Brassmoor::GameItems::Task& task : items_->tasks)
        EXPECT_NE(task.item1.name, TString("truba11")) << task.name.CStr();
    EXPECT_TRUE(Shown("engine02b"));
    EXPECT_FALSE(Shown("engine02a"));
    EXPECT_EQ(Effects().back(), "steam11");
    Click("_engine", "e11");
    EXPECT_EQ(Messages(), Names{"msg_parts"}) << "the parts say where they went";
    EXPECT_EQ(Value("bolt11"), 5);
    EXPECT_TRUE(Shown("e04"));
    // The click with the parts leaves bolt11 at 5, and it is this next event, a mere pointer move,
    // that turns it into -1, removes the task and starts the running effects. A check for -1 right
    // after the click would fail.
    Move("_whell");
    EXPECT_EQ(Value("bolt11"), -1);
    EXPECT_FALSE(items_->logicTaskExist("tengine02"));
    EXPECT_FALSE(Shown("e04") || Shown("engine03") || Shown("engine04"));
    EXPECT_EQ(Effects().back(), "11engine04");
}

// The box, the lamp puzzle, the lever, the train and the end of the chapter, with what the host was asked.
// The engine, its loose bolts and the box say what they want until it is whole in the panel, then to take it from
// the panel and click here: the bolts' key, the engine's pipe or its parts (the pipe first), the box's nine lamps.
TEST_F(Script11Test, WhatTheEngineAndTheBoxWantSaysToTakeItFromThePanelOnceItIsWholeThere) {
    // The cases come mostly in pairs that differ by one piece, to find the exact point where the
    // message changes. With truba11 at 7 of 8 the engine names its parts, and at 8 of 8 it says to
    // take the pipe from the panel; the lamps do the same at 8 and 9 of 9.
    const struct {
        std::map<std::string, int> values;
        const char* task;
        const char* item;
        int need;
        int got;
        const char* place;
        const char* message;
    } cases[] = {
        {{{"tutor", 4}}, "tengine01", "key11", 1, 0, "_engine", "msg_enginekey"},
        {{{"tutor", 4}}, "tengine01", "key11", 1, 1, "_engine", "msg_takekey11"},
        {{{"tutor", 4}}, "tengine01", "key11", 1, 0, "_bolt02", "msg_enginekey"},
        {{{"tutor", 4}}, "tengine01", "key11", 1, 1, "_bolt02", "msg_takekey11"},
        {{{"tutor", 4}, {"bolt11", 3}}, "tengine02", "truba11", 8, 7, "_engine", "msg_engineparts"},
        {{{"tutor", 4}, {"bolt11", 3}}, "tengine02", "truba11", 8, 8, "_engine", "msg_taketruba11"},
        {{{"tutor", 4}, {"bolt11", 3}}, "tengine02", "e11", 7, 7, "_engine", "msg_takee11"},
        {{{"tutor", 7}, {"box11", 1}}, "tlamp11", "ilamp11", 9, 8, "_box", "msg_boxlamps"},
        {{{"tutor", 7}, {"box11", 1}}, "tlamp11", "ilamp11", 9, 9, "_box", "msg_takeilamp11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place) + " with " + std::to_string(c.got) + " of " + std::to_string(c.need) + " " +
                     c.item);
        // A task left by the case before would answer in place of the new one, so all three are
        // removed, and bolt11 and box11 go back to 0. The tutor key needs no reset, as each case
        // sets it.
        for (const char* task : {"tengine01", "tengine02", "tlamp11"}) items_->actionTaskDel(task);
        Seed({{"bolt11", 0}, {"box11", 0}});
        Seed(c.values);
        Task(c.task, c.item, c.need, c.got);
        Enter();
        Click(c.place);
        EXPECT_EQ(Messages(), Names{c.message});
        EXPECT_TRUE(TakeCalls().empty()) << "nothing opens";
    }
}

TEST_F(Script11Test, TheBoxLeverAndTrainFinishTheChapterAndTheBonusQuitsToTheMenu) {
    Seed({{"tutor", 7}});
    Enter();
    Move("_box");
    EXPECT_EQ(logic_->GetHoverKind(), LevelLogic::kHoverSector);
    EXPECT_TRUE(TakeCalls().empty()) << "pointing opens nothing";
    // A click on the shut box opens the code minigame and changes nothing yet. The script moves on
    // when it is told of the end by name, so the test reports MinigameFinished itself, here and
    // for the lamps, the train and the bonus.
    Click("_box");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameCode 11code item '' code 713 animation '' 0 ms"});
    logic_->MinigameFinished("11code");
    EXPECT_EQ(Value("box11"), 1);
    EXPECT_TRUE(Shown("boxdoor") && Shown("iscoba3"));

    Click("lamp01");
    EXPECT_TRUE(Shown("lamp01")) << "the lamp is taken only for the lamp task";
    // With box11 at 1 a click with an empty hand adds the lamp task and a message. The lamp
    // minigame opens later, when the box is clicked with ilamp11 in hand.
    Click("_box");
    ASSERT_TRUE(items_->logicTaskExist("tlamp11"));
    EXPECT_EQ(Messages(), Names{"msg_boxlamps"});
    Click("lamp01");
    EXPECT_EQ(items_->GetItemCount("ilamp11"), 1);
    EXPECT_TRUE(TakeCalls().empty());
    Click("_box", "ilamp11");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameRot 11lamp item '' code 0 animation '' 0 ms"});
    logic_->MinigameFinished("11lamp");
    EXPECT_EQ(Value("box11"), 2);
    EXPECT_FALSE(items_->logicTaskExist("tlamp11"));
    EXPECT_FALSE(Enabled("_box"));
    EXPECT_TRUE(Enabled("_boxstick"));
    EXPECT_TRUE(Shown("iscoba3")) << "the diving gear's third piece stays until it is taken";
    // The third gear picture has been on show since the box opened, but it counts only once its
    // task stands, so the task is added just before the click.
    Seed({{"taskScoba", 1}});
    items_->actionTaskAdd("scoba", "scoba12", 3, "", 0);
    Click("iscoba3");
    EXPECT_EQ(items_->GetItemCount("scoba12"), 1);
    EXPECT_FALSE(Shown("iscoba3"));

    // The lever puts box11 at 3 and the train's value 11svetofor at 1. Going from 1 to 2 needs an
    // event that finds bolt11 at -1: the first Move below finds 0 and changes nothing, the second
    // finds -1 and shows the train's button.
    Click("_boxstick");
    EXPECT_EQ(Value("box11"), 3);
    EXPECT_EQ(Value("11svetofor"), 1);
    EXPECT_TRUE(Shown("boxarrowdone"));
    EXPECT_EQ(Effects().back(), "11boxgreen");
    Move("_whell");
    EXPECT_EQ(Value("11svetofor"), 1) << "the train waits for the engine";
    Seed({{"bolt11", -1}});
    Move("_whell");
    EXPECT_EQ(Value("11svetofor"), 2);
    EXPECT_TRUE(Shown("trainbut") && Enabled("_trainbut"));
    EXPECT_TRUE(images_->FindAnimation("but")->playing);

    Click("_trainbut");
    EXPECT_TRUE(Shown("trainbuton") && Shown("traindoor") && Enabled("_traindoor"));
    EXPECT_FALSE(Enabled("_trainbut"));
    Click("_traindoor");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigamePhotoExt 11train item '' code 0 animation '' 0 ms"});
    // The end of the train minigame sets Part1Finish and opens the bonus straight away. When the
    // bonus ends the host is asked to quit to the puzzle.
    logic_->MinigameFinished("11train");
    EXPECT_EQ(Value("Part1Finish"), 1);
    EXPECT_FALSE(Enabled("_traindoor") || Enabled("_11spy"));
    EXPECT_EQ(TakeCalls(),
              std::vector<std::string>{"open MinigameBonus bonus01 item '' code 0 animation 'b01' 20000 ms"});
    logic_->MinigameFinished("bonus01");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"quitpuzzle 23 1"});
    // A name that no callback answers to must pass without a call to the host.
    logic_->MinigameFinished("nosuch");
    EXPECT_TRUE(TakeCalls().empty());
}

// The same sector does two things depending on door11Spy: at 0 a click opens the flap and sets 1,
// at 1 a click opens the peep view.
TEST_F(Script11Test, TheFlapOpensFiveSecondsAndOnlyAnOpenFlapLeadsIntoThePeepView) {
    Enter();
    Click("_11spy");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(Value("door11Spy"), 1);
    EXPECT_TRUE(Shown("spydoor"));
    Click("_11spy");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameSpy 11spy item '' code 0 animation '' 0 ms"});
    Wait(5000);
    EXPECT_EQ(Value("door11Spy"), 0);
    EXPECT_FALSE(Shown("spydoor"));
}

// Finding the hint's target runs the script's rules without a click, so values and host calls must
// come out untouched. With tutor at 7 the targets go from pazzle01 to pazzle04 once the first two
// are taken; pazzle03 does not come next.
TEST_F(Script11Test, AHintRunFiresNoClickRuleAndPointsAtTheFirstPictureAskedFor) {
    Seed({{"tutor", 7}});
    Enter();
    EXPECT_EQ(HintTarget(), "pazzle01");
    Click("pazzle01");
    Click("pazzle02");
    EXPECT_EQ(HintTarget(), "pazzle04");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(Value("door11Spy"), 0);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 2);
}

// The hint points at what may be taken, then at the next thing to use or open here, else at the way up: the box for
// its code, its lamp task and its lamps once all are in the panel, the lever, the engine and its loose bolts once
// the key is in the panel, the repaired engine, its pipe and parts, the flap while its part waits, the train, and
// the door's button. Each case is a visit with the earlier play's values, tasks and shown pictures; the pictures to
// take are gone unless a case shows them.
TEST_F(Script11Test, TheHintPointsAtTheNextThingToUseOrOpenOnceNothingIsLeftToTake) {
    struct Case {
        const char* what;
        std::map<std::string, int> values;
        std::vector<std::vector<std::string>> tasks;  // task, item, need, got
        Names shown;                                  // by the earlier play; "engine01" in place of "engine"
        const char* target;
    };
    // Steps are tried in an order, so a case must rule out the ones before it. The engine cases
    // put box11 at 3, for a box with work left would take the hint first. Missing pieces give no
    // step of their own: lamps at 8 of 9 lead to the way up, but12up, and at 9 of 9 back to the
    // box.
    const Case cases[] = {
        {"the shut box", {}, {}, {}, "box"},
        {"the open box before its lamp task", {{"box11", 1}}, {}, {"boxdoor"}, "box"},
        {"lamps still missing",
         {{"box11", 1}, {"bolt11", -1}},
         {{"tlamp11", "ilamp11", "9", "8"}},
         {"boxdoor"},
         "but12up"},
        {"the lamps all in the panel", {{"box11", 1}}, {{"tlamp11", "ilamp11", "9", "9"}}, {"boxdoor"}, "box"},
        {"the lamps in their rows", {{"box11", 2}}, {}, {}, "boxarrow"},
        {"the engine not yet asked", {{"box11", 3}, {"tutor", 4}}, {}, {}, "engine"},
        {"the engine's key still in the pool", {{"box11", 3}}, {{"tengine01", "key11", "1", "0"}}, {}, "but12up"},
        {"the engine's key in the panel", {{"box11", 3}}, {{"tengine01", "key11", "1", "1"}}, {}, "boltloose01"},
        {"the repaired engine", {{"box11", 3}, {"bolt11", 3}}, {}, {"engine01"}, "engine01"},
        {"the peep view's part waits",
         {{"box11", 3}, {"bolt11", 3}},
         {{"tengine02", "truba11", "8", "3"}},
         {"engine01"},
         "spyflap"},
        {"the pipe whole",
         {{"box11", 3}, {"bolt11", 3}, {"c1_spypart", 1}},
         {{"tengine02", "truba11", "8", "8"}},
         {"engine01"},
         "engine01"},
        {"the parts still missing",
         {{"box11", 3}, {"bolt11", 3}, {"c1_spypart", 1}},
         {{"tengine02", "truba11", "8", "3"}},
         {"engine01"},
         "but12up"},
        {"the train's button", {{"box11", 3}, {"bolt11", -1}, {"11svetofor", 2}}, {}, {"trainbut"}, "trainbut"},
        {"the train's door", {{"box11", 3}, {"bolt11", -1}, {"11svetofor", 2}}, {}, {"traindoor"}, "traindoor"},
        {"the door open", {{"box11", 3}, {"bolt11", -1}, {"door11to12", 2}}, {}, {"door12"}, "door12"},
        {"a piece left", {{"box11", 3}}, {}, {"pazzle04"}, "pazzle04"},
        {"the chapter finished", {{"box11", 3}, {"bolt11", -1}, {"Part1Finish", 1}}, {}, {}, "none"},
    };
    // Any of these on show would be hinted before the things to use, so each visit hides them
    // after Enter and then shows the case's own pictures. The case with pazzle04 brings one of
    // them back to prove that it wins.
    const Names takeable = {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05", "lamp01",
                            "iscoba1",  "iscoba2",  "ie01",     "ie02",     "truba01"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seed({{"tutor", 7},
              {"box11", 0},
              {"bolt11", 0},
              {"11svetofor", 0},
              {"door11to12", 0},
              {"c1_spypart", 0},
              {"Part1Finish", 0}});
        Seed(c.values);
        // Clears the whole task list rather than single names, so the counts come from the case
        // alone: pieces added again to an old task would make 3 of 8 into more.
        items_->tasks.clear();
        for (const auto& t : c.tasks) Task(t[0].c_str(), t[1].c_str(), std::stoi(t[2]), std::stoi(t[3]));
        logic_.reset();
        images_.reset();
        Enter();
        for (const std::string& picture : takeable) images_->actionImageShow(picture.c_str(), false);
        for (const std::string& picture : c.shown) images_->actionImageShow(picture.c_str(), true);
        // The two engine pictures stand for one engine before and after repair. Showing engine01
        // by hand doesn't hide the other, so the test does it, and puts the broken one back at the
        // end of the case.
        const bool repaired = Shown("engine01");
        if (repaired) images_->actionImageShow("engine", false);
        TakeCalls();
        // Turns the hint's point into a picture name. A picture counts only if it holds the point
        // and is on show, so a hidden one lying at the same spot is not taken for the target.
        EXPECT_EQ(HintTarget([this](const PictureRecord& p, float x, float y) {
                      return Holds(p, x, y) && Shown(LeafOf(p.name));
                  }),
                  c.target);
        EXPECT_TRUE(TakeCalls().empty()) << "a hint opens nothing";
        logic_->GetTips().EndTip();
        for (const std::string& picture : c.shown) images_->actionImageShow(picture.c_str(), false);
        if (repaired) images_->actionImageShow("engine", true);
    }
}

// A held item used where it does not go (the key on the box or the engine, the pipe on a bolt, the lamps on the
// button, ...) is answered with a message and the refusal sound and changes nothing; the message goes after a few
// seconds. The key on a loose bolt is no wrong use.
TEST_F(Script11Test, AThingUsedWhereItDoesNotGoIsAnsweredAndChangesNothing) {
    // The accepted use, the key on _bolt02, has to stay last. It brings bolt11 to 1, while each
    // refused case checks that bolt11 is still 0.
    const struct {
        const char* place;
        const char* held;
        bool refused;
    } cases[] = {
        {"_box", "key11", true}, {"_engine", "key11", true},  {"_bolt01", "truba11", true}, {"_but12", "ilamp11", true},
        {"_11spy", "e11", true}, {"_whell", "scoba12", true}, {"_bolt02", "key11", false},
    };
    Seed({{"tutor", 7}, {"box11", 0}});
    // Added once, before the loop: the task with its key stays in the panel over the repeated
    // visits.
    Task("tengine01", "key11", 1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place) + " with " + c.held);
        Enter();
        // The counter of played sounds runs on over the cases, so only the difference around the
        // click tells whether this one was refused.
        const int refusals = Brassmoor::gGameSound->TimesPlayed("sfxC1NoUse");
        Click(c.place, c.held);
        EXPECT_EQ(Brassmoor::gGameSound->TimesPlayed("sfxC1NoUse") - refusals, c.refused ? 1 : 0);
        EXPECT_EQ(Messages(), c.refused ? Names{"msg_nouse"} : Names{});
        if (!c.refused) continue;
        EXPECT_TRUE(TakeCalls().empty()) << "nothing opens";
        EXPECT_EQ(Value("bolt11"), 0);
        EXPECT_EQ(Value("door11Spy"), 0);
        Wait(kMessageWaitMs);
        EXPECT_EQ(Messages(), Names{}) << "the message went";
    }
    EXPECT_EQ(Value("bolt11"), 1) << "the key fastened a bolt";
}

// Every name the script uses is in the generated scene, and a run through every rule and callback of the script
// logs nothing missing.
TEST_F(Script11Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    const char* const pictures[] = {"t_01",          "t_02",         "t_02b",
                                    "t_04",          "door12",       "but12",
                                    "spydoor",       "boxdoor",      "boxarrow",
                                    "boxarrowdone",  "bolt01",       "bolt02",
                                    "bolt03",        "engine01",     "engine02a",
                                    "engine02b",     "engine03",     "engine04",
                                    "engine05",      "e01",          "e02",
                                    "e03",           "e04",          "e05",
                                    "e06",           "e07",          "trainbut",
                                    "trainbuton",    "traindoor",    "iscoba1",
                                    "iscoba2",       "iscoba3",      "lamp01",
                                    "lamp01done",    "ie01",         "ie02",
                                    "truba01",       "pazzle01",     "pazzle02",
                                    "pazzle03",      "pazzle04",     "pazzle05",
                                    "pazzle01done",  "pazzle02done", "pazzle03done",
                                    "pazzle04done",  "pazzle05done", "box",
                                    "engine",        "boltloose01",  "boltloose02",
                                    "boltloose03",   "spyflap",      "but12up",
                                    "msg_enginekey", "msg_bolts",    "msg_engineparts",
                                    "msg_pipe",      "msg_parts",    "msg_boxlamps",
                                    "msg_nouse"};
    const char* const sectors[] = {"_whell",     "_engine",  "_bolt01", "_bolt02", "_bolt03", "_trainbut",
                                   "_traindoor", "_level12", "_but12",  "_11spy",  "_box",    "_boxstick"};
    const char* const effects[] = {"smoke", "steam11", "11steam",    "11boxred",   "11boxgreen",
                                   "11e01", "11e02",   "11e03",      "11e04",      "11e05",
                                   "11e06", "11e07",   "11engine03", "11engine04", "flower"};
    const char* const sounds[] = {"sfxP1Whell",         "sfxP1Bolt",         "sfxP1EngineWork", "sfxP1Door03",
                                  "sfxP1DoorBut",       "sfxP1DoorPechOpen", "sfxP1Svetofor03", "sfxP1Svetofor01",
                                  "sfxP1Svetofor02",    "bonus011",          "sfxP1Door01",     "sfxP1Door02",
                                  "sfxP1DoorPechClose", "sfxC1NoUse"};
    const char* const items[] = {"pazzle", "key11", "truba11", "e11", "ilamp11", "scoba12"};
    // Searches any of the index's record lists. The key argument picks the text to compare from a
    // record, as the lists hold different record types.
    const auto has = [](const auto& records, const std::string& name, auto key) {
        for (const auto& r : records)
            if (key(r) == name) return true;
        return false;
    };
    for (const char* p : pictures)
        EXPECT_TRUE(has(index_.pictures, std::string("levels/11/") + p, [](const PictureRecord& r) { return r.name; }))
            << p;
    for (const char* s : sectors)
        EXPECT_TRUE(has(index_.sectors, std::string("levels/11/") + s, [](const SectorRecord& r) { return r.name; }))
            << s;
    // The same animation name may stand in another scene, so the key gives the name only for
    // records of levels/11 and an empty text for the rest.
    for (const char* a : {"whell", "but"})
        EXPECT_TRUE(has(index_.anims, a, [](const Named& r) { return r.first == "levels/11" ? r.second : ""; })) << a;
    for (const char* e : effects) EXPECT_TRUE(has(index_.scripts, e, [](const Named& r) { return r.first; })) << e;
    for (const char* s : sounds) EXPECT_TRUE(has(index_.sounds, s, [](const Named& r) { return r.first; })) << s;
    for (const char* i : items)
        EXPECT_TRUE(has(index_.pictures, std::string("levels/items/") + i, [](const PictureRecord& r) {
            return r.name;
        })) << i;
    // The key returns the folder only if all four coordinates fit. A rope of this scene at another
    // place gives an empty text and doesn't count.
    EXPECT_TRUE(has(index_.ropes, "levels/11", [](const RopeRecord& r) {
        return r.x1 == 338 && r.y1 == 174 && r.x2 == 883 && r.y2 == 397 ? r.folder : "";
    }));

    // Starts from a repaired engine and the last hint of the tutorial, so that one visit can go
    // through pipe, parts, box, lever, train and bonus. The clicks keep the order the rules need,
    // such as _11spy twice, first for the flap and then for the view.
    Seed({{"tutor", 5}, {"taskScoba", 1}, {"bolt11", 3}});
    Enter();
    Wait(3000);
    for (const char* name : {"_whell", "_11spy", "_11spy", "iscoba1", "_engine", "ie01", "ie02", "truba01", "pazzle01",
                             "pazzle02", "pazzle04", "pazzle05", "_box"})
        Click(name);
    Click("_engine", "truba11");
    Click("_engine", "e11");
    Move("_whell");
    for (const char* name : {"11code", "11lamp"}) logic_->MinigameFinished(name);
    Click("_boxstick");
    Move("_whell");
    Click("_trainbut");
    Click("_traindoor");
    for (const char* name : {"11train", "bonus01"}) logic_->MinigameFinished(name);
    // Outlasts the flap's 5000 ms, so its closing runs too. Setting tutor back to 2 then lets the
    // button work, and destroying the logic after the change runs the script's leaving step.
    Wait(6000);
    Seed({{"tutor", 2}});
    Click("_but12");
    Wait(1000);
    Click("_level12");
    logic_.reset();
    // A second visit is needed for the bolts: the first left the engine running with bolt11 at -1,
    // past every step with the key. From 0 the engine asks for the key again, and box11 at 1 gives
    // the lamp task.
    Seed({{"bolt11", 0}, {"tutor", 4}, {"box11", 1}});
    Enter();
    Click("_engine");
    Click("_box");
    Click("lamp01");
    for (const char* bolt : {"_bolt01", "_bolt02", "_bolt03"}) Click(bolt, "key11");
    Move("_whell");
    Wait(1000);
    // Read last, when both runs are over, so a line logged at any step fails the test and is
    // printed with it.
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
