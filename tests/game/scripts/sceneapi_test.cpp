#include "game/scene/sceneapi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/sound/gamesound.h"
#include "tests/game/scripts/scenescripttest.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

using Brassmoor::LevelLogic;
using Brassmoor::SceneApi;
using Brassmoor::ScriptBase;

// A row of the scene API's list.
struct ListedCommand {
    std::string name;
    SceneApi::Reach reach;
    std::string part;
    SceneApi::Kind kind;

    bool InLua() const { return reach != SceneApi::Reach::Script; }
    bool InScripts() const { return reach != SceneApi::Reach::Lua; }
};

const std::vector<ListedCommand>& SceneApiList() {
#define SCENEAPI_TEST_ROW(name, reach, part, kind, Result, params, args) \
    {#name, SceneApi::Reach::reach, #part, SceneApi::Kind::kind},
#define SCENEAPI_TEST_OPENER_ROW(name, reach, puzzleClass, args) \
    BRASSMOOR_SCENE_OPENER_ROW(SCENEAPI_TEST_ROW, name, reach, args)
    static const std::vector<ListedCommand> list = {BRASSMOOR_SCENE_API(SCENEAPI_TEST_ROW, SCENEAPI_TEST_OPENER_ROW)};
#undef SCENEAPI_TEST_OPENER_ROW
#undef SCENEAPI_TEST_ROW
    return list;
}

// A command called in both forms of a scene: as Lua text (null when it is no Lua global) and through its compiled
// helper (empty when it is none). A query's helper answers as a number, false and true as 0 and 1.
struct ActionCall {
    const char* name;
    const char* lua;
    std::function<void(ScriptBase&)> compiled;
};
struct QueryCall {
    const char* name;
    const char* lua;
    std::function<int(ScriptBase&)> compiled;
    int answer;  // in a hint search
};

// Each case names the command once, with its arguments written so that they read as Lua and as C++ alike.
#define SCENEAPI_TEST_BOTH(name, args)                          \
    {                                                           \
#name, #name #args, [](ScriptBase & s) { s.name args; } \
    }
#define SCENEAPI_TEST_LUA(name, args) \
    { #name, #name #args, nullptr }
#define SCENEAPI_TEST_SCRIPT(name, args)                    \
    {                                                       \
#name, nullptr, [](ScriptBase & s) { s.name args; } \
    }
#define SCENEAPI_TEST_OPENER_ARGS_Name ("p")
#define SCENEAPI_TEST_OPENER_ARGS_Item ("p", "lens")
#define SCENEAPI_TEST_OPENER_ARGS_Code ("p", 1234)
#define SCENEAPI_TEST_OPENER_ARGS_Anim ("p", "fly", 1500)
#define SCENEAPI_TEST_OPENER_Both(name, args) SCENEAPI_TEST_BOTH(name, args),
#define SCENEAPI_TEST_OPENER_Script(name, args) SCENEAPI_TEST_SCRIPT(name, args),
#define SCENEAPI_TEST_OPENER(name, reach, puzzleClass, args) \
    SCENEAPI_TEST_OPENER_##reach(name, SCENEAPI_TEST_OPENER_ARGS_##args)

// One call of every action, each with an effect on the fixture's scene.
const std::vector<ActionCall>& EveryAction() {
    static const std::vector<ActionCall> calls = {
        SCENEAPI_TEST_BOTH(actionImageToItem, ("lamp", "gear")),
        SCENEAPI_TEST_BOTH(actionSetGlobal, ("v", 7)),
        SCENEAPI_TEST_BOTH(actionTimer, ("t", 500)),
        SCENEAPI_TEST_LUA(actionMsg, ("hello")),
        SCENEAPI_TEST_LUA(actionTipAdd, (100, 200, 50)),
        SCENEAPI_TEST_BOTH(actionSound, ("ding")),
        SCENEAPI_TEST_BOTH(actionChangeLevel, ("13", 0, -768)),
        SCENEAPI_TEST_LUA(actionQuit, ("12")),
        SCENEAPI_TEST_BOTH(actionQuitPuzzle, ("23", 4)),
        SCENEAPI_TEST_SCRIPT(PlayMusic, ("chapter2")),
        SCENEAPI_TEST_SCRIPT(SetAmbientVolume, ("wind", 0.25)),
        BRASSMOOR_OPENERS(SCENEAPI_TEST_OPENER)  // (each row ends with its comma)
        SCENEAPI_TEST_BOTH(actionFxAdd, ("smoke", 10, 20)),
        SCENEAPI_TEST_BOTH(actionFxDel, ("smoke")),
        SCENEAPI_TEST_BOTH(actionFlowerAdd, ("bloom", 5, 6)),
        SCENEAPI_TEST_BOTH(actionAnimationAdd, ("walk")),
        SCENEAPI_TEST_BOTH(actionAnimationDel, ("walk")),
        SCENEAPI_TEST_BOTH(actionAnimationSetTime, ("walk", 250)),
        SCENEAPI_TEST_LUA(actionAnimationSetBack, ("walk", true)),
        SCENEAPI_TEST_BOTH(actionAnimationFxAdd, ("spark", "walk", "arm")),
        SCENEAPI_TEST_BOTH(actionRopeAdd, (100, 100, 300, 120)),
        SCENEAPI_TEST_BOTH(actionRopeVerticalAdd, (600, 50, 200)),
        SCENEAPI_TEST_BOTH(actionImageShow, ("key", true)),
        SCENEAPI_TEST_BOTH(actionImageShowFast, ("lamp", false)),
        SCENEAPI_TEST_BOTH(actionSectorEnable, ("_door", false)),
        SCENEAPI_TEST_BOTH(actionImageShowLevel, ("33", "but02", true)),
        SCENEAPI_TEST_BOTH(actionSectorEnableLevel, ("33", "_but", true)),
        SCENEAPI_TEST_BOTH(actionTaskAdd, ("bag", "rope", 2, "", 0)),
        SCENEAPI_TEST_BOTH(actionTaskDel, ("chest")),
        SCENEAPI_TEST_BOTH(actionItemAdd, ("gear")),
        SCENEAPI_TEST_LUA(actionItemSub, ("gear")),
        SCENEAPI_TEST_BOTH(actionItemDel, ("key")),
    };
    return calls;
}

#undef SCENEAPI_TEST_OPENER
#undef SCENEAPI_TEST_OPENER_Script
#undef SCENEAPI_TEST_OPENER_Both
#undef SCENEAPI_TEST_OPENER_ARGS_Anim
#undef SCENEAPI_TEST_OPENER_ARGS_Code
#undef SCENEAPI_TEST_OPENER_ARGS_Item
#undef SCENEAPI_TEST_OPENER_ARGS_Name
#undef SCENEAPI_TEST_SCRIPT
#undef SCENEAPI_TEST_LUA
#undef SCENEAPI_TEST_BOTH

// One question of every query, with its answer in a hint search over the fixture's scene with the value "go" at 1:
// the search clicks nothing, so the click queries answer false.
const std::vector<QueryCall>& EveryQuery() {
#define SCENEAPI_TEST_ASK_BOTH(name, args, answer)                                               \
    {                                                                                            \
#name, #name #args, [](ScriptBase & s) { return static_cast<int>(s.name args); }, answer \
    }
#define SCENEAPI_TEST_ASK_LUA(name, args, answer) \
    { #name, #name #args, nullptr, answer }
#define SCENEAPI_TEST_ASK_SCRIPT(name, args, answer)                                         \
    {                                                                                        \
#name, nullptr, [](ScriptBase & s) { return static_cast<int>(s.name args); }, answer \
    }
    static const std::vector<QueryCall> calls = {
        SCENEAPI_TEST_ASK_LUA(logicDebugClick, ("lamp"), 0),
        SCENEAPI_TEST_ASK_BOTH(logicSectorClick, ("_door"), 0),
        SCENEAPI_TEST_ASK_BOTH(logicSectorItemClick, ("_door", "gear"), 0),
        SCENEAPI_TEST_ASK_BOTH(logicImageClick, ("key"), 0),
        SCENEAPI_TEST_ASK_BOTH(logicSectorAnyClick, ("_door"), 0),
        SCENEAPI_TEST_ASK_BOTH(actionGetGlobal, ("go"), 1),
        SCENEAPI_TEST_ASK_BOTH(logicImageVisible, ("lamp"), 1),
        // A scene never visited keeps no flag: its pictures lie about as drawn.
        SCENEAPI_TEST_ASK_SCRIPT(logicImageVisibleLevel, ("99", "lamp"), 1),
        SCENEAPI_TEST_ASK_BOTH(logicTaskExist, ("chest"), 1),
        // The fixture's chest wants three gears and a key, none found.
        SCENEAPI_TEST_ASK_BOTH(logicItemComplete, ("key"), 0),
        SCENEAPI_TEST_ASK_LUA(logicHoldsActions, (), 1),
        SCENEAPI_TEST_ASK_BOTH(logicHintSearch, (), 1),
    };
#undef SCENEAPI_TEST_ASK_LUA
#undef SCENEAPI_TEST_ASK_SCRIPT
#undef SCENEAPI_TEST_ASK_BOTH
    return calls;
}

// The scene of SceneScriptTest, with the game's effect sounds (none known, so that each one asked for is logged).
class SceneApiTest : public SceneScriptTest {
protected:
    void SetUp() override {
        SceneScriptTest::SetUp();
        sound_ = std::make_unique<Brassmoor::GameSound>();
        Brassmoor::gGameSound = sound_.get();
    }
    void TearDown() override {
        SceneScriptTest::TearDown();
        Brassmoor::gGameSound = nullptr;
        sound_.reset();
    }

    // The cases cover the list's commands of that kind, each in the forms the list gives it, and no other.
    template <class Call>
    static void ExpectEveryCommandOf(SceneApi::Kind kind, const std::vector<Call>& calls) {
        std::set<std::string> listed;
        for (const ListedCommand& command : SceneApiList()) {
            if (command.kind != kind) continue;
            listed.insert(command.name);
            const Call* call = nullptr;
            for (const Call& c : calls)
                if (command.name == c.name) call = &c;
            if (!call) {
                ADD_FAILURE() << "no case calls " << command.name;
                continue;
            }
            EXPECT_EQ(call->lua != nullptr, command.InLua()) << command.name;
            EXPECT_EQ(static_cast<bool>(call->compiled), command.InScripts()) << command.name;
        }
        for (const Call& c : calls) EXPECT_EQ(listed.count(c.name), 1u) << c.name << " is no such command of the list";
    }

    // The scene in one form with a rule that makes the call once the value "go" is 1 (a rule without a click
    // query, which every run reaches, hint searches included).
    LevelLogic& WithRule(bool compiled, const ActionCall& call) {
        if (compiled) {
            const auto& helper = call.compiled;
            return Compiled([&helper](ScriptBase& s) {
                if (s.actionGetGlobal("go") == 1) helper(s);
            });
        }
        return Build((std::string("if actionGetGlobal('go') == 1 then ") + call.lua + " end").c_str());
    }

    // What an action needs in place to show its effect.
    void Prepare(const std::string& action) {
        if (action == "actionFxDel") images_->actionFxAdd("smoke", 1.0f, 2.0f);
        if (action == "actionAnimationDel" || action == "actionAnimationSetTime" || action == "actionAnimationSetBack")
            images_->actionAnimationAdd("walk");
        if (action == "actionItemSub") items_->actionItemAdd("gear");
    }

    // The shared scene scripts, as the game has them.
    void PutSharedScripts() {
        for (const std::string script : {"scripts/scenemessages.lua", "scripts/scenehints.lua"}) {
            std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/" + script, std::ios::binary);
            Put(script, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
    }
    bool Shown(const char* picture) { return images_->LookupImage(picture)->visible; }
    bool TimerPending(const char* name) {
        for (const auto& timer : logic_->GetTimerNames())
            if (timer == name) return true;
        return false;
    }

    std::unique_ptr<Brassmoor::GameSound> sound_;
};

TEST_F(SceneApiTest, EachLuaCommandOfTheListIsAGlobalExactlyWhenTheSceneHasItsPart) {
    struct Scene {
        bool host;
        bool items;
    };
    for (const Scene scene : {Scene{true, true}, Scene{false, true}, Scene{true, false}, Scene{false, false}}) {
        SCOPED_TRACE(std::string(scene.host ? "with" : "without") + " a game window, " +
                     (scene.items ? "with" : "without") + " a task list");
        FreshPlayer();
        if (!scene.items) items_.reset();
        Build("", "", scene.host);
        std::string expected;
        for (const ListedCommand& command : SceneApiList()) {
            const bool bound =
                command.InLua() && (command.part != "host" || scene.host) && (command.part != "items" || scene.items);
            ASSERT_TRUE(Lua(("kind = type(" + command.name + ")").c_str()));
            EXPECT_EQ(Global("kind"), bound ? "function" : "nil") << command.name;
            if (bound) expected += (expected.empty() ? "" : " ") + command.name;
        }
        // And no scene command but the list's.
        lua_State* L = logic_->GetScript().GetLuaState();
        lua_pushstring(L, expected.c_str());
        lua_setglobal(L, "expectedNames");
        ASSERT_TRUE(Lua(R"(
            local listed = {}
            for name in string.gmatch(expectedNames, '%S+') do listed[name] = true end
            local others = {}
            for name, value in pairs(_G) do
              if type(value) == 'function' and not listed[name] and (name:find('^action') or name:find('^logic')) then
                others[#others + 1] = name
              end
            end
            table.sort(others)
            unlisted = table.concat(others, ' ')
        )"));
        EXPECT_EQ(Global("unlisted"), "");
    }
}

// A hint search (LevelLogic::PeekTip, the walks' hint question) runs the scene's logic with every action held: a
// rule that would act on any event leaves the scene as it was, in either form, asked twice; the hint the player
// asks for (DoTip) is an event like any other, and the same rule acts in it.
TEST_F(SceneApiTest, AHintSearchHoldsEveryActionOfTheListInBothForms) {
    ExpectEveryCommandOf(SceneApi::Kind::Action, EveryAction());
    for (const ActionCall& call : EveryAction()) {
        for (const bool compiled : {true, false}) {
            if (compiled ? !call.compiled : !call.lua) continue;
            SCOPED_TRACE(std::string(call.name) + (compiled ? ", compiled" : ", Lua"));
            FreshPlayer();
            LevelLogic& logic = WithRule(compiled, call);
            Prepare(call.name);
            SetPref("logicScript_go", 1);
            const std::string before = SceneState();
            for (int ask = 0; ask < 2; ++ask) {
                TS50::TVec2 target;
                EXPECT_FALSE(logic.PeekTip(target));
                EXPECT_EQ(SceneState(), before);
            }
            logic.DoTip();
            // A message does nothing at all.
            if (std::string(call.name) != "actionMsg") {
                EXPECT_NE(SceneState(), before);
            }
        }
    }
}

// The queries answer in a hint search as in any run: a rule that makes the lamp the hint's picture only on the
// query's answer finds it, and one that waits for another answer finds nothing.
TEST_F(SceneApiTest, AHintSearchAsksEveryQueryOfTheListInBothForms) {
    ExpectEveryCommandOf(SceneApi::Kind::Query, EveryQuery());
    for (const QueryCall& query : EveryQuery()) {
        for (const bool compiled : {true, false}) {
            if (compiled ? !query.compiled : !query.lua) continue;
            for (const int awaited : {query.answer, 1 - query.answer}) {
                SCOPED_TRACE(std::string(query.name) + (compiled ? ", compiled" : ", Lua") + " awaiting " +
                             std::to_string(awaited));
                FreshPlayer();
                SetPref("logicScript_go", 1);
                if (compiled) {
                    const auto& ask = query.compiled;
                    Compiled([&ask, awaited](ScriptBase& s) {
                        if (ask(s) == awaited) s.logicImageClick("lamp");
                    });
                } else {
                    const std::string rule = std::string("local answer = ") + query.lua +
                                             " if answer == true then answer = 1 elseif answer == false then answer "
                                             "= 0 end if answer == " +
                                             std::to_string(awaited) + " then logicImageClick('lamp') end";
                    Build(rule.c_str());
                }
                TS50::TVec2 target;
                EXPECT_EQ(logic_->PeekTip(target), awaited == query.answer);
                if (awaited == query.answer) {
                    EXPECT_FLOAT_EQ(target.x, 110.0f);
                    EXPECT_FLOAT_EQ(target.y, 110.0f);
                }
            }
        }
    }
}

// The helpers of the shared scene scripts are those scripts' own functions in both forms: a compiled scene's helper
// runs the script in the scene's Lua state on its first call. Both forms hide the banners as they start, and a held
// item used on a sector is refused (the refusal sound, a message and its timer) unless the sector takes it.
TEST_F(SceneApiTest, ACompiledScenesSharedHelpersAreTheSharedScriptsOwnFunctions) {
    const struct {
        const char* held;
        bool refused;
    } cases[] = {{"gear", true}, {"key", false}, {"", false}};
    for (const auto& c : cases) {
        for (const bool compiled : {true, false}) {
            SCOPED_TRACE(std::string(c.held) + (compiled ? ", compiled" : ", Lua"));
            FreshPlayer();
            PutSharedScripts();
            bool answer = false;
            if (compiled) {
                SceneScriptHooks hooks;
                hooks.start = [](ScriptBase& s) { s.sceneMessages({"lamp"}, {"gear", "key"}, "ding"); };
                hooks.run = [&answer](ScriptBase& s) { answer = s.refuse("_door", {"key"}) || answer; };
                Compiled(std::move(hooks));
            } else {
                Build("answer = refuse('_door', 'key') or answer",
                      "dofile('scripts/scenemessages.lua') "
                      "sceneMessages { banners = { 'lamp' }, holdable = { 'gear', 'key' }, refusal = 'ding' }");
            }
            EXPECT_FALSE(Shown("lamp")) << "the start hides the banners";
            // The fixture's sounds are unknown: each one played is logged.
            const auto dings = [] { return TS50::testing::Occurrences(LogText(), "Sound not found \"ding\""); };
            const std::size_t before = dings();
            items_->selected = c.held;
            logic_->OnClick(kDoor);
            items_->selected = "";
            EXPECT_EQ(dings() - before, c.refused ? 1u : 0u);
            EXPECT_EQ(TimerPending("msg"), c.refused);
            if (!compiled) answer = Lua("answerText = tostring(answer)") && Global("answerText") == "true";
            EXPECT_EQ(answer, c.refused);
        }
    }
}

// A shared helper runs in a hint search too, and what it calls holds its actions there as a Lua scene's do: the
// message waits for the hint the player asks for.
TEST_F(SceneApiTest, AHintSearchHoldsTheActionsOfASharedHelper) {
    PutSharedScripts();
    SceneScriptHooks hooks;
    hooks.start = [](ScriptBase& s) { s.sceneMessages({"key"}, {}, ""); };
    hooks.run = [](ScriptBase& s) {
        if (s.actionGetGlobal("go") == 1) s.say("key");
        s.hintAt("coin");
    };
    LevelLogic& logic = Compiled(std::move(hooks));
    SetPref("logicScript_go", 1);
    TS50::TVec2 target;
    EXPECT_TRUE(logic.PeekTip(target)) << "hintAt names the coin";
    EXPECT_FLOAT_EQ(target.x, 310.0f);
    EXPECT_FALSE(Shown("key"));
    EXPECT_FALSE(TimerPending("msg"));
    logic.DoTip();
    EXPECT_TRUE(Shown("key"));
    EXPECT_TRUE(TimerPending("msg"));
}

// A tried click (LevelLogic::TryClick, the walks' check of what a click would do) runs the logic as that click with
// every action held, in either form: it names the actions the click would take in the order asked, a click on
// nothing names none, and the scene stays as it was. The message it would show keeps no count in the shared script,
// so the message a real click shows afterwards still hides when its time is up.
TEST_F(SceneApiTest, ATriedClickNamesItsActionsAndChangesNothingInBothForms) {
    for (const bool compiled : {true, false}) {
        SCOPED_TRACE(compiled ? "compiled" : "Lua");
        FreshPlayer();
        PutSharedScripts();
        if (compiled) {
            SceneScriptHooks hooks;
            hooks.start = [](ScriptBase& s) { s.sceneMessages({"key"}, {}, ""); };
            hooks.run = [](ScriptBase& s) {
                if (!s.logicSectorClick("_door")) return;
                s.actionSound("ding");
                s.say("key");
            };
            hooks.timerFinished = [](ScriptBase& s, const std::string& name) { s.messageTimerFinished(name.c_str()); };
            Compiled(std::move(hooks));
        } else {
            Build(
                "if logicSectorClick('_door') then actionSound('ding') say('key') end "
                "function timerFinished(name) messageTimerFinished(name) end",
                "dofile('scripts/scenemessages.lua') sceneMessages { banners = { 'key' } }");
        }
        const std::string before = SceneState();
        for (int i = 0; i < 2; ++i) {
            const std::vector<const char*> held = logic_->TryClick(kDoor);
            EXPECT_EQ(std::vector<std::string>(held.begin(), held.end()),
                      (std::vector<std::string>{"actionSound", "actionImageShow"}));
            EXPECT_TRUE(logic_->TryClick(kNowhere).empty());
            EXPECT_EQ(SceneState(), before);
        }
        logic_->OnClick(kDoor);
        EXPECT_TRUE(Shown("key"));
        logic_->TimerFinished("msg");
        EXPECT_FALSE(Shown("key")) << "the tried clicks left a message counted";
    }
}

// The fixture's scene with the banner that sends the player to the panel for the chest's gears.
class SayWantsTest : public SceneApiTest {
protected:
    void AddScenePictures(std::string& description) override {
        SceneApiTest::AddScenePictures(description);
        takeGears_ = Picture("msg_takegear", 20, 20, 0xFF808080u, dir_);
        description += "\naddImage(\"msg_takegear\", 100, 200, false)\n";
    }

    std::shared_ptr<Texture> takeGears_;
};

// sayWants says what a sector wants until one of the items it takes is whole in the panel, where a click picks it
// up; then that item's banner "msg_take<item>" sends the player to the panel. Two gears of the chest's three are
// not whole, and the key not found is passed over for the gears. Both forms alike.
TEST_F(SayWantsTest, SayWantsSendsThePlayerToThePanelOnceAnItemItTakesIsWholeThereInBothForms) {
    const struct {
        int gears;
        const char* shown;
    } cases[] = {{0, "lamp"}, {2, "lamp"}, {3, "msg_takegear"}};
    for (const auto& c : cases) {
        for (const bool compiled : {true, false}) {
            SCOPED_TRACE(std::to_string(c.gears) + " gears, " + (compiled ? "compiled" : "Lua"));
            FreshPlayer();
            PutSharedScripts();
            for (int i = 0; i < c.gears; ++i) items_->actionItemAdd("gear");
            if (compiled) {
                SceneScriptHooks hooks;
                hooks.start = [](ScriptBase& s) { s.sceneMessages({"lamp", "msg_takegear"}, {}, ""); };
                hooks.run = [](ScriptBase& s) {
                    if (s.logicSectorClick("_door")) s.sayWants("lamp", {"key", "gear"});
                };
                Compiled(std::move(hooks));
            } else {
                Build("if logicSectorClick('_door') then sayWants('lamp', 'key', 'gear') end",
                      "dofile('scripts/scenemessages.lua') sceneMessages { banners = { 'lamp', 'msg_takegear' } }");
            }
            logic_->OnClick(kDoor);
            EXPECT_EQ(Shown("lamp"), std::string(c.shown) == "lamp");
            EXPECT_EQ(Shown("msg_takegear"), std::string(c.shown) == "msg_takegear");
            EXPECT_TRUE(TimerPending("msg")) << "the words go in time as every message does";
        }
    }
}

// The room's words go at once when the logic is told a puzzle's close-up opens over it (the game window tells it):
// the messages and the notes. A scene that shows none through the shared script has none to hide, and is not made
// to run it.
TEST_F(SceneApiTest, HideMessagesHidesTheRoomsMessagesAndNotesAtOnce) {
    PutSharedScripts();
    Build("if logicSectorClick('_door') then say('lamp') note('coin') end",
          "dofile('scripts/scenemessages.lua') sceneMessages { banners = { 'lamp' }, notes = { 'coin' } }");
    logic_->OnClick(kDoor);
    ASSERT_TRUE(Shown("lamp") && Shown("coin"));
    logic_->HideMessages();
    EXPECT_FALSE(Shown("lamp"));
    EXPECT_FALSE(Shown("coin"));
    logic_->TimerFinished("msg");
    EXPECT_FALSE(Shown("lamp")) << "the message's timer ends quietly";

    Build("", "");
    const std::size_t logged = LogText().size();
    logic_->HideMessages();
    EXPECT_TRUE(Shown("lamp")) << "a picture of a scene without messages stays";
    EXPECT_EQ(LogText().substr(logged), "");
    EXPECT_EQ(Global("say"), "nil") << "the shared script was not run";
}

// Without its shared script a helper does nothing, logged once for the scene however often it is called.
TEST_F(SceneApiTest, ASharedHelperWithoutItsScriptDoesNothingAndIsLoggedOnce) {
    LevelLogic& logic = Compiled([](ScriptBase& s) {
        s.say("key");
        s.hintAt("coin");
    });
    for (int i = 0; i < 3; ++i) logic.OnMouseMove(kNowhere);
    TS50::TVec2 target;
    EXPECT_FALSE(logic.PeekTip(target));
    EXPECT_FALSE(Shown("key"));
    const std::string log = LogText();
    EXPECT_EQ(TS50::testing::Occurrences(log, "\"scripts/scenemessages.lua\" did not run"), 1u);
    EXPECT_EQ(TS50::testing::Occurrences(log, "\"scripts/scenehints.lua\" did not run"), 1u);
}

// A damaged or hostile shared script may give the globals an __index that raises: the helper is looked up raw, so
// the scene goes without it, logged once, instead of the raise escaping every protected call (a panic). The mouse
// move runs the compiled scene's logic, as it does on every move in the game.
TEST_F(SceneApiTest, ASharedScriptWhoseGlobalsRaiseOnLookupLeavesItsHelperMissingLoggedOnce) {
    const char* const kRaising = "setmetatable(_G, { __index = function(_, name) error('no global ' .. name) end })";
    const struct {
        const char* script;
        const char* function;
        std::function<void(ScriptBase&)> call;
    } cases[] = {{"scripts/scenemessages.lua", "say", [](ScriptBase& s) { s.say("key"); }},
                 {"scripts/scenehints.lua", "hintAt", [](ScriptBase& s) { s.hintAt("coin"); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FreshPlayer();
        Put(c.script, kRaising);
        const auto& call = c.call;
        LevelLogic& logic = Compiled([&call](ScriptBase& s) { call(s); });
        for (int i = 0; i < 3; ++i) logic.OnMouseMove(kNowhere);
        TS50::TVec2 target;
        EXPECT_FALSE(logic.PeekTip(target));
        EXPECT_FALSE(Shown("key"));
        EXPECT_EQ(TS50::testing::Occurrences(LogText(), std::string("\"") + c.script + "\" defines no " + c.function),
                  1u);
    }
}

// A Lua scene may keep an action under a name of its own (a local of its start, another global): the hint search
// holds it there too, as the compiled form holds every helper.
TEST_F(SceneApiTest, AHintSearchHoldsALuaActionTheSceneCallsByAnotherName) {
    LevelLogic& logic =
        Build("if actionGetGlobal('go') == 1 then OpenLock() Show('key', true) end",
              "local open = actionMgCode function OpenLock() open('lock', 12) end Show = actionImageShow");
    SetPref("logicScript_go", 1);
    host_.openedAs = OpenedByName;
    TS50::TVec2 target;
    EXPECT_FALSE(logic.PeekTip(target));
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_FALSE(images_->LookupImage("key")->visible);

    logic.DoTip();
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"open MinigameCode lock"}));
    EXPECT_TRUE(images_->LookupImage("key")->visible);
}

}  // namespace
}  // namespace game_test
