/*
 * Checks what a scene's Lua scripts can ask and do through LevelLogic. Build makes a logic from a
 * logic script and a start script: start.lua runs first, then logic.lua runs for a first hover and
 * again on later moves, clicks and tips, its questions answered by the kind of run, the point and
 * the held item. Other tests follow timers from their start through their keeping in the
 * preferences to the teardown, where logic_.reset() fires what is pending. Pictures, items,
 * preferences and the host live outside the logic, so they can be read after it is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/items/flyingitems.h"
#include "game/scene/leveltips.h"
#include "tests/game/scene/levellogictest.h"

namespace game_test {
namespace {

using Brassmoor::LevelLogic;

// A click question is true only in a click run over its target, so a script can act on the answer
// without asking which run it is in. The hover kind is a side effect of asking: 1 for a sector to
// click, 2 for a sector that wants an item not held, 0 otherwise. Holding any item takes away the
// plain sector's sign.
TEST_F(LevelLogicTest, QuestionsAnswerByRunKindHeldItemAndPointer) {
    struct Case {
        const char* question;
        RunKind run;
        const int* point;
        const char* held;
        const char* answer;
        int hover;
    };
    const Case cases[] = {
        {"logicSectorClick('_door')", RunKind::kClick, kDoor, "", "true", 1},
        {"logicSectorClick('_door')", RunKind::kMove, kDoor, "", "false", 1},
        {"logicSectorClick('_door')", RunKind::kTip, kDoor, "", "false", 1},
        {"logicSectorClick('_door')", RunKind::kClick, kNowhere, "", "false", 0},
        {"logicSectorClick('_door')", RunKind::kClick, kDoor, "gear", "false", 0},
        {"logicSectorClick('_nosuch')", RunKind::kClick, kDoor, "", "false", 0},
        {"logicSectorItemClick('_door', 'gear')", RunKind::kClick, kDoor, "gear", "true", 0},
        {"logicSectorItemClick('_door', 'gear')", RunKind::kClick, kDoor, "key", "false", 2},
        {"logicSectorItemClick('_door', 'gear')", RunKind::kClick, kDoor, "", "false", 2},
        {"logicSectorItemClick('_door', 'gear')", RunKind::kMove, kDoor, "", "false", 2},
        {"logicSectorItemClick('_door', 'gear')", RunKind::kMove, kDoor, "gear", "false", 0},
        {"logicSectorItemClick('_door', 'gear')", RunKind::kClick, kNowhere, "gear", "false", 0},
        {"logicSectorItemClick('_door', 'gear')", RunKind::kTip, kDoor, "gear", "false", 0},
        {"logicImageClick('lamp')", RunKind::kClick, kLamp, "", "true", 0},
        {"logicImageClick('lamp')", RunKind::kMove, kLamp, "", "false", 0},
        {"logicImageClick('lamp')", RunKind::kTip, kLamp, "", "false", 0},
        {"logicImageClick('lamp')", RunKind::kClick, kLamp, "gear", "false", 0},
        {"logicImageClick('lamp')", RunKind::kClick, kNowhere, "", "false", 0},
        {"logicImageClick('key')", RunKind::kClick, kLamp, "", "false", 0},
        {"logicDebugClick('lamp')", RunKind::kClick, kLamp, "", "false", 0},
        {"logicImageVisible('lamp')", RunKind::kMove, kNowhere, "", "true", 0},
        {"logicImageVisible('key')", RunKind::kTip, kNowhere, "", "false", 0},
        {"logicTaskExist('chest')", RunKind::kTip, kNowhere, "", "true", 0},
        // A click in the sector whatever is held, which gives the pointer no sign.
        {"logicSectorAnyClick('_door')", RunKind::kClick, kDoor, "", "true", 0},
        {"logicSectorAnyClick('_door')", RunKind::kClick, kDoor, "gear", "true", 0},
        {"logicSectorAnyClick('_door')", RunKind::kMove, kDoor, "", "false", 0},
        {"logicSectorAnyClick('_door')", RunKind::kTip, kDoor, "", "false", 0},
        {"logicSectorAnyClick('_door')", RunKind::kClick, kNowhere, "", "false", 0},
        // The chest's key, one wanted and none found.
        {"logicItemComplete('key')", RunKind::kMove, kNowhere, "", "false", 0},
        {"logicItemComplete('rope')", RunKind::kMove, kNowhere, "", "false", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.question) + " held '" + c.held + "' at " + std::to_string(c.point[0]));
        const std::string script = std::string("answer = tostring(") + c.question + ")";
        LevelLogic& logic = Build(script.c_str());
        items_->selected = c.held;
        RunEvent(logic, c.run, c.point);
        EXPECT_EQ(Global("answer"), c.answer);
        // Tip rows fill the hover column but are not compared with it.
        if (c.run != RunKind::kTip) {
            EXPECT_EQ(logic.GetHoverKind(), c.hover);
        }
    }
    items_->selected = "";
}

TEST_F(LevelLogicTest, HoverKindChoosesThePointerIcon) {
    LevelLogic& logic = Build("logicSectorClick('_door') logicSectorItemClick('_door', 'gear')");
    logic.OnMouseMove(kDoor);
    EXPECT_STREQ(LevelLogic::HoverIcon(logic.GetHoverKind()), "qen/gear_item");
    EXPECT_EQ(logic.GetHoveredSector(), "_door");

    Build("logicSectorClick('_door')");
    logic_->OnMouseMove(kDoor);
    EXPECT_STREQ(LevelLogic::HoverIcon(logic_->GetHoverKind()), "qen/gear");
    logic_->OnMouseMove(kNowhere);
    EXPECT_EQ(LevelLogic::HoverIcon(logic_->GetHoverKind()), nullptr);
    EXPECT_EQ(logic_->GetHoveredSector(), "");
}

// A click that disables the sector it acts on leaves no icon asking for an item there, though the pointer has not
// moved; a sector still enabled keeps its icon.
TEST_F(LevelLogicTest, TheIconGoesWithTheSectorTheClickDisables) {
    // With the gear held, the first question still wants a key and so sets the item sign, while
    // the second takes the gear and disables the sector in the same run. The sign set earlier in
    // that run has to be dropped at its end, since no move follows to clear it.
    LevelLogic& logic = Build(
        "logicSectorItemClick('_door', 'key') "
        "if logicSectorItemClick('_door', 'gear') then actionSectorEnable('_door', false) end");
    items_->selected = "gear";
    logic.OnMouseMove(kDoor);
    EXPECT_EQ(logic.GetHoverKind(), LevelLogic::kHoverSectorItem) << "the door takes the gear";
    logic.OnClick(kDoor);
    EXPECT_FALSE(images_->FindSector("_door")->enabled) << "the click took the gear";
    EXPECT_EQ(logic.GetHoverKind(), LevelLogic::kHoverNone) << "the door took it and wants nothing more";
    logic.OnMouseMove(kDoor);
    EXPECT_EQ(logic.GetHoverKind(), LevelLogic::kHoverNone);
    items_->selected = "";
}

TEST_F(LevelLogicTest, StartRunsThenOneHoverRunAtTheOrigin) {
    // Each run of logic.lua adds to seen, so the text records the order and number of runs: the
    // start, one run that is not a click, then the click.
    Build("seen = (seen or '') .. ',logic' .. tostring(logicSectorClick('_door')) hovered = logicImageClick('lamp')",
          "seen = 'start'");
    EXPECT_EQ(Global("seen"), "start,logicfalse");
    EXPECT_EQ(logic_->GetHoverKind(), 0);
    logic_->OnClick(kDoor);
    EXPECT_EQ(Global("seen"), "start,logicfalse,logictrue");
}

TEST_F(LevelLogicTest, TipTargetsAreTheVisiblePicturesAskedInScriptOrder) {
    struct Case {
        const char* logic;
        bool shown;
        float x;
    };
    // The lamp's target is at x 110 and the coin's at 310. The hidden key and the unknown nosuch
    // are passed over for the next picture asked, and sector questions offer no target.
    const Case cases[] = {
        {"logicImageClick('coin') logicImageClick('lamp')", true, 310.0f},
        {"logicImageClick('key') logicImageClick('nosuch') logicImageClick('lamp')", true, 110.0f},
        {"logicImageClick('key') logicImageClick('nosuch')", false, 0.0f},
        {"logicSectorClick('_door') logicSectorItemClick('_door', 'gear')", false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        // The count is set to 5 both here and in the tips: both must drop to 0 when a tip is
        // shown, and both must stay when no target is found.
        prefs_->SetInt("gameTips", 5, TS50::TPrefsDB::kCurrentUser, false);
        LevelLogic& logic = Build(c.logic);
        logic.GetTips().count = 5;
        logic.DoTip();
        EXPECT_EQ(logic.GetTips().showing, c.shown);
        if (c.shown) {
            EXPECT_FLOAT_EQ(logic.GetTips().tipTarget.x, c.x);
            EXPECT_FLOAT_EQ(logic.GetTips().tipTarget.y, 110.0f);
            EXPECT_EQ(logic.GetTips().count, 0);
            EXPECT_EQ(prefs_->GetInt("gameTips", -1, TS50::TPrefsDB::kCurrentUser), 0);
        } else {
            EXPECT_EQ(logic.GetTips().count, 5);
            EXPECT_EQ(prefs_->GetInt("gameTips", -1, TS50::TPrefsDB::kCurrentUser), 5);
        }
    }
}

TEST_F(LevelLogicTest, AClickAHintFlyerCatchesRunsNoLogic) {
    // Building makes the first run and the move the second, so runs staying at 2 shows that the
    // click never reached the script.
    LevelLogic& logic = Build("runs = (runs or 0) + 1 clicked = logicSectorClick('_door')");
    logic.OnMouseMove(kDoor);
    ASSERT_FALSE(logic.GetTips().flyers.empty());
    const Brassmoor::LevelTips::TipFlyer& flyer = logic.GetTips().flyers.front();
    const int at[2] = {static_cast<int>(std::lround(flyer.base.x + flyer.offset.x)),
                       static_cast<int>(std::lround(flyer.base.y + flyer.offset.y))};
    logic.OnClick(at);
    EXPECT_EQ(Global("runs"), "2");
    EXPECT_EQ(logic.GetHoverKind(), 1);
}

TEST_F(LevelLogicTest, GlobalsArePerPlayerIntegersClampedFromLua) {
    Build("");
    EXPECT_TRUE(Lua("unset = actionGetGlobal('neverSet')"));
    EXPECT_EQ(Global("unset"), "0");
    struct Case {
        const char* value;
        int stored;
    };
    // Fractions are cut toward zero, NaN becomes 0, and values beyond the range of int stop at its
    // ends. Numeric text counts as its number, other text and nil as 0. The lowest int is written
    // as a difference because 2147483648 does not fit an int.
    const Case cases[] = {{"42", 42},   {"-3.7", -3}, {"0/0", 0}, {"1e12", 2147483647}, {"-1e12", -2147483647 - 1},
                          {"'12'", 12}, {"'x'", 0},   {"nil", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(Lua((std::string("actionSetGlobal('v', ") + c.value + ") got = actionGetGlobal('v')").c_str()));
        // The fallback of -99 tells a stored 0 from a value that was never written.
        EXPECT_EQ(prefs_->GetInt("logicScript_v", -99, TS50::TPrefsDB::kCurrentUser), c.stored);
        EXPECT_EQ(Global("got"), std::to_string(c.stored));
    }
}

TEST_F(LevelLogicTest, GameWindowCommandsExistOnlyWithAHost) {
    Build("", "actionChangeLevel('13', 0, -768) actionQuit('12') actionQuitPuzzle('23', 0/0)");
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"change 13 0 -768", "quit 12", "quitpuzzle 23 0"}));

    host_.calls.clear();
    // With its logic set, the host also notes that a run is going on, which shows that the command
    // is carried out at once, in the middle of the run. 1e10 is clamped to the highest int and NaN
    // becomes 0.
    host_.logic = &Build("if logicSectorClick('_door') then actionChangeLevel('13', 1e10, 0/0) end");
    logic_->OnClick(kDoor);
    EXPECT_FALSE(logic_->IsRunning());
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"change 13 2147483647 0 inside a run"}));
    // Cleared before the next Build replaces the logic this points to.
    host_.logic = nullptr;

    host_.calls.clear();
    // The last argument leaves the host out; the three window commands are then nil in Lua, while
    // actionSound is still a function.
    Build("", "kind = type(actionChangeLevel) .. type(actionQuit) .. type(actionQuitPuzzle) .. type(actionSound)",
          false);
    EXPECT_EQ(Global("kind"), "nilnilnilfunction");
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(LevelLogicTest, TimersFireInStartOrderOnceTheirTimeHasRun) {
    // One name may run twice, and timers due in the same walk fire in the order they were started:
    // b and c at 100 ms, the second b at 200, a at 300.
    Build("", R"(
        fired = ''
        function timerFinished(name) fired = fired .. name end
        actionTimer('a', 300) actionTimer('b', 100) actionTimer('c', 100) actionTimer('b', 200)
    )");
    logic_->UpdateTimers();
    EXPECT_EQ(Global("fired"), "");
    time_.Advance(100);
    logic_->UpdateTimers();
    EXPECT_EQ(Global("fired"), "bc");
    time_.Advance(100);
    logic_->UpdateTimers();
    EXPECT_EQ(Global("fired"), "bcb");
    time_.Advance(100);
    logic_->UpdateTimers();
    EXPECT_EQ(Global("fired"), "bcba");
    EXPECT_TRUE(logic_->GetTimerNames().empty());
}

TEST_F(LevelLogicTest, ATimerRestartedWithZeroMsFromItsCallbackFiresOnTheNextWalk) {
    // A timer started during a walk is left to the next one; otherwise this callback would bring n
    // to 50 within the first walk.
    Build("", R"(
        n = 0
        function timerFinished(name) n = n + 1 if n < 50 then actionTimer(name, 0) end end
        actionTimer('loop', 0)
    )");
    logic_->UpdateTimers();
    EXPECT_EQ(Global("n"), "1");
    logic_->UpdateTimers();
    EXPECT_EQ(Global("n"), "2");
    EXPECT_EQ(logic_->GetTimerNames(), (std::vector<TS50::TString>{"loop"}));
}

TEST_F(LevelLogicTest, PendingTimersAndTheTimersTheyStartFireAtTeardownInStartOrder) {
    // Teardown does not look at the time: a with 5000 ms fires before b with 10 because it was
    // started first, and the timer that a's callback starts comes after both. The type in the text
    // shows that the script's commands still exist at that point.
    Build("", R"(
        function timerFinished(name)
            actionQuit(name .. ' ' .. type(actionGetGlobal))
            if name == 'a' then actionTimer('chained', 60000) end
        end
        actionTimer('a', 5000) actionTimer('b', 10)
    )");
    logic_.reset();
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"quit a function", "quit b function", "quit chained function"}));
}

TEST_F(LevelLogicTest, TeardownStopsATimerChainThatNeverEndsAfterItsRounds) {
    // Each round fires the one pending timer, which starts itself again, so the host calls count
    // the rounds. Without a limit the teardown would never end.
    Build("", "function timerFinished(name) actionQuit(name) actionTimer(name, 0) end actionTimer('forever', 0)");
    logic_.reset();
    EXPECT_EQ(host_.calls.size(), static_cast<std::size_t>(LevelLogic::kTeardownTimerRounds));
    EXPECT_TRUE(LogHas("still starts timers after"));
}

// The pending timers are kept with the player's values as they change, so what a program that ended leaves (the
// last commit) starts them again with the scene: each once, besides those the scene's start starts itself, with
// any name. A teardown fires them and keeps none.
TEST_F(LevelLogicTest, KeptTimersStartAgainWithTheSceneOnceEach) {
    const char* start =
        "fired = '' function timerFinished(name) fired = fired .. '[' .. name .. ']' end "
        "actionTimer('door', 1000)";
    Build("", start);
    // The name holds both separators, the escape sign and a newline, which are stored as %3A, %3B,
    // %25 and %0A so that the entry can be split again. The second door is a timer of its own.
    ASSERT_TRUE(Lua("actionTimer('odd:na;me%\\n', 200) actionTimer('door', 500)"));
    const TS50::TString kept = prefs_->GetString(LevelLogic::kTimersKey, "", TS50::TPrefsDB::kCurrentUser);
    EXPECT_EQ(std::string(kept.CStr()), dir_ + ":1000:door;" + dir_ + ":200:odd%3Ana%3Bme%25%0A;" + dir_ + ":500:door");
    logic_.reset();
    EXPECT_EQ(std::string(prefs_->GetString(LevelLogic::kTimersKey, "x", TS50::TPrefsDB::kCurrentUser).CStr()), "");

    // Puts back what was stored before the teardown, as if the program had ended without one. The
    // logic is made directly because Build would use a new folder, and kept timers belong to their
    // scene's folder.
    prefs_->SetString(LevelLogic::kTimersKey, kept, TS50::TPrefsDB::kCurrentUser, false);
    logic_ = std::make_unique<LevelLogic>(dir_.c_str(), *images_, &host_, items_.get(), *prefs_);
    // The door that the start script starts stands for the kept 1000 ms door, which is not started
    // a second time; the other two follow in their kept order.
    EXPECT_EQ(logic_->GetTimerNames(), (std::vector<TS50::TString>{"door", "odd:na;me%\n", "door"}));
    time_.Advance(1000);
    logic_->UpdateTimers();
    EXPECT_EQ(Global("fired"), "[door][odd:na;me%\n][door]");
    EXPECT_EQ(std::string(prefs_->GetString(LevelLogic::kTimersKey, "x", TS50::TPrefsDB::kCurrentUser).CStr()), "");
}

// Values written before timers were kept have none; a damaged entry is logged and dropped, the sound ones start and
// another scene's stay kept for it.
TEST_F(LevelLogicTest, ADamagedKeptTimerIsLoggedAndDroppedAndTheRestStart) {
    // The folder the next Build will use, so that the entries belong to the scene it makes.
    const std::string dir = "levels/l" + std::to_string(sFolder + 1);
    const std::string other = "levels/other:0:waits";
    // Five entries are damaged: a time that is no number, a missing name, a bad escape, a time too
    // large and a name with a zero byte. The empty piece between the two semicolons is not
    // counted.
    const std::string stored = dir + ":100:good;" + dir + ":x:letters;" + dir + ":5;%ZZ:1:hex;" + dir +
                               ":99999999999:long;" + dir + ":1:ze%00ro;;" + other + ";" + dir + ":0:now";
    prefs_->SetString(LevelLogic::kTimersKey, stored.c_str(), TS50::TPrefsDB::kCurrentUser, false);
    Build("", "");
    EXPECT_EQ(logic_->GetTimerNames(), (std::vector<TS50::TString>{"good", "now"}));
    std::size_t damaged = 0;
    for (std::size_t at = LogText().find("is damaged and dropped"); at != std::string::npos;
         at = LogText().find("is damaged and dropped", at + 1))
        ++damaged;
    EXPECT_EQ(damaged, 5u);
    EXPECT_EQ(std::string(prefs_->GetString(LevelLogic::kTimersKey, "", TS50::TPrefsDB::kCurrentUser).CStr()),
              other + ";" + dir + ":100:good;" + dir + ":0:now");

    prefs_->SetString(LevelLogic::kTimersKey, "", TS50::TPrefsDB::kCurrentUser, false);
    Build("", "");
    EXPECT_TRUE(logic_->GetTimerNames().empty());
}

// The picture's hiding and the item's count are saved together, whether the picture flies or the teardown has
// ended the flights.
TEST_F(LevelLogicTest, ATakenItemCountsWithItsPictureHiddenAndTeardownEndsTheFlightsWithoutCountingAgain) {
    Build("if logicImageClick('lamp') then actionImageToItem('lamp', 'gear') end",
          "function timerFinished(name) actionImageToItem('coin', 'gear') end actionTimer('late', 1000)");
    // The count, the hidden picture and the saved tasks are checked while the flight is still
    // under way, so none of them may wait for its landing.
    logic_->OnClick(kLamp);
    ASSERT_EQ(logic_->GetFlyingItems()->GetFlights().size(), 1u);
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
    EXPECT_FALSE(images_->LookupImage("lamp")->visible);
    EXPECT_EQ(std::string(prefs_->GetString("Tasks", "", TS50::TPrefsDB::kCurrentUser).CStr()),
              items_->FormatTasks().CStr());
    // Teardown fires the late timer, whose callback takes the coin: 1 + 1 = 2. A 3 would mean that
    // ending the lamp's flight had counted the gear again.
    logic_.reset();
    EXPECT_EQ(items_->GetItemCount("gear"), 2) << "the flight's item once, the teardown timer's once";
    EXPECT_FALSE(images_->LookupImage("coin")->visible);
}

TEST_F(LevelLogicTest, CallbacksGetTheNameAsAStringAndAreQuietWhenTheSceneLacksThem) {
    Build("", R"(
        got = {}
        function minigameFinished(name) got[#got + 1] = 'mg:' .. name end
        function timerFinished(name) got[#got + 1] = 't:' .. name end
    )");
    // If the name were pasted into Lua text, its quote and bracket would close the call and the
    // rest would run as a command; handed over as a value it stays plain text. The newline in the
    // next name would break a quoted string in the same way.
    const char* hostile = "x\") actionSetGlobal(\"pwned\", 1) --";
    logic_->MinigameFinished(hostile);
    logic_->TimerFinished("door\nopen");
    EXPECT_TRUE(Lua("joined = table.concat(got, '|')"));
    EXPECT_EQ(Global("joined"), std::string("mg:") + hostile + "|t:door\nopen");
    EXPECT_EQ(prefs_->GetInt("logicScript_pwned", 0, TS50::TPrefsDB::kCurrentUser), 0);

    Build("", "");
    const std::string before = LogText();
    logic_->MinigameFinished("11code");
    logic_->TimerFinished("door");
    EXPECT_EQ(LogText(), before);
}

TEST_F(LevelLogicTest, BadSceneFilesAreLoggedAndLaterEventsStillRun) {
    Build(nullptr, nullptr);
    EXPECT_TRUE(LogHas("has no \"" + dir_ + "/start.lua\""));
    EXPECT_TRUE(LogHas("has no \"" + dir_ + "/logic.lua\""));
    logic_->OnClick(kDoor);
    logic_->DoTip();

    // The run made by Build passes; the move and the click each raise the error, yet runs reaches
    // 3 because an error ends only its own run.
    Build("runs = (runs or 0) + 1 if runs > 1 then error('boom') end");
    logic_->OnMouseMove(kDoor);
    logic_->OnClick(kDoor);
    EXPECT_EQ(Global("runs"), "3");
    EXPECT_TRUE(LogHas("boom"));

    // A logic.lua that does not compile does not keep start.lua from running, and what start.lua
    // did before its error stays, so started is 1.
    Build("if then", "started = 1 error('start broke') started = 2");
    EXPECT_EQ(Global("started"), "1");
    EXPECT_TRUE(LogHas("cannot compile \"" + dir_ + "/logic.lua\""));
    logic_->OnMouseMove(kDoor);
    EXPECT_EQ(logic_->GetHoverKind(), 0);
}

TEST_F(LevelLogicTest, SceneCommandsReachThePicturesAndTheTasks) {
    // These commands run from start.lua while the logic is being built, so the pictures and the
    // items must exist before it.
    Build("", R"(
        actionImageShowFast('key', true) actionSectorEnable('_door', false) actionItemAdd('gear')
        actionTaskAdd('bag', 'rope', 2, '', 0) actionFxAdd('smoke', 10, 20) actionMsg('hello')
    )");
    EXPECT_TRUE(images_->LookupImage("key")->visible);
    EXPECT_FALSE(images_->IsPointInSector(kDoor[0], kDoor[1], "_door"));
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
    EXPECT_TRUE(items_->logicTaskExist("bag"));
    ASSERT_EQ(images_->GetEffects().size(), 1u);
    EXPECT_EQ(images_->GetEffects().front().script, "fx/smoke.lua");
}

}  // namespace
}  // namespace game_test
