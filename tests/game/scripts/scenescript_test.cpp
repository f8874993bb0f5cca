/*
 * Checks that a scene behaves the same written as Lua text or as compiled hooks on ScriptBase. A
 * test builds a scene with Compiled or Build, sends it a click, a mouse move or a hint request,
 * then reads back what the rules did through the pictures, items, stored values, timers and the
 * calls recorded in host_. Both builders leave the scene in logic_, so a reference to an earlier
 * scene must not be used once the next one is built. Tests that compare the forms take the
 * compiled scene's result first and hold the Lua scene to it; the others check a compiled helper
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/items/flyingitems.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/leveltips.h"
#include "tests/game/minigames/puzzleclassnames.h"
#include "tests/game/scripts/scenescripttest.h"

namespace game_test {
namespace {

using Brassmoor::LevelLogic;
using Brassmoor::ScriptBase;

using Rule = std::function<void(ScriptBase&)>;

// One question put to both forms of a scene: as Lua text and as the compiled helper.
struct Question {
    // A bare Lua expression, not a statement, because the test wraps it in tostring() and assigns
    // the result.
    std::string lua;
    // Puts the same question to the compiled scene; its arguments must match the ones written into
    // the Lua text.
    std::function<bool(ScriptBase&)> ask;
};

// The closure copies the pointer and not the characters, so the name must outlive the Question;
// the string literals passed in this document do. The name goes between single quotes unescaped,
// so it must not contain one.
Question SectorClick(const char* sector) {
    return {std::string("logicSectorClick('") + sector + "')",
            [=](ScriptBase& s) { return s.logicSectorClick(sector); }};
}
// Both names are needed in both forms, in the same order: the sector first, then the item that has
// to be held.
Question SectorItemClick(const char* sector, const char* item) {
    return {std::string("logicSectorItemClick('") + sector + "', '" + item + "')",
            [=](ScriptBase& s) { return s.logicSectorItemClick(sector, item); }};
}
// Unlike a sector, a picture under the pointer leaves the hover kind at 0 in the rows below.
Question ImageClick(const char* image) {
    return {std::string("logicImageClick('") + image + "')", [=](ScriptBase& s) { return s.logicImageClick(image); }};
}
// Depends on neither pointer nor kind of run, so its rows can use kNowhere and still expect true.
Question ImageVisible(const char* image) {
    return {std::string("logicImageVisible('") + image + "')",
            [=](ScriptBase& s) { return s.logicImageVisible(image); }};
}
// The fixture starts with the task "chest" and without "bag", which gives one true and one false
// answer.
Question TaskExist(const char* task) {
    return {std::string("logicTaskExist('") + task + "')", [=](ScriptBase& s) { return s.logicTaskExist(task); }};
}

// Each row is checked twice: the compiled answer against the table, then the Lua answer against
// the compiled one. A failure in the second half alone therefore means that the two forms differ.
TEST_F(SceneScriptTest, QuestionsAnswerAsInLuaByRunKindHeldItemAndPointer) {
    // The answer and the hover kind are separate results of one query. A move over the door with
    // an empty hand answers false, since only a click can answer true, yet it still sets hover 1.
    struct Case {
        Question question;
        RunKind run;
        const int* point;
        const char* held;
        bool answer;
        int hover;
    };
    // Hover 1 comes from a sector query over the door with an empty hand, hover 2 from a
    // sector-item query over the door while the wanted item is not held. With "gear" wanted,
    // holding "key" or nothing gives 2 and holding "gear" gives 0.
    const Case cases[] = {
        {SectorClick("_door"), RunKind::kClick, kDoor, "", true, 1},
        {SectorClick("_door"), RunKind::kMove, kDoor, "", false, 1},
        {SectorClick("_door"), RunKind::kTip, kDoor, "", false, 1},
        {SectorClick("_door"), RunKind::kClick, kNowhere, "", false, 0},
        {SectorClick("_door"), RunKind::kClick, kDoor, "gear", false, 0},
        {SectorClick("_nosuch"), RunKind::kClick, kDoor, "", false, 0},
        {SectorItemClick("_door", "gear"), RunKind::kClick, kDoor, "gear", true, 0},
        {SectorItemClick("_door", "gear"), RunKind::kClick, kDoor, "key", false, 2},
        {SectorItemClick("_door", "gear"), RunKind::kMove, kDoor, "", false, 2},
        {SectorItemClick("_door", "gear"), RunKind::kMove, kDoor, "gear", false, 0},
        {SectorItemClick("_door", "gear"), RunKind::kClick, kNowhere, "gear", false, 0},
        {SectorItemClick("_door", "gear"), RunKind::kTip, kDoor, "gear", false, 0},
        {ImageClick("lamp"), RunKind::kClick, kLamp, "", true, 0},
        {ImageClick("lamp"), RunKind::kMove, kLamp, "", false, 0},
        {ImageClick("lamp"), RunKind::kTip, kLamp, "", false, 0},
        {ImageClick("lamp"), RunKind::kClick, kLamp, "gear", false, 0},
        {ImageClick("key"), RunKind::kClick, kLamp, "", false, 0},
        {ImageVisible("lamp"), RunKind::kTip, kNowhere, "", true, 0},
        {ImageVisible("key"), RunKind::kClick, kNowhere, "", false, 0},
        {TaskExist("chest"), RunKind::kMove, kNowhere, "", true, 0},
        {TaskExist("bag"), RunKind::kTip, kNowhere, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.lua + " held '" + c.held + "' at " + std::to_string(c.point[0]));
        // Starts as neither "true" nor "false", so a rule that never ran fails the comparison
        // instead of passing for a false answer.
        std::string answer = "not asked";
        LevelLogic& compiled = Compiled([&](ScriptBase& s) { answer = c.question.ask(s) ? "true" : "false"; });
        items_->selected = c.held;
        RunEvent(compiled, c.run, c.point);
        EXPECT_EQ(answer, c.answer ? "true" : "false");
        // Copied out now because Build below replaces the scene that the reference points to.
        const int hover = compiled.GetHoverKind();
        // For a hint run the table's hover number is not compared; the two forms only have to
        // agree with each other further down.
        if (c.run != RunKind::kTip) {
            EXPECT_EQ(hover, c.hover);
        }

        // A Lua scene's logic already runs once while it is built and sets the global then. The
        // event has to follow, so that its own run overwrites that first answer before it is read.
        LevelLogic& lua = Build(("answer = tostring(" + c.question.lua + ")").c_str());
        items_->selected = c.held;
        RunEvent(lua, c.run, c.point);
        EXPECT_EQ(Global("answer"), answer);
        EXPECT_EQ(lua.GetHoverKind(), hover);
        // Empties the hand, so that the next row's scenes are not built with this row's item still
        // selected.
        items_->selected = "";
    }
}

// A compiled scene runs only its start hook while it is built, unlike a Lua scene, whose logic
// also runs once then. The fixture's calls_ lists the hooks in the order they ran.
TEST_F(SceneScriptTest, StartRunsOnceWhileTheLogicIsBuiltAndTheLogicFirstRunsWithTheFirstEvent) {
    SceneScriptHooks hooks;
    hooks.start = [](ScriptBase& s) { s.actionImageShowFast("key", true); };
    // The query would set the hover kind if it ran over the door, so hover 0 after building is a
    // second sign that the logic has not run yet.
    hooks.run = [](ScriptBase& s) { s.logicSectorClick("_door"); };
    LevelLogic& logic = Compiled(hooks);
    EXPECT_EQ(calls_, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(images_->LookupImage("key")->visible);
    EXPECT_EQ(logic.GetHoverKind(), 0);

    logic.OnMouseMove(kDoor);
    logic.OnClick(kNowhere);
    logic.DoTip();
    // Three events of three kinds, a move, a click and a hint, give exactly one run each.
    EXPECT_EQ(calls_, (std::vector<std::string>{"start", "run", "run", "run"}));
}

// The hint's flyers take a click before the logic sees it. The only "run" in the list is the one
// from the move, and the hover kind that move set stays at 1 after the click.
TEST_F(SceneScriptTest, AClickAHintFlyerCatchesRunsNoCompiledLogic) {
    LevelLogic& logic = Compiled([](ScriptBase& s) { s.logicSectorClick("_door"); });
    logic.OnMouseMove(kDoor);
    // Must be an assertion that ends the test, because front() on an empty container is undefined.
    ASSERT_FALSE(logic.GetTips().flyers.empty());
    const Brassmoor::LevelTips::TipFlyer& flyer = logic.GetTips().flyers.front();
    // A flyer is drawn at its base plus its offset in fractions of a pixel, while a click takes
    // whole pixels, so the sum is rounded to the nearest one.
    const int at[2] = {static_cast<int>(std::lround(flyer.base.x + flyer.offset.x)),
                       static_cast<int>(std::lround(flyer.base.y + flyer.offset.y))};
    logic.OnClick(at);
    EXPECT_EQ(calls_, (std::vector<std::string>{"start", "run"}));
    EXPECT_EQ(logic.GetHoverKind(), 1);
}

// Queries have side effects even when they answer false: in a hint run a picture query can name
// the hint's target, and in a move a sector query sets the hover kind. The order of terms around
// && therefore decides what the player sees, and swapping two terms in a scene's rule is not
// harmless.
TEST_F(SceneScriptTest, AQueryActsOnlyWhenTheTermsBeforeItHeld) {
    struct Case {
        const char* rule;
        Rule run;
        RunKind kind;
        int hover;         // after a move
        float tipTargetX;  // after a tip run; 0 for no hint
    };
    // In a hint run "sector && coin" stops at the sector's false, the coin is never asked about
    // and there is no hint. With the coin first it is asked, becomes the target at x 310, and its
    // false answer then stops the sector. The moves work likewise: the lamp's false keeps the
    // hover at 0, while the sector asked first sets it to 1.
    const Case cases[] = {
        {"sector && coin", [](ScriptBase& s) { (void)(s.logicSectorClick("_door") && s.logicImageClick("coin")); },
         RunKind::kTip, 0, 0.0f},
        {"coin && sector", [](ScriptBase& s) { (void)(s.logicImageClick("coin") && s.logicSectorClick("_door")); },
         RunKind::kTip, 0, 310.0f},
        {"hidden key && coin", [](ScriptBase& s) { (void)(s.logicImageVisible("key") && s.logicImageClick("coin")); },
         RunKind::kTip, 0, 0.0f},
        {"collect key, collect coin",
         [](ScriptBase& s) {
             // The key is hidden in the fixture, so the hint passes over it. The two collects are
             // separate statements, so the coin is still asked about and becomes the target.
             s.CollectImage("key", "key");
             s.CollectImage("coin", "gear");
         },
         RunKind::kTip, 0, 310.0f},
        {"lamp && sector", [](ScriptBase& s) { (void)(s.logicImageClick("lamp") && s.logicSectorClick("_door")); },
         RunKind::kMove, 0, 0.0f},
        {"sector && lamp", [](ScriptBase& s) { (void)(s.logicSectorClick("_door") && s.logicImageClick("lamp")); },
         RunKind::kMove, 1, 0.0f},
        {"no task && sector item",
         [](ScriptBase& s) { (void)(s.logicTaskExist("bag") && s.logicSectorItemClick("_door", "gear")); },
         RunKind::kMove, 0, 0.0f},
        {"task && sector item",
         [](ScriptBase& s) { (void)(s.logicTaskExist("chest") && s.logicSectorItemClick("_door", "gear")); },
         RunKind::kMove, 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        LevelLogic& logic = Compiled(c.run);
        RunEvent(logic, c.kind, kDoor);
        if (c.kind == RunKind::kMove) {
            EXPECT_EQ(logic.GetHoverKind(), c.hover);
            continue;
        }
        // A target of 0 in the table means no hint, so the same number tells whether one should be
        // showing at all.
        EXPECT_EQ(logic.GetTips().showing, c.tipTargetX != 0.0f);
        if (c.tipTargetX != 0.0f) {
            EXPECT_FLOAT_EQ(logic.GetTips().tipTarget.x, c.tipTargetX);
        }
        // The collect helpers only point in a hint run; nothing may fly to the panel.
        EXPECT_TRUE(Flights().empty());
    }
}

// A rule without a click query is reached by moves and hints as well as clicks, so it needs a
// stored value of its own to act only once. Without the chestSeen guard each mouse move would add
// another gear.
TEST_F(SceneScriptTest, RulesWithoutAClickQueryRunOnEveryEventAndTakeEffectOnce) {
    LevelLogic& logic = Compiled([](ScriptBase& s) {
        // A value never set reads as 0 here, which is what lets the rule pass on a new player.
        if (s.actionGetGlobal("chestSeen") == 0 && s.logicTaskExist("chest")) {
            s.actionSetGlobal("chestSeen", 1);
            s.actionItemAdd("gear");
        }
        // Reads the value the rule above has just set, so both rules act within the same run: one
        // DoTip adds the gear and shows the key.
        if (s.actionGetGlobal("chestSeen") == 1 && s.actionGetGlobal("keyShown") == 0) {
            s.actionSetGlobal("keyShown", 1);
            s.actionImageShowFast("key", true);
        }
        // Has no guard and needs none against moves and hints, since the query answers true only
        // for the click on the lamp.
        if (s.logicImageClick("lamp")) s.actionItemAdd("key");
    });
    logic.DoTip();
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
    EXPECT_TRUE(images_->LookupImage("key")->visible);
    logic.OnMouseMove(kLamp);
    logic.DoTip();
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
    EXPECT_EQ(items_->GetItemCount("key"), 0);
    logic.OnClick(kLamp);
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
    EXPECT_EQ(items_->GetItemCount("key"), 1);
    // Script values are kept among the player's preferences under the prefix "logicScript_", so
    // the guards are stored outside the scene object.
    EXPECT_EQ(Pref("logicScript_chestSeen"), 1);
    EXPECT_EQ(Pref("logicScript_keyShown"), 1);
}

// The walk's hint question (PeekTip) is the hint's own search with the logic's actions held back: asked twice over
// a scene with a step still to take, in both forms, it finds the hint's picture and leaves the values, tasks,
// items, pictures, sectors, timers, game window, meter and the Lua globals as they were; the hint asked then takes
// the step as any event does, and points where the question said.
TEST_F(SceneScriptTest, AHintQuestionFindsTheHintsPictureAndChangesNothing) {
    // Must stay in step with the Lua text below, action for action, because both passes share the
    // same expectations. The Lua form differs in two ways: it disables the sector through
    // Closing() and counts its own runs in steps.
    const Rule step = [](ScriptBase& s) {
        if (s.actionGetGlobal("ready") == 1 && s.actionGetGlobal("chestSeen") == 0) {
            s.actionSetGlobal("chestSeen", 1);
            s.actionItemAdd("gear");
            s.actionTaskAdd("bag", "rope", 2, "", 0);
            s.actionImageShowFast("key", true);
            s.actionSectorEnable("_door", false);
            s.actionTimer("later", 100);
            s.actionChangeLevel("12", 0, 0);
        }
        if (s.logicImageClick("lamp")) s.actionItemAdd("key");
    };
    const char* lua = R"(
        if actionGetGlobal('ready') == 1 and actionGetGlobal('chestSeen') == 0 then
          actionSetGlobal('chestSeen', 1) actionItemAdd('gear') actionTaskAdd('bag', 'rope', 2, '', 0) actionImageShowFast('key', true)
          Closing() actionTimer('later', 100) actionChangeLevel('12', 0, 0) steps = (steps or 0) + 1
        end
        if logicImageClick('lamp') then actionItemAdd('key') end
    )";
    // An action reached through a function the scene's start made is held too.
    const char* start = "function Closing() actionSectorEnable('_door', false) end";
    // Both passes use the same player, so what the first leaves behind has to be undone or
    // measured before the second.
    for (const bool compiled : {true, false}) {
        SCOPED_TRACE(compiled ? "compiled" : "Lua");
        // The final DoTip of the compiled pass leaves chestSeen at 1 and the "bag" task in place,
        // and either would spoil the second pass. With ready at 0 the step also cannot happen
        // while the Lua scene is being built.
        SetPref("logicScript_ready", 0);
        SetPref("logicScript_chestSeen", 0);
        items_->actionTaskDel("bag");
        LevelLogic& logic = compiled ? Compiled(step) : Build(lua, start);
        // The step becomes due once the scene stands (a Lua scene's logic runs once as it is built).
        SetPref("logicScript_ready", 1);
        // Drops the level change recorded by the previous pass, so that an empty list below speaks
        // for the questions alone.
        host_.calls.clear();
        // Counted here and not assumed to be 0, because the gear won in the compiled pass stays
        // with the player.
        const int gear = items_->GetItemCount("gear");
        // A known meter reading, so that a question which spent or refilled the meter would show
        // as something other than 30.
        logic.GetTips().count = 30;
        for (int ask = 0; ask < 2; ++ask) {
            TS50::TVec2 target;
            ASSERT_TRUE(logic.PeekTip(target));
            EXPECT_FLOAT_EQ(target.x, 110.0f);
            EXPECT_FLOAT_EQ(target.y, 110.0f);
        }
        EXPECT_EQ(Pref("logicScript_chestSeen"), 0);
        EXPECT_FALSE(items_->logicTaskExist("bag"));
        EXPECT_EQ(items_->GetItemCount("gear"), gear);
        EXPECT_FALSE(images_->LookupImage("key")->visible);
        EXPECT_TRUE(images_->FindSector("_door")->enabled);
        EXPECT_TRUE(logic.GetTimerNames().empty());
        EXPECT_TRUE(host_.calls.empty());
        EXPECT_FALSE(logic.GetTips().showing);
        EXPECT_EQ(logic.GetTips().count, 30);
        // A plain assignment to a Lua global is not an action that could be held, so this checks
        // separately that a question leaves the script's own variables alone.
        if (!compiled) {
            EXPECT_EQ(Global("steps"), "nil");
        }

        logic.DoTip();
        EXPECT_EQ(Pref("logicScript_chestSeen"), 1);
        EXPECT_TRUE(items_->logicTaskExist("bag"));
        EXPECT_EQ(items_->GetItemCount("gear"), gear + 1);
        EXPECT_TRUE(images_->LookupImage("key")->visible);
        EXPECT_FALSE(images_->FindSector("_door")->enabled);
        // The size is asserted first because the next line indexes the list.
        ASSERT_EQ(logic.GetTimerNames().size(), 1u);
        EXPECT_STREQ(logic.GetTimerNames()[0].CStr(), "later");
        EXPECT_EQ(host_.calls, (std::vector<std::string>{"change 12 0 0"}));
        ASSERT_TRUE(logic.GetTips().showing);
        EXPECT_FLOAT_EQ(logic.GetTips().tipTarget.x, 110.0f);
        if (!compiled) {
            // Counts only the DoTip run; a question that leaked its globals would have made this
            // 3.
            EXPECT_EQ(Global("steps"), "1");
        }
    }
}

// Timers still pending when the scene is destroyed fire then, including one that a timer's own
// hook starts during the teardown. Hooks must therefore be able to run while the scene is going
// away.
TEST_F(SceneScriptTest, SolvedPuzzlesAndTimersReachTheScriptByNameAndPendingTimersFireAtTeardown) {
    SceneScriptHooks hooks;
    hooks.start = [](ScriptBase& s) {
        s.actionTimer("slow", 300);
        s.actionTimer("fast", 100);
    };
    hooks.timerFinished = [](ScriptBase& s, const std::string& name) {
        // A minute is far beyond the 100 ms that pass in this test, so "chained" can appear in the
        // list only because the teardown fires it.
        if (name == "slow") s.actionTimer("chained", 60000);
    };
    hooks.minigameFinished = [](ScriptBase& s, const std::string& name) {
        if (name == "11code") s.actionItemAdd("gear");
    };
    LevelLogic& logic = Compiled(hooks);
    // Pasted into Lua source this name would end the string and add a call of its own. It has to
    // reach the hook character for character, and the value it mentions has to stay unset.
    const char* hostile = "x\") actionSetGlobal(\"pwned\", 1) --";
    logic.MinigameFinished(hostile);
    logic.MinigameFinished("11code");
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
    // Brings "fast" to its 100 ms and leaves "slow" with 200 of its 300 still to go.
    time_.Advance(100);
    logic.UpdateTimers();
    // The reference logic is dead from here on; the checks below use only the fixture.
    logic_.reset();
    EXPECT_EQ(calls_, (std::vector<std::string>{"start", std::string("minigame ") + hostile, "minigame 11code",
                                                "timer fast", "timer slow", "timer chained"}));
    EXPECT_EQ(Pref("logicScript_pwned", 0), 0);
}

// Compares whole scene states and not single effects: a baseline without any script, the state
// after the compiled call and the state after the Lua call. Both calls are made from the scene's
// start, so they run once and need no event.
TEST_F(SceneScriptTest, EachHelperDoesWhatItsLuaFunctionDoes) {
    // Each form starts from the same player.
    struct Case {
        const char* lua;
        Rule compiled;
    };
    const Case cases[] = {
        {"actionImageShow('key', true)", [](ScriptBase& s) { s.actionImageShow("key", true); }},
        {"actionImageShowFast('lamp', false)", [](ScriptBase& s) { s.actionImageShowFast("lamp", false); }},
        {"actionImageShowLevel('33', 'but02', true)",
         [](ScriptBase& s) { s.actionImageShowLevel("33", "but02", true); }},
        {"actionSectorEnable('_door', false)", [](ScriptBase& s) { s.actionSectorEnable("_door", false); }},
        {"actionSectorEnableLevel('33', '_but', true)",
         [](ScriptBase& s) { s.actionSectorEnableLevel("33", "_but", true); }},
        {"actionAnimationAdd('walk') actionAnimationSetTime('walk', 250)",
         [](ScriptBase& s) {
             // The animation has to be running before its time can be set, so the add comes first
             // in both forms.
             s.actionAnimationAdd("walk");
             s.actionAnimationSetTime("walk", 250);
         }},
        {"actionAnimationAdd('walk') actionAnimationAdd('run') actionAnimationDel('walk')",
         [](ScriptBase& s) {
             // Two are added and one is removed, so that the result still differs from the empty
             // baseline and shows which one went.
             s.actionAnimationAdd("walk");
             s.actionAnimationAdd("run");
             s.actionAnimationDel("walk");
         }},
        {"actionFxAdd('smoke', 10.5, 20) actionFlowerAdd('bloom', 5, 6) actionAnimationFxAdd('spark', 'walk', 'arm')",
         [](ScriptBase& s) {
             // 10.5 has an exact float value, so the Lua number and the C++ literal cannot differ
             // by rounding.
             s.actionFxAdd("smoke", 10.5f, 20.0f);
             s.actionFlowerAdd("bloom", 5, 6);
             s.actionAnimationFxAdd("spark", "walk", "arm");
         }},
        {"actionFxAdd('smoke', 1, 2) actionFxAdd('dust', 3, 4) actionFxDel('smoke')",
         [](ScriptBase& s) {
             s.actionFxAdd("smoke", 1.0f, 2.0f);
             s.actionFxAdd("dust", 3.0f, 4.0f);
             s.actionFxDel("smoke");
         }},
        {"actionItemAdd('gear') actionItemAdd('nosuch')",
         [](ScriptBase& s) {
             // The second name is of no known item; both forms have to treat it alike.
             s.actionItemAdd("gear");
             s.actionItemAdd("nosuch");
         }},
        {"actionItemDel('key')", [](ScriptBase& s) { s.actionItemDel("key"); }},
        {"actionTaskAdd('bag', 'rope', 2, '', 0) actionTaskAdd('bag', 'rope', 2, '', 0)",
         [](ScriptBase& s) {
             // The repeated call checks that both forms handle a task that is already there in the
             // same way.
             s.actionTaskAdd("bag", "rope", 2, "", 0);
             s.actionTaskAdd("bag", "rope", 2, "", 0);
         }},
        {"actionImageToItem('lamp', 'gear')", [](ScriptBase& s) { s.actionImageToItem("lamp", "gear"); }},
        {"actionSetGlobal('v', 7) actionSetGlobal('w', actionGetGlobal('v') + 1)",
         [](ScriptBase& s) {
             // The second call reads what the first stored, so w becomes 7 + 1 = 8 only if the
             // value can be read back at once.
             s.actionSetGlobal("v", 7);
             s.actionSetGlobal("w", s.actionGetGlobal("v") + 1);
         }},
        {"actionTimer('t', 500) actionTimer('t', 0)",
         [](ScriptBase& s) {
             // Starting the same timer again with 0 has to come out the same in both forms.
             s.actionTimer("t", 500);
             s.actionTimer("t", 0);
         }},
        {"actionChangeLevel('13', 0, -768) actionQuitPuzzle('23', 4)",
         [](ScriptBase& s) {
             s.actionChangeLevel("13", 0, -768);
             s.actionQuitPuzzle("23", 4);
         }},
    };
    const auto state = [this] { return SceneState(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lua);
        FreshPlayer();
        Build("");
        const std::string before = state();
        SceneScriptHooks hooks;
        hooks.start = c.compiled;
        Compiled(hooks);
        const std::string compiled = state();
        // Without this a call that did nothing in either form would pass as equal.
        EXPECT_NE(compiled, before);

        // The compiled call has already changed items, tasks and stored values, so the Lua form
        // needs a new player to start from the same point.
        FreshPlayer();
        Build("", c.lua);
        EXPECT_EQ(state(), compiled);
    }
}

// Only the compiled form is tried, as neither helper is a Lua global. The volume 0.25 is exact in
// binary, so the recorded text has no rounding digits.
TEST_F(SceneScriptTest, MusicAndAmbienceGoToTheGameWindow) {
    SceneScriptHooks hooks;
    hooks.start = [](ScriptBase& s) {
        s.PlayMusic("chapter2");
        s.SetAmbientVolume("wind", 0.25f);
    };
    Compiled(hooks);
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"music chapter2", "ambient wind 0.250000"}));
}

// Every opener is described by the record it should leave in host_.calls. The special ones are
// written out in full, and those that take only a name are generated from a shorter table.
TEST_F(SceneScriptTest, PuzzleOpenersOpenTheSameClassFromBothForms) {
    struct Case {
        const char* lua;  // null: no Lua global of that name
        Rule compiled;    // null: no compiled helper
        const char* global;
        const char* opened;
    };
    // Builds the expected record for a puzzle named "p"; without a second argument it stands for
    // no item, code 0 and no animation. For example open("MinigameSpy") gives "open MinigameSpy p
    // item '' code 0 animation '' 0 ms".
    const auto open = [](const char* puzzle, const char* rest = "item '' code 0 animation '' 0 ms") {
        return std::string("open ") + puzzle + " p " + rest;
    };
    const std::string photo = open("MinigamePhoto", "item 'lens' code 0 animation '' 0 ms");
    const std::string bubbles = open("MinigameBubbles", "item 'soap' code 0 animation '' 0 ms");
    const std::string code = open("MinigameCode", "item '' code 1234 animation '' 0 ms");
    // The Lua case passes -7.9 and the compiled one -7, and both must record -7: the fraction is
    // cut toward zero, where rounding down would give -8.
    const std::string code2 = open("MinigameCode2", "item '' code -7 animation '' 0 ms");
    const std::string code3 = open("MinigameCode3", "item '' code 42 animation '' 0 ms");
    // The opener's name and its class differ here: actionMgFinal opens MinigameBonus.
    const std::string bonus = open("MinigameBonus", "item '' code 0 animation 'fly' 1500 ms");
    struct Simple {
        const char* global;
        // Null when the opener has no compiled helper. The pointer type admits only helpers that
        // take just the puzzle's name, so openers with further arguments go into the cases list by
        // hand.
        void (ScriptBase::*helper)(const TS50::TString&);
        bool lua;
        const char* puzzle;
    };
    const Simple simple[] = {
        {"actionMgPhotoExt", &ScriptBase::actionMgPhotoExt, true, "MinigamePhotoExt"},
        {"actionMgSpy", &ScriptBase::actionMgSpy, true, "MinigameSpy"},
        {"actionMgRot", &ScriptBase::actionMgRot, true, "MinigameRot"},
        {"actionMgRot2", &ScriptBase::actionMgRot2, false, "MinigameRot2"},
        {"actionMgPair", nullptr, true, "MinigamePair"},
        {"actionMgAds", nullptr, true, "MinigameAds"},
        {"actionMgZX", &ScriptBase::actionMgZX, true, "MinigameZX"},
        {"actionMgZX2", &ScriptBase::actionMgZX2, true, "MinigameZX2"},
        {"actionMgChain", &ScriptBase::actionMgChain, true, "MinigameChain"},
        {"actionMgCircle", &ScriptBase::actionMgCircle, true, "MinigameCircle"},
        {"actionMgWater", &ScriptBase::actionMgWater, true, "MinigameWater"},
        {"actionMgPhotoSqrt", &ScriptBase::actionMgPhotoSqrt, true, "MinigamePhotoSqrt"},
        {"actionMgPhotoSqrt2", &ScriptBase::actionMgPhotoSqrt2, false, "MinigamePhotoSqrt2"},
        {"actionMgAstro", &ScriptBase::actionMgAstro, true, "MinigameAstro"},
        {"actionMgTable", &ScriptBase::actionMgTable, true, "MinigameTable"},
        {"actionMgRomb", &ScriptBase::actionMgRomb, false, "MinigameRomb"},
        {"actionMgPath", &ScriptBase::actionMgPath, false, "MinigamePath"},
        {"actionMgPento", &ScriptBase::actionMgPento, false, "MinigamePento"},
        // A Lua global too: no compiled scene opens the vessels, so the sample's Lua scene 24 does.
        {"actionMgBox", &ScriptBase::actionMgBox, true, "MinigameBox"},
        {"actionMgWt", &ScriptBase::actionMgWt, false, "MinigameWt"},
        {"actionMgPlitka", &ScriptBase::actionMgPlitka, false, "MinigamePlitka"},
        {"actionMgKran", &ScriptBase::actionMgKran, false, "MinigameKran"},
    };
    std::vector<Case> cases = {
        {"actionMgPhoto('p', 'lens')", [](ScriptBase& s) { s.actionMgPhoto("p", "lens"); }, "actionMgPhoto",
         photo.c_str()},
        {"actionMgBubbles('p', 'soap')", [](ScriptBase& s) { s.actionMgBubbles("p", "soap"); }, "actionMgBubbles",
         bubbles.c_str()},
        {"actionMgCode('p', 1234)", [](ScriptBase& s) { s.actionMgCode("p", 1234); }, "actionMgCode", code.c_str()},
        {"actionMgCode2('p', -7.9)", [](ScriptBase& s) { s.actionMgCode2("p", -7); }, "actionMgCode2", code2.c_str()},
        {nullptr, [](ScriptBase& s) { s.actionMgCode3("p", 42); }, "actionMgCode3", code3.c_str()},
        {"actionMgFinal('p', 'fly', 1500)", [](ScriptBase& s) { s.actionMgFinal("p", "fly", 1500); }, "actionMgFinal",
         bonus.c_str()},
    };
    // The cases keep bare pointers into these strings, so both vectors must outlive the loop that
    // runs the cases.
    std::vector<std::string> simpleOpened;
    std::vector<std::string> simpleLua;
    // Filled completely before a pointer is taken: a vector that grows moves its strings, and a
    // short string may hold its characters inside itself, which would leave earlier c_str()
    // pointers dangling.
    for (const Simple& row : simple) {
        simpleOpened.push_back(open(row.puzzle));
        simpleLua.push_back(std::string(row.global) + "('p')");
    }
    for (std::size_t i = 0; i < std::size(simple); ++i) {
        const auto helper = simple[i].helper;
        // A null name or an empty Rule marks the form that does not exist, and the checks below
        // test for that before calling.
        cases.push_back({simple[i].lua ? simpleLua[i].c_str() : nullptr,
                         helper ? Rule([helper](ScriptBase& s) { (s.*helper)("p"); }) : Rule(), simple[i].global,
                         simpleOpened[i].c_str()});
    }
    // A case for every class of the class list but the test lock, which only the test scenes open: a class added to
    // the list without a row here fails.
    std::vector<std::string> classes = PuzzleClassNames(PuzzleClasses::kAll);
    std::vector<std::string> opened;
    for (const Case& c : cases) {
        // The class is the second word of the record, so "open MinigameSpy p ..." yields
        // MinigameSpy.
        std::istringstream words(c.opened);
        std::string verb, puzzleClass;
        words >> verb >> puzzleClass;
        opened.push_back(puzzleClass);
    }
    // Both lists are sorted because only their contents matter. Comparing them as vectors also
    // catches a class that is opened by two rows.
    std::sort(classes.begin(), classes.end());
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, classes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        if (c.compiled) {
            host_.calls.clear();
            SceneScriptHooks hooks;
            hooks.start = c.compiled;
            Compiled(hooks);
            EXPECT_EQ(host_.calls, (std::vector<std::string>{c.opened}));
        }
        host_.calls.clear();
        // A case without Lua text still builds a scene, with an empty start, so that the absence
        // of the global can be checked in it.
        Build("", c.lua ? c.lua : "");
        EXPECT_EQ(host_.calls, c.lua ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        // Asks for the type by name, so that an opener meant only for compiled scenes fails here
        // if it ever becomes a Lua global.
        EXPECT_TRUE(Lua((std::string("kind = type(") + c.global + ")").c_str()));
        EXPECT_EQ(Global("kind"), c.lua ? "function" : "nil");
    }
}

// The final false builds the scene without a game window. A window helper then has to return
// normally after logging, so that the rest of the rule still runs; the gear won by the last line
// of the rule proves it.
TEST_F(SceneScriptTest, WithoutAGameWindowTheWindowHelpersLogAndDoNothing) {
    LevelLogic& logic = Compiled(
        [](ScriptBase& s) {
            s.actionMgCode("11code", 1);
            s.actionChangeLevel("13", 0, 0);
            s.PlayMusic("chapter1");
            if (s.logicImageClick("lamp")) s.actionItemAdd("gear");
        },
        false);
    logic.OnClick(kLamp);
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_TRUE(LogHas("ScriptBase: actionMgCode needs a game window"));
    EXPECT_TRUE(LogHas("ScriptBase: actionChangeLevel needs a game window"));
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
}

// Only a click on the picture with an empty hand takes it. A miss, a held item, a move or a hint
// leaves it lying there.
TEST_F(SceneScriptTest, ACollectedImageFliesToItsItemOnlyOnAClickOnIt) {
    struct Case {
        RunKind run;
        const int* point;
        const char* held;
        bool taken;
    };
    const Case cases[] = {
        {RunKind::kClick, kLamp, "", true},      {RunKind::kClick, kNowhere, "", false},
        {RunKind::kClick, kLamp, "gear", false}, {RunKind::kMove, kLamp, "", false},
        {RunKind::kTip, kLamp, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.run)) + " at " + std::to_string(c.point[0]) + " held '" +
                     c.held + "'");
        LevelLogic& logic = Compiled([](ScriptBase& s) { s.ImageClickToItem("lamp", "gear"); });
        items_->selected = c.held;
        RunEvent(logic, c.run, c.point);
        items_->selected = "";
        EXPECT_EQ(Flights(), c.taken ? std::vector<std::string>{"gear"} : std::vector<std::string>{});
        EXPECT_EQ(images_->LookupImage("lamp")->visible, !c.taken);
        // Taking the picture stores 0 for it, so it stays hidden for this player; -1 means that
        // nothing was stored.
        EXPECT_EQ(Pref(dir_ + "_lamp"), c.taken ? 0 : -1);
        // The same helper makes the lamp the hint's picture, so the hint shows although nothing is
        // taken.
        if (c.run == RunKind::kTip) {
            EXPECT_TRUE(logic.GetTips().showing);
        }
    }
}

// One click takes all the numbered pictures under it, not just the first, and the flights start in
// number order. A count of 0 asks about none.
TEST_F(SceneScriptTest, NumberedImagesAreAskedFromOneToTheCountInOrder) {
    for (int count : {0, 2, 3}) {
        SCOPED_TRACE(count);
        LevelLogic& logic = Compiled([count](ScriptBase& s) { s.CollectNumberedImages("key", count, "key"); });
        logic.OnClick(kKeys);
        const auto& flights = logic.GetFlyingItems()->GetFlights();
        // Ends the test on a wrong count before the loop indexes the flights.
        ASSERT_EQ(flights.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(flights[i].texture, keys_[i]) << i;
            // The flight carries the item's name and not the picture's, which would have a number.
            EXPECT_EQ(flights[i].name, "key");
        }
        // With a count of 2 the third picture lies under the click too but is not asked about, so
        // it stays.
        EXPECT_EQ(images_->LookupImage("key3")->visible, count < 3);
    }
}

// The picture clicked and the one that flies are different: "lamp" disappears while the texture of
// "lampdone" travels. Both end up hidden and stored as 0, so neither comes back.
TEST_F(SceneScriptTest, AClickedImageLeavesAndItsDoneFormFliesToTheItem) {
    LevelLogic& logic = Compiled([](ScriptBase& s) { s.CollectImageDone("lamp", "gear"); });
    // Neither the pointer over the lamp nor a click elsewhere may start the flight.
    logic.OnMouseMove(kLamp);
    logic.OnClick(kNowhere);
    EXPECT_TRUE(Flights().empty());
    EXPECT_TRUE(images_->LookupImage("lamp")->visible);

    logic.OnClick(kLamp);
    ASSERT_EQ(Flights(), (std::vector<std::string>{"gear"}));
    EXPECT_EQ(logic.GetFlyingItems()->GetFlights().front().texture, lampDone_);
    EXPECT_FALSE(images_->LookupImage("lamp")->visible);
    EXPECT_FALSE(images_->LookupImage("lampdone")->visible);
    EXPECT_EQ(Pref(dir_ + "_lamp"), 0);
    EXPECT_EQ(Pref(dir_ + "_lampdone"), 0);
    // Ends the scene while the gear is still in flight; the item has to be credited all the same,
    // or leaving early would lose it.
    logic_.reset();
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
}

// The move and the hint after each click check that only clicks are counted.
TEST_F(SceneScriptTest, ThePlaneStepsCountToTwoAndOnlyTheSecondOpensSceneThirtyThree) {
    LevelLogic& logic = Compiled([](ScriptBase& s) {
        if (s.logicSectorClick("_door")) s.AddPlanePart();
    });
    // Each row holds the counter, then the stored picture and sector of scene 33. The first click
    // gives 1 and stores nothing there, the second gives 2 and switches both on, and a third
    // leaves the counter at 2.
    const int expected[][3] = {{1, -1, -1}, {2, 1, 1}, {2, 1, 1}};
    for (const auto& step : expected) {
        logic.OnClick(kDoor);
        logic.OnMouseMove(kDoor);
        logic.DoTip();
        EXPECT_EQ(Pref("logicScript_enablePlane33"), step[0]);
        EXPECT_EQ(Pref("levels/33_but02"), step[1]);
        // The key is the scene, an underscore and the name; the sector's name "_but" begins with
        // one itself, hence the two in a row.
        EXPECT_EQ(Pref("levels/33__but"), step[2]);
    }
}

}  // namespace
}  // namespace game_test
