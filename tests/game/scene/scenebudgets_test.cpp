// Hostile content in every place the game runs Lua: each script is ended with one log line (its budget's, or the
// Lua error it meets), nothing crashes, and the game goes on answering clicks and Escape.

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/particle/luaparticlesystem.h"
#include "core/render/animatedtexture.h"
#include "core/script/luabudget.h"
#include "core/sprite/instance2d.h"
#include "core/system/engineevent.h"
#include "core/window/window.h"
#include "game/app/windowtypes.h"
#include "game/data/scenebounds.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/game.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/player/playclock.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "game/scene/world/ropeworld.h"
#include "tests/core/script/luareach.h"
#include "tests/support/game/gametest.h"
#include "tests/support/game/gamewindowclose.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

constexpr const char* kInstructionLine = "ran past its budget of 2000000 Lua instructions; it was stopped";
// A state's memory and the memory all the game's scripts hold together have the one bound.
constexpr const char* kMemoryLine = "needed more than its budget of 32768 KB of Lua memory; it was stopped";
constexpr const char* kNestingLine = "nested calls through native code past 200 levels; it was stopped";
constexpr const char* kStackLine = "nested calls through native code past 4096 KB of the C stack; it was stopped";
constexpr const char* kTimeLine = "ran past its time bound of 2000 ms; it was stopped";
constexpr const char* kFrameLine =
    "took the frame's scripts past their budget of 4000000 Lua instructions together; it was stopped";

// The places the game runs a content author's Lua.
enum class Place {
    kClick,
    kStart,
    kTimer,
    kEffectLoad,
    kEffectUpdate,
    kButton,
    kPuzzle,
    kLoader,
    kEngineMet,
    kKeyFrame
};

const char* Name(Place place) {
    switch (place) {
        case Place::kClick:
            return "scene click";
        case Place::kStart:
            return "scene start";
        case Place::kTimer:
            return "timer";
        case Place::kEffectLoad:
            return "effect load";
        case Place::kEffectUpdate:
            return "effect Update";
        case Place::kButton:
            return "window button";
        case Place::kPuzzle:
            return "puzzle callback";
        case Place::kLoader:
            return "loader script";
        case Place::kEngineMet:
            return "engine-met metamethod";
        case Place::kKeyFrame:
            return "animation keyframe";
    }
    return "?";
}

// The game window (on the recording device) over scenes written for each case, with the window script's main loop
// waiting for messages as in the program, on budgets small enough to meet quickly: two million instructions, 32 MB
// and two seconds (native work charged as instructions takes far longer than the loop of a script's own: the time
// bound stays far above what the instruction budget takes on a slow machine, so that the case ends with its line).
class HostileScriptTest : public GameTest {
protected:
    HostileScriptTest() : GameTest(Screen{Device::kRecording}) {}

    void SetUp() override {
        GameTest::SetUp();
        TS50::SetSetting("luainstructions", "2000000");
        TS50::SetSetting("luamemory", "32");
        TS50::SetSetting("luatime", "2000");
        MakeWindowScript();
        TS50::TAnimatedTexture::RegisterFactories(*assets_);
        TS50::SetAnimationScriptSource([this] { return static_cast<TS50::TScript*>(script_.get()); });
        Put("anim/cardinal.png", Png(20, 20, std::vector<std::uint32_t>(400, 0xFFC02020u)));
        for (const std::string script :
             {"scripts/pause.lua", "scripts/dialogframe.lua", "scripts/swarm.lua", "pictures/ui/field.png",
              "pictures/ui/button.png", "pictures/ui/button_down.png", "pictures/ui/button_over.png"}) {
            std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/" + script, std::ios::binary);
            Put(script, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
        TS50::SetDebugOutListener(&Hear);
    }
    // The window script made anew on the budgets set, its main loop waiting for messages.
    void MakeWindowScript() {
        manager_->SetScript(nullptr);
        script_ = std::make_unique<TS50::TWindowScript>();
        manager_->SetScript(script_.get());
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        ASSERT_TRUE(script_->DoLuaString("return function() while true do WaitForMessage() end end"));
    }
    // For a case whose line is the instructions' or the memory's: native work charged as instructions runs slowly
    // under the sanitizers, and on a loaded machine its real time could meet the short time bound first.
    void UseLongTimeBound() {
        TS50::SetSetting("luatime", "60000");
        MakeWindowScript();
    }
    void TearDown() override {
        TS50::SetDebugOutListener(nullptr);
        TS50::SetAnimationScriptSource(nullptr);
        Close();
        manager_.reset();
        Brassmoor::gPlayClock.reset();
        GameTest::TearDown();
    }

    // A scene of its own: the lamp (20 x 20 at (100, 100)), these scripts, and the effects named.
    std::string Scene(const std::string& logic, const std::string& start, const std::vector<std::string>& effects) {
        const std::string name = "h" + std::to_string(++scenes_);
        const std::string dir = "levels/" + name;
        Put(dir + "/lamp.png", Png(20, 20, std::vector<std::uint32_t>(400, 0xFF808080u)));
        std::string images = "addImage('lamp', 100, 100, true)\n";
        for (const std::string& effect : effects) images += "addFx('" + effect + "', 300, 300)\n";
        Put(dir + "/images.lua", images);
        // Read raw: a case may leave a metamethod on the globals that raises for names it does not know.
        Put(dir + "/logic.lua", "runs = (rawget(_G, 'runs') or 0) + 1\n" + logic);
        Put(dir + "/start.lua", start);
        return name;
    }
    // The game window made on the scene, which it builds over the ticks to come.
    void Make(const std::string& scene) {
        Close();
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        manager_->RunScriptWithWindow(
            gameWindow_,
            ("GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768, level = '" + scene + "' }()").c_str());
        game_ = dynamic_cast<Brassmoor::TGame*>(gameWindow_->FindChild("game", -1));
        ASSERT_NE(game_, nullptr);
    }
    // The game window on the scene.
    void Open(const std::string& scene) {
        Make(scene);
        ASSERT_FALSE(HasFatalFailure());
        TickUntilShown(game_);
        // The dialog gains the focus as a new one does, and hands it to the game window.
        manager_->SetFocus(gameWindow_);
    }
    void Close() { game_test::CloseGameWindow(game_); }
    // Frames of the frame loop: the game drawn (its timers fire there, and an effect moves once drawn), the time on,
    // the window ticked.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame([this] { game_->Draw(); });
            Step(20);
            game_->OnTimer();
        }
    }
    void Press(int key) {
        for (const int kind : {TS50::kEventKeyDown, TS50::kEventCharacter, TS50::kEventKeyUp}) {
            TS50::TEngineEvent event;
            event.kind = kind;
            event.code = key;
            manager_->HandleEvent(event);
        }
    }
    int Runs() {
        lua_State* L = game_->GetLogic()->GetScript().GetLuaState();
        // Raw: a case may leave a metamethod on the scene's globals.
        TS50::LuaRawGetGlobal(L, "runs");
        const int runs = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return runs;
    }
    // The swarm screen over the game, its birds playing a timeline that runs the Lua keyframe code on every pass;
    // drawn by the window manager's frame for a few passes, then closed by its button.
    void OpenSwarm(const std::string& code) {
        Put("anim/cardinal.xml",
            "<sequence name=\"cardinal\"><img name=\"cardinal.png\"/><framelist>"
            "<frame x=\"0\" y=\"0\" w=\"20\" h=\"20\" regx=\"10\" regy=\"10\"/></framelist>"
            "<timeline name=\"main\"><keyframe frame=\"1\" time=\"40\"/><keyframe lua=\"" +
                Attribute(code) + "\"/><keyframe jumpto=\"0\"/></timeline></sequence>");
        const std::size_t depth = manager_->GetModalStack().size();
        ASSERT_TRUE(script_->DoLuaString("DoModal('scripts/swarm.lua')"));
        ASSERT_EQ(manager_->GetModalStack().size(), depth + 1);
        for (int i = 0; i < 8; ++i) {
            Step(20);
            // The whole screen, as the program's frame begins with.
            renderer_->PushClipRect(TS50::TRect(0, 0, 1024, 768));
            manager_->Draw();
            renderer_->PopClipRect();
        }
        const TS50::TWindow* close = manager_->GetModalStack().back()->FindChild("close", -1);
        ASSERT_NE(close, nullptr);
        const TS50::TRect at = close->GetScreenRect();
        Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        Frames(2);
        ASSERT_EQ(manager_->GetModalStack().size(), depth);
    }
    static std::string Repeat(const std::string& text, int count) {
        std::string out;
        out.reserve(text.size() * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) out += text;
        return out;
    }
    static std::string Attribute(const std::string& text) {
        std::string out;
        for (const char c : text) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                default:
                    out += c;
            }
        }
        return out;
    }

    // Whether the game answers: a click on the lamp runs the scene's logic, Escape opens the pause dialog and its
    // "continue" closes it.
    void ExpectTheGameAnswers(const std::string& what) {
        const int runs = Runs();
        Click(110, 110);
        Frames(2);
        EXPECT_GT(Runs(), runs) << what;
        const std::size_t depth = manager_->GetModalStack().size();
        Press(TS50::kKeyEscape);
        Frames(2);
        ASSERT_EQ(manager_->GetModalStack().size(), depth + 1) << what;
        EXPECT_NE(manager_->GetModalStack().back()->FindChild("pause", -1), nullptr) << what;
        const TS50::TWindow* resume = manager_->GetModalStack().back()->FindChild("continue", -1);
        ASSERT_NE(resume, nullptr) << what;
        const TS50::TRect at = resume->GetScreenRect();
        Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        Frames(2);
        EXPECT_EQ(manager_->GetModalStack().size(), depth) << what;
    }

    // Runs the code in the place, on a scene of its own: it must end with one line holding expected and naming its
    // file, and no other, and the game must answer clicks and Escape after it.
    // Each place runs the code, expected to end with the line; what names the case.
    void ExpectOneLineIn(std::initializer_list<Place> places, const std::string& what, const std::string& code,
                         const char* expected) {
        for (const Place place : places) {
            const std::string named = what + " in the " + Name(place);
            SCOPED_TRACE(named);
            bool oneLine = false;
            RunExpectingOneLine(place, code, expected, named, &oneLine);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    void RunExpectingOneLine(Place place, const std::string& code, const char* expected, const std::string& what,
                             bool* oneLine) {
        *oneLine = false;
        std::string logic, start;
        std::vector<std::string> effects;
        const std::string effect = "h" + std::to_string(scenes_ + 1);
        switch (place) {
            case Place::kClick:
                logic = "if logicImageClick('lamp') and not hit then hit = true " + code + " end";
                break;
            case Place::kStart:
                start = code;
                break;
            case Place::kTimer:
                start = "function timerFinished(name) " + code + " end actionTimer('t', 0)";
                break;
            case Place::kEffectLoad:
                Put("fx/" + effect + ".lua", code);
                effects.push_back(effect);
                break;
            case Place::kEffectUpdate:
                Put("fx/" + effect + ".lua",
                    "local n = 0 function Update() n = n + 1 if n == 2 then " + code + " end end");
                effects.push_back(effect);
                break;
            case Place::kPuzzle:
                logic = "function minigameFinished(name) " + code + " end";
                break;
            case Place::kButton:
            case Place::kLoader:
            case Place::kEngineMet:
            case Place::kKeyFrame:
                break;
        }
        const std::string scene = Scene(logic, start, effects);
        TakeLines();
        std::string file;
        Open(scene);
        ASSERT_FALSE(HasFatalFailure());
        Frames(1);
        switch (place) {
            case Place::kClick:
                Click(110, 110);
                file = "levels/" + scene + "/logic.lua";
                break;
            case Place::kStart:
            case Place::kTimer:
                file = "levels/" + scene + "/start.lua";
                break;
            case Place::kEffectLoad:
            case Place::kEffectUpdate:
                file = "fx/" + effect + ".lua";
                break;
            case Place::kPuzzle:
                game_->GetLogic()->MinigameFinished("lock");
                file = "levels/" + scene + "/logic.lua";
                break;
            case Place::kButton:
                file = "scripts/" + scene + ".lua";
                Put(file,
                    "MakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = 200, h = 100,"
                    "  Button{ name = 'go', x = 10, y = 10, w = 50, h = 20, command = function() " +
                        code +
                        " end },"
                        "  Button{ name = 'done', x = 100, y = 10, w = 50, h = 20,"
                        "    command = function() CloseWindow('done') end } } }");
                ASSERT_TRUE(script_->DoLuaString(("DoModal('" + file + "')").c_str()));
                Frames(1);
                Click(20, 20);
                Frames(2);
                Click(110, 20);
                break;
            case Place::kLoader:
                file = "scripts/" + scene + "loader.lua";
                Put(file, code + "\ngroup = {'levels/" + scene + "/*'}");
                ASSERT_TRUE(script_->DoLuaString(("Load('" + file + "', 'group')").c_str()));
                break;
            case Place::kEngineMet:
                // The engine reads the loader's group through the metamethod of its globals, which runs the
                // code (a loader may make its groups so); its other reads and writes of globals and tables are
                // raw, and meet no metamethod.
                file = "scripts/" + scene + "meta.lua";
                Put(file, "setmetatable(_G, {__index = function(_, name) setmetatable(_G, nil) " + code + " end})");
                ASSERT_TRUE(script_->DoLuaString(("Load('" + file + "', 'group')").c_str()));
                break;
            case Place::kKeyFrame:
                // The swarm's birds all play the keyframe; its lines name the code, which is marked to be told.
                file = "local kf = '" + scene + "'";
                OpenSwarm(file + " " + code);
                ASSERT_FALSE(HasFatalFailure());
                break;
        }
        Frames(4);

        // The line, once, and no second line for the same end.
        int lines = 0, others = 0;
        std::string seen;
        for (const std::string& line : TakeLines()) {
            const bool marked = line.find("it was stopped") != std::string::npos ||
                                line.find("Lua error") != std::string::npos ||
                                line.find("Lua Error") != std::string::npos;
            if (line.find(expected) != std::string::npos) {
                ++lines;
                EXPECT_NE(line.find(file), std::string::npos) << "the line names the file\n" << line;
            } else if (marked) {
                ++others;
            }
            seen += "\n  " + line;
        }
        EXPECT_EQ(lines, 1) << seen;
        EXPECT_EQ(others, 0) << seen;
        *oneLine = lines == 1 && others == 0;

        // The window script's state is the whole game's: a metatable a command or a key frame left on its globals
        // would fail the author's own dialogs (the pause dialog among them) for the rest of the game, which no
        // read of the engine's can mend. The engine has met it by now; the next case starts without it.
        if (place == Place::kButton || place == Place::kKeyFrame) {
            ASSERT_TRUE(script_->DoLuaString("setmetatable(_G, nil)"));
        }

        ExpectTheGameAnswers(what);
        Close();
    }

    // The lines logged since the last call (the log file wraps: the lines are heard as they are logged).
    static std::vector<std::string> TakeLines() {
        std::vector<std::string> lines;
        lines.swap(sHeard);
        return lines;
    }
    static void Hear(const TS50::TString& message) { sHeard.emplace_back(message.CStr()); }
    static inline std::vector<std::string> sHeard;

    Brassmoor::TGame* game_ = nullptr;
    int scenes_ = 0;
};

// Each technique in each place: the line it ends with (its budget's, or its Lua error's).
TEST_F(HostileScriptTest, EachHostileScriptEndsWithOneLineAndTheGameAnswersClicksAndEscape) {
    const char* const kLoop = "while true do end";
    const struct {
        const char* technique;
        const char* code;
        const char* line;
    } techniques[] = {
        {"a loop", kLoop, kInstructionLine},
        {"growing strings", "local s = 'xx' while true do s = s .. s end", kMemoryLine},
        {"bytecode by loadstring",
         R"(loadstring("\27LJ\2\10\23\0\0\1\1\1\0\3\45\0\65\65\57\0\0\0\76\0\2\0\0\192\6x\0")())",
         "attempt to call a nil value"},
        {"bytecode by load", R"(load("\27LJ\2\10\23\0\0\1\1\1\0\3\45\0\65\65\57\0\0\0\76\0\2\0\0\192\6x\0")())",
         "attempt to call a nil value"},
        {"string.dump", "loadstring(string.dump(function() end))()", "attempt to call field 'dump' (a nil value)"},
        {"a raw buffer by string.buffer", "local b = require('string.buffer').new() b:set('x') b:ref()[1e9] = 1",
         "module 'string.buffer' not found"},
        {"an xpcall handler that loops", "xpcall(function() while true do end end, function() while true do end end)",
         kInstructionLine},
        {"a finaliser by newproxy",
         "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()",
         "attempt to call global 'newproxy' (a nil value)"},
        {"a finaliser by newproxy kept in a global",
         "keep = newproxy(true) getmetatable(keep).__gc = function() while true do end end",
         "attempt to call global 'newproxy' (a nil value)"},
        {"a finaliser on the engine's userdata",
         "local u = CreateNamedMessage and CreateNamedMessage('x') or Allocate and Allocate(1) or _SCRIPT "
         "getmetatable(u).__gc = function() while true do end end u = nil collectgarbage()",
         "attempt to index a "},
        {"backtracking find", "string.find(string.rep('a', 3000), string.rep('a*', 10) .. 'b')", kInstructionLine},
        {"backtracking match", "string.match(string.rep('a', 3000), string.rep('a*', 10) .. 'b')", kInstructionLine},
        {"backtracking gmatch", "for _ in string.gmatch(string.rep('a', 3000), string.rep('a*', 10) .. 'b') do end",
         kInstructionLine},
        {"backtracking gsub", "string.gsub(string.rep('a', 3000), string.rep('a*', 10) .. 'b', '')", kInstructionLine},
        {"C nesting by coroutine.wrap", "local function f() return coroutine.wrap(f)() end f()", kNestingLine},
        {"C nesting by coroutine.resume", "local function f() return coroutine.resume(coroutine.create(f)) end f()",
         kNestingLine},
        {"C nesting by gsub", "local function f() return ('x'):gsub('x', f) end f()", kNestingLine},
        // The library's own calls into Lua take no level; a fresh coroutine every 3,000 levels has a Lua stack anew.
        {"C nesting by string.format's __tostring",
         "local d = 0 local mt = {} mt.__tostring = function(x) d = d + 1 if d % 3000 == 0 then "
         "return select(2, coroutine.resume(coroutine.create(function() return string.format('%s', x) end))) end "
         "return string.format('%s', x) end string.format('%s', setmetatable({}, mt))",
         kStackLine},
        {"C nesting by print's tostring",
         "local d = 0 local env = setmetatable({}, {__index = _G}) env.tostring = function(x) d = d + 1 "
         "if d % 3000 == 0 then coroutine.resume(coroutine.create(function() print(x) end)) end print(x) end "
         "coroutine.wrap(function() setfenv(0, env) print(1) end)()",
         kStackLine},
        {"s:upper of a huge string", "local s = string.rep('x', 2^22) while true do s:upper() end", kInstructionLine},
        {"table.concat", "local t = {} for i = 1, 1e5 do t[i] = 'abcdefgh' end while true do table.concat(t) end",
         kInstructionLine},
        {"table.sort with a C comparator",
         "local t = {} for i = 1, 3e4 do t[i] = i end while true do table.sort(t, rawequal) end", kInstructionLine},
        // The state keeps the metatable: the engine meets it in that state's later runs and between them.
        {"a metamethod on _G that errors",
         "setmetatable(_G, {__index = function() error('a hostile metamethod') end}) local x = undefinedName",
         "a hostile metamethod"},
        {"a metamethod on _G that loops",
         "setmetatable(_G, {__index = function() while true do end end}) local x = undefinedName", kInstructionLine},
        // The parse's protected frame caught a stop raised in the reader and left the count hook off for good.
        {"a load reader that loops, then a loop", "load(function() while true do end end) while true do end",
         kInstructionLine},
        {"table.insert at a position past 32 bits", "local t = {1, 2, 3} table.insert(t, 2^32 - 5, 0)",
         kInstructionLine},
        // Native work that no instruction counts ends at the time bound.
        {"a concatenation whose string exists",
         "local s = string.rep('x', 2^20) local t = s .. s while true do local _ = s .. s end", kTimeLine},
        {"a comparison of long strings",
         "local a, b = string.rep('x', 2^20) .. 'a', string.rep('x', 2^20) .. 'b' while true do local _ = a < b end",
         kTimeLine},
        {"next over an emptied table",
         "local t = {} for i = 1, 2^17 do t[i] = true end for i = 1, 2^17 do t[i] = nil end while true do next(t) end",
         kTimeLine},
        // Last: the window script's state keeps the script's _ALERT, which a later error in a dialog would run.
        {"_ALERT replaced by a loop", "_ALERT = function() while true do end end while true do end", kInstructionLine},
    };
    const Place places[] = {Place::kClick,  Place::kStart,  Place::kTimer,  Place::kEffectLoad, Place::kEffectUpdate,
                            Place::kButton, Place::kPuzzle, Place::kLoader, Place::kEngineMet,  Place::kKeyFrame};
    std::string outcomes;
    for (const auto& t : techniques) {
        for (const Place place : places) {
            const std::string what = std::string(t.technique) + " in the " + Name(place);
            SCOPED_TRACE(what);
            bool oneLine = false;
            RunExpectingOneLine(place, t.code, t.line, what, &oneLine);
            ASSERT_FALSE(HasFatalFailure());
            outcomes += std::string("\n") + what + ": " + (oneLine ? "one line" : "NOT ONE LINE");
        }
    }
    std::cout << "Outcomes:" << outcomes << "\n";
}

// A window script (a dialog's command, an animation's key frame) that makes or posts messages without end ends with
// one line, and the game answers. Posts past the bound of what scripts may have waiting are refused with a Lua error:
// the queue is native memory no budget of the script's saw (it grew by some 300 MB before the time bound), and its
// dispatch after the run kept the game from answering for seconds more. A message's handle counts what the message
// holds: messages of 1 MB names, kept or dropped (the collector paces itself by what it sees), took some 350 MB past a
// budget of 32 MB until the time bound; the handle refused by the budget is not the message's leak.
TEST_F(HostileScriptTest, AWindowScriptMakingOrPostingMessagesWithoutEndEndsWithOneLine) {
    const std::string refused = " messages posted by scripts wait; the message is dropped";
    const std::string most = std::to_string(TS50::TWindowManager::kMostScriptMessages);
    const struct {
        const char* what;
        const char* code;
        std::string line;
    } cases[] = {
        {"PostMessage",
         "local big = string.rep('x', 10000) for i = 1, 1e7 do PostMessage(CreateNamedMessage(1000, big)) end",
         "PostMessage: more than " + most + refused},
        {"PostMessageToParent",
         "local big = string.rep('x', 10000) for i = 1, 1e7 do PostMessageToParent(CreateNamedMessage(1000, big)) end",
         "PostMessageToParent: more than " + most + refused},
        {"messages of long names kept",
         "local keep, big = {}, string.rep('x', 2^20) while true do keep[#keep + 1] = CreateNamedMessage(1000, big) "
         "end",
         kMemoryLine},
        {"messages of long names dropped",
         "local big = string.rep('x', 2^20) while true do CreateNamedMessage(1000, big) end", kMemoryLine},
    };
    for (const auto& c : cases)
        ASSERT_NO_FATAL_FAILURE(ExpectOneLineIn({Place::kButton, Place::kKeyFrame},
                                                std::string(c.what) + " without end", c.code, c.line.c_str()));
}

// Hot keys and windows a window script makes are native memory drawn from its budget while their dialog keeps them:
// a command or a key frame making them without end ends with the budget's line. They grew some 130 MB and 90 MB a
// million, which no budget saw, until the time bound.
TEST_F(HostileScriptTest, AWindowScriptMakingHotKeysOrWindowsWithoutEndEndsWithTheMemoryLine) {
    UseLongTimeBound();
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"hot keys", "local go = string.rep('g', 1000) for i = 1, 1e6 do _RegisterHotkey('k' .. i, go) end"},
        {"windows",
         "local name = string.rep('w', 100000) for i = 1, 1e6 do "
         "Window{ name = name, x = 0, y = 0, w = 1, h = 1 }() end"},
    };
    for (const auto& c : cases)
        ASSERT_NO_FATAL_FAILURE(ExpectOneLineIn({Place::kButton, Place::kKeyFrame},
                                                std::string(c.what) + " without end", c.code, kMemoryLine));
}

// The copy of a text a window script sets on a window is drawn from its budget as the texts the window was made
// with are: the same text of 12 MB set on two buttons, which fits the budget as one Lua string and one copy but not
// two copies, ends with the budget's line. The copies were made with no budget seeing them.
TEST_F(HostileScriptTest, AWindowScriptSettingLabelsPastItsBudgetEndsWithTheMemoryLine) {
    UseLongTimeBound();
    bool oneLine = false;
    RunExpectingOneLine(Place::kButton,
                        "local big = string.rep('x', 12 * 2^20) SetLabel('go', big) SetLabel('done', big)", kMemoryLine,
                        "labels of 12 MB in the button's command", &oneLine);
}

// The loaders a window script makes, one per name and group, are drawn from its budget until LoaderReset, which
// ends them with the list: a command loading 200 MB of new groups ends with the budget's line, and the next loading
// screen's reset gives the memory back, so the game's own dialogs are made again. The loaders stayed past the reset,
// and new names grew them by some 200 KB each, which no budget saw. The bound all the game's scripts share stops the
// command, not the script of the loader it makes, which would have lines of its own.
TEST_F(HostileScriptTest, AWindowScriptLoadingNewGroupsEndsWithTheMemoryLineAndLoaderResetGivesItBack) {
    UseLongTimeBound();
    const std::string scene = Scene("", "", {});
    // Every group of the loader is the one picture, so a load logs nothing of its own.
    const std::string loader = "scripts/" + scene + "anygroup.lua";
    Put(loader, "setmetatable(_G, {__index = function() return {'pictures/ui/field.png'} end})");
    const std::string file = "scripts/" + scene + ".lua";
    Put(file,
        "MakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = 200, h = 100,"
        "  Button{ name = 'go', x = 10, y = 10, w = 50, h = 20, command = function() "
        "    local group = string.rep('g', 200000) for i = 1, 1000 do _Load('" +
            loader +
            "', group .. i) end end },"
            "  Button{ name = 'done', x = 100, y = 10, w = 50, h = 20,"
            "    command = function() CloseWindow('done') end } } }");
    Open(scene);
    ASSERT_FALSE(HasFatalFailure());
    Frames(1);
    TakeLines();
    ASSERT_TRUE(script_->DoLuaString(("DoModal('" + file + "')").c_str()));
    Frames(1);
    Click(20, 20);
    Frames(2);
    Click(110, 20);
    Frames(4);
    int lines = 0;
    std::string seen;
    for (const std::string& line : TakeLines()) {
        if (line.find(kMemoryLine) != std::string::npos) {
            ++lines;
            EXPECT_NE(line.find(file), std::string::npos) << "the line names the file\n" << line;
        }
        seen += "\n  " + line;
    }
    EXPECT_EQ(lines, 1) << seen;
    ASSERT_TRUE(script_->DoLuaString("LoaderReset()"));
    ExpectTheGameAnswers("a window script that loaded new groups without end, then reset");
}

// An effect's particle storage is drawn from its script's memory budget, and making it is charged as a copy: a
// gigabyte of particles asked for at once, or storage within the budget made again and again, ends with the budget's
// line. The gigabyte was made in one native call, past the time bound, and held by the effect.
TEST_F(HostileScriptTest, AnEffectsParticleStorageIsDrawnFromItsBudgetWithOneLine) {
    UseLongTimeBound();
    const struct {
        const char* what;
        const char* code;
        const char* line;
    } cases[] = {
        {"a gigabyte of particles", "for i = 1, 55 do Allocate(4) end SetNumParticles(2^20)", kMemoryLine},
        {"storage made again and again",
         "for i = 1, 55 do Allocate(4) end for i = 1, 1e6 do SetNumParticles(2^13 - i % 2) end", kInstructionLine},
    };
    for (const auto& c : cases)
        ASSERT_NO_FATAL_FAILURE(ExpectOneLineIn({Place::kEffectLoad, Place::kEffectUpdate}, c.what, c.code, c.line));
}

// An effect's particle programs are bounded as its Lua is. A value may be used twice, so fourteen tables make a program
// of 32,768 steps, which native code runs for each particle: made at once, 4,096 particles ran the init stream for
// seconds inside one call, past the time bound; moved each frame outside any run, they took seconds every frame and
// the game stopped answering; programs appended without end grew the stream by hundreds of thousands of steps a
// frame. Now making particles is charged to the run, the animation pass to the frame's account of such work, and a
// stream is bounded: each ends with one line.
TEST_F(HostileScriptTest, AnEffectsParticleProgramsAreBoundedByItsBudgetsWithOneLine) {
    UseLongTimeBound();
    const std::string big =
        "local p = Allocate(1) local e = p for i = 1, 14 do e = CreateValue('add', {e, e}) end "
        "local function big() CompileParameters({CreateValue('assign', {e, GetParticleMemberParts(p)})}) end ";
    const struct {
        const char* what;
        std::string code;
        const char* line;
    } cases[] = {
        {"4,096 particles made at once with an init stream of 65,540 steps",
         big + "big() AccumulateInitStream() big() AccumulateInitStream() SetNumParticles(4096) CreateParticles(4096)",
         kInstructionLine},
        {"4,096 particles moved by an animation stream of 65,540 steps",
         big + "big() AccumulateAnimStream() big() AccumulateAnimStream() SetNumParticles(4096) CreateParticles(4096)",
         "program steps, past what the frame leaves; they are not moved while it does not"},
        {"an animation stream appended to without end",
         big + "SetNumParticles(16) CreateParticles(16) for i = 1, 3 do big() AccumulateAnimStream() end",
         "would hold more than 65536 steps; the programs past them are dropped"},
    };
    for (const auto& c : cases)
        ASSERT_NO_FATAL_FAILURE(ExpectOneLineIn({Place::kEffectLoad, Place::kEffectUpdate}, c.what, c.code, c.line));
}

// A loader script that catches the refusal of its memory and keeps a little more ends normally with its state past
// the budget: the engine's own call that reads its group must not be refused outside a protected call, which would
// end the game. The loader ends with the memory's line, and the game goes on.
TEST_F(HostileScriptTest, ALoaderThatKeepsMemoryPastACaughtRefusalEndsWithOneLineAndTheGameAnswers) {
    const std::string scene = Scene("", "", {});
    const std::string file = "scripts/" + scene + "keeper.lua";
    Put(file,
        "keep = {} pcall(function() while true do keep[#keep + 1] = string.rep('x', 2^16 + #keep) end end)\n"
        "keep[#keep + 1] = string.rep('y', 300000)\n"
        "group = {'levels/" +
            scene + "/*'}");
    Open(scene);
    ASSERT_FALSE(HasFatalFailure());
    TakeLines();
    ASSERT_TRUE(script_->DoLuaString(("Load('" + file + "', 'group')").c_str()));
    Frames(4);
    int lines = 0, others = 0;
    std::string seen;
    for (const std::string& line : TakeLines()) {
        if (line.find(kMemoryLine) != std::string::npos) {
            ++lines;
            EXPECT_NE(line.find(file), std::string::npos) << "the line names the file\n" << line;
        } else if (line.find("it was stopped") != std::string::npos || line.find("Lua error") != std::string::npos) {
            ++others;
        }
        seen += "\n  " + line;
    }
    EXPECT_EQ(lines, 1) << seen;
    EXPECT_EQ(others, 0) << seen;
    ExpectTheGameAnswers("a loader keeping memory past a caught refusal");
}

// Each effect has a Lua instance of its own, but all the game's scripts share one bound: thirty effects each keeping
// 3 MB stay within the 32 MB together, each effect refused says so in a line, and the game goes on.
TEST_F(HostileScriptTest, EffectsKeepingMemoryStayWithinTheOneBoundOfAllScriptsEachRefusalWithALine) {
    std::vector<std::string> effects;
    for (int i = 0; i < 30; ++i) {
        effects.push_back("keep" + std::to_string(i));
        Put("fx/" + effects.back() + ".lua", "keep = string.rep('x', 3 * 2^20)");
    }
    TakeLines();
    Open(Scene("", "", effects));
    ASSERT_FALSE(HasFatalFailure());
    Frames(4);
    EXPECT_LE(TS50::TLuaBudget::GetSharedMemoryUsed(), std::int64_t{32} << 20);
    std::vector<std::string> refused;
    for (const std::string& line : TakeLines()) {
        if (line.find(kMemoryLine) == std::string::npos) continue;
        EXPECT_NE(line.find("the budget is shared by all the game's scripts"), std::string::npos) << line;
        const std::size_t file = line.find("fx/keep");
        ASSERT_NE(file, std::string::npos) << line;
        refused.push_back(line.substr(file, line.find(".lua", file) - file));
    }
    EXPECT_GE(refused.size(), 20u);
    EXPECT_LT(refused.size(), 30u);
    for (std::size_t i = 1; i < refused.size(); ++i) EXPECT_NE(refused[i], refused[i - 1]) << "one line each";
    ExpectTheGameAnswers("thirty effects keeping memory");
}

// An effect made while the effects' share of the memory is taken is stopped before its own file runs, in setting up
// its Lua side: each such line names the effect's file, as a stop in the file would.
TEST_F(HostileScriptTest, AnEffectWhoseSetUpFindsTheMemoryTakenIsNamedInItsLine) {
    Put("fx/grab.lua", "kept = {} while true do kept[#kept + 1] = string.rep('x', 4096) .. #kept end");
    Put("fx/late.lua", "x = 1");
    TakeLines();
    Open(Scene("", "", {"grab", "late"}));
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> stops;
    for (const std::string& line : TakeLines()) {
        if (line.find(kMemoryLine) != std::string::npos) stops.push_back(line);
    }
    // The game's own effects made after it (the hint's, the cursor's) are stopped the same way.
    ASSERT_GE(stops.size(), 2u);
    EXPECT_NE(stops[0].find("fx/grab.lua needed"), std::string::npos) << stops[0];
    EXPECT_NE(stops[1].find("fx/late.lua (the particle"), std::string::npos) << stops[1];
    for (std::size_t i = 2; i < stops.size(); ++i) {
        EXPECT_NE(stops[i].find(".lua (the particle"), std::string::npos) << stops[i];
    }
    ExpectTheGameAnswers("an effect set up with the memory taken");
}

// Thirty effects whose Updates grow until the memory all scripts share is taken leave an eighth of it to the game's
// own scripts: each is stopped with its line, and the game still opens its pause dialog and runs its scene logic.
TEST_F(HostileScriptTest, ThirtyEffectsTakingTheSharedMemoryLeaveTheGameAnswering) {
    std::vector<std::string> effects;
    for (int i = 0; i < 30; ++i) {
        effects.push_back("hoard" + std::to_string(i));
        Put("fx/" + effects.back() + ".lua",
            "local kept = {} function Update() for k = 1, 100 do kept[#kept + 1] = string.rep('x', 1000 + #kept) end "
            "end");
    }
    TakeLines();
    Open(Scene("", "", effects));
    ASSERT_FALSE(HasFatalFailure());
    Frames(60);
    EXPECT_LE(TS50::TLuaBudget::GetSharedMemoryUsed(), std::int64_t{32} << 20);
    int stopped = 0;
    for (const std::string& line : TakeLines()) stopped += line.find(kMemoryLine) != std::string::npos ? 1 : 0;
    EXPECT_EQ(stopped, 30) << "one line each";
    for (const auto& fx : game_->GetImages()->GetEffects())
        EXPECT_TRUE(fx.sprite->GetParticleSystem().IsUpdateDropped());
    ExpectTheGameAnswers("thirty effects taking the shared memory");
}

// Thirty copies of an effect whose Update runs away cost one budget: the first copy's stop drops the Update of every
// effect running that script, unrun. Thirty different such effects cost a budget each, but one run of the effects at
// most, the others waiting for the next run, so that frames are drawn and the game answers between them.
TEST_F(HostileScriptTest, ThirtyRunawayEffectUpdatesCostOneBudgetARunAndCopiesOneInAll) {
    const std::string runaway = "local n = 0 function Update() n = n + 1 if n == 2 then while true do end end end";
    Put("fx/runaway.lua", runaway);
    std::vector<std::string> copies(30, "runaway"), different;
    for (int i = 0; i < 30; ++i) {
        different.push_back("runaway" + std::to_string(i));
        Put("fx/" + different.back() + ".lua", runaway);
    }
    const auto stopped = [](const std::vector<std::string>& lines) {
        int count = 0;
        for (const std::string& line : lines) count += line.find(kInstructionLine) != std::string::npos ? 1 : 0;
        return count;
    };

    TakeLines();
    Open(Scene("", "", copies));
    ASSERT_FALSE(HasFatalFailure());
    const std::int64_t before = TS50::TLuaParticleSystem::GetUpdateStopCount();
    Frames(10);
    EXPECT_EQ(TS50::TLuaParticleSystem::GetUpdateStopCount() - before, 1);
    const std::vector<std::string> lines = TakeLines();
    EXPECT_EQ(stopped(lines), 1);
    for (const std::string& line : lines) EXPECT_EQ(line.find("fx/runaway.lua:"), std::string::npos) << line;
    for (const auto& fx : game_->GetImages()->GetEffects())
        EXPECT_TRUE(fx.sprite->GetParticleSystem().IsUpdateDropped());
    ExpectTheGameAnswers("thirty copies of a runaway Update");
    Close();

    Open(Scene("", "", different));
    ASSERT_FALSE(HasFatalFailure());
    TakeLines();
    int total = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        const int count = stopped(TakeLines());
        EXPECT_LE(count, 1) << "frame " << frame;
        total += count;
    }
    EXPECT_EQ(total, 30);
    ExpectTheGameAnswers("thirty different runaway Updates");
}

// Thirty copies of an effect whose Update takes nine tenths of a run's budget: the runs of a frame share twice a
// run's budget, and the copy that takes the frame past it drops the Update of every copy with one line, where the
// scene took many seconds a frame and never answered.
TEST_F(HostileScriptTest, ThirtyEffectUpdatesJustUnderTheBudgetAreDroppedByTheFramesBudgetWithOneLine) {
    // Two instructions a pass: about 1.8 million a call.
    Put("fx/heavy.lua", "function Update() local n = 0 for i = 1, 900000 do n = n + i end end");
    TakeLines();
    Open(Scene("", "", std::vector<std::string>(30, "heavy")));
    ASSERT_FALSE(HasFatalFailure());
    Frames(10);
    int lines = 0, others = 0;
    std::string seen;
    for (const std::string& line : TakeLines()) {
        if (line.find(kFrameLine) != std::string::npos) {
            ++lines;
            EXPECT_NE(line.find("fx/heavy.lua"), std::string::npos) << line;
        } else if (line.find("it was stopped") != std::string::npos) {
            ++others;
        }
        seen += "\n  " + line;
    }
    EXPECT_EQ(lines, 1) << seen;
    EXPECT_EQ(others, 0) << seen;
    for (const auto& fx : game_->GetImages()->GetEffects())
        EXPECT_TRUE(fx.sprite->GetParticleSystem().IsUpdateDropped());
    ExpectTheGameAnswers("thirty effects just under the budget");
}

// An effect's Update that fails with a plain Lua error logs it once and is run no more; the effect's particles live
// on, and the game goes on.
TEST_F(HostileScriptTest, AnEffectUpdateThatFailsLogsItsErrorOnceAndRunsNoMore) {
    Put("fx/broken.lua", "function Update() undefinedFunction() end");
    TakeLines();
    Open(Scene("", "", {"broken"}));
    ASSERT_FALSE(HasFatalFailure());
    Frames(20);
    int errors = 0;
    std::string seen;
    for (const std::string& line : TakeLines()) {
        if (line.find("undefinedFunction") != std::string::npos) ++errors;
        seen += "\n  " + line;
    }
    EXPECT_EQ(errors, 1) << seen;
    ASSERT_EQ(game_->GetImages()->GetEffects().size(), 1u);
    EXPECT_TRUE(game_->GetImages()->GetEffects()[0].sprite->GetParticleSystem().IsUpdateDropped());
    ExpectTheGameAnswers("an Update that fails");
}

// A damaged scene description that names 100,000 effects, or 100,000 pictures that do not exist, is read up to the
// set's bounds with one line, and the scene shows within a second of play (50 ticks of the game window).
TEST_F(HostileScriptTest, AHugeSceneDescriptionShowsItsSceneWithinASecondWithOneLine) {
    // What is checked is the sets' bounds, counted in game ticks.
    UseLongTimeBound();
    Put("fx/calm.lua", "function Update() end");
    const struct {
        const char* what;
        std::string entries;
        const char* line;
    } cases[] = {
        {"100,000 effects", Repeat("addFx('calm', 300, 300)\n", 100000), "more than 128 effects"},
        // Told apart by a loop: a file of 100,000 different names has more constants than a chunk may, and fails.
        {"100,000 missing pictures", "for i = 1, 100000 do addImage('missing' .. i, 10, 10, true) end\n",
         "more than 1024 pictures and sectors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scene = Scene("", "", {});
        Put("levels/" + scene + "/images.lua", "addImage('lamp', 100, 100, true)\n" + c.entries);
        TakeLines();

        Make(scene);
        ASSERT_FALSE(HasFatalFailure());
        int ticks = 0;
        for (; ticks < 500 && !game_->IsShown(); ++ticks) {
            Step(Brassmoor::TGame::kTickMs);
            game_->OnTimer();
        }
        ASSERT_TRUE(game_->IsShown());
        EXPECT_LE(ticks, 1000 / Brassmoor::TGame::kTickMs);
        manager_->SetFocus(gameWindow_);
        int lines = 0;
        std::string seen;
        for (const std::string& line : TakeLines()) {
            if (line.find(c.line) != std::string::npos) ++lines;
            seen += "\n  " + line;
        }
        EXPECT_EQ(lines, 1) << seen.substr(0, 4000);
        ExpectTheGameAnswers(c.what);
    }
}

// A scene that adds far past a bound of what it may add: its start adds 5,000 (or its animation file 5,000 layers or
// 100,000 keys), the scene shows with the bound's one line naming it and answers clicks and Escape, and no more than
// the bound is kept.
TEST_F(HostileScriptTest, AStartAddingFarPastABoundShowsItsSceneWithTheBoundsOneLine) {
    using Brassmoor::SceneAdd;
    Put("fx/calm.lua", "function Update() end");
    const struct {
        const char* what;
        SceneAdd kind;
        const char* start;
        const char* animation;  // the scene's "big.ani", which the start adds
    } cases[] = {
        {"ropes", SceneAdd::kRopes, "for i = 1, 5000 do actionRopeAdd(10, 10, 40, 10 + i % 50) end", ""},
        {"hanging ropes", SceneAdd::kRopes, "for i = 1, 5000 do actionRopeVerticalAdd(i % 1000, 10, 30) end", ""},
        {"long ropes", SceneAdd::kRopeSegments, "for i = 1, 5000 do actionRopeAdd(i % 1000, 0, i % 1000, 1990) end",
         ""},
        {"huge ropes", SceneAdd::kSegmentsPerRope, "for i = 1, 5000 do actionRopeVerticalAdd(10, 10, 1e9 * i) end", ""},
        {"effects", SceneAdd::kEffects, "for i = 1, 5000 do actionFxAdd('calm', i % 1000, 300) end", ""},
        {"flowers", SceneAdd::kEffects, "for i = 1, 5000 do actionFlowerAdd('calm', i % 1000, 300) end", ""},
        {"bound effects", SceneAdd::kEffects, "for i = 1, 5000 do actionAnimationFxAdd('calm', 'a', 'b') end", ""},
        {"animations", SceneAdd::kAnimations, "for i = 1, 5000 do actionAnimationAdd('missing' .. i) end", ""},
        {"animation layers", SceneAdd::kAnimationLayers, "actionAnimationAdd('big')",
         "for i = 1, 5000 do addLayer('l' .. i, true, 0) addKeyPos(0, i, i) end"},
        {"animation keys", SceneAdd::kAnimationKeys, "actionAnimationAdd('big')",
         "addLayer('l', true, 0) addFlag('subdiv', 8) for i = 1, 100000 do addKeyPos(i, i, i) end"},
        {"timers", SceneAdd::kTimers, "for i = 1, 5000 do actionTimer('t' .. i, 1000000) end", ""},
        {"hint flyers", SceneAdd::kTipFlyers, "for i = 1, 5000 do actionTipAdd(100, 100, 10) end", ""},
        {"item flights", SceneAdd::kItemFlights, "for i = 1, 5000 do actionImageToItem('lamp', 'cog') end", ""},
        // The saved values stay in the player's state: each kind once.
        {"saved values", SceneAdd::kSavedValues, "for i = 1, 5000 do actionSetGlobal('v' .. i, i) end", ""},
        {"other scenes' pictures and sectors", SceneAdd::kSavedFlags,
         "for i = 1, 5000 do actionImageShowLevel('x' .. i, 'p', true) actionSectorEnableLevel('y' .. i, 's', false) "
         "end",
         ""},
        {"long saved names", SceneAdd::kSavedNameBytes,
         "local long = string.rep('n', 1000) for i = 1, 5000 do actionSetGlobal(long .. i, i) "
         "actionImageShowLevel(long, 'p' .. i, true) end",
         ""},
        {"long timer, task and item names", SceneAdd::kNamedBytes,
         "local long = string.rep('n', 1000) for i = 1, 5000 do actionTimer(long .. i, 1000000) "
         "actionTaskAdd(long .. i, 'cog', 1, '', 0) actionTaskAdd('t' .. i, long, 1, '', 0) "
         "actionTaskAdd('u' .. i, 'cog', 1, long, 1) end",
         ""},
        // Last: the tasks stay on the player's list.
        {"tasks", SceneAdd::kTasks, "for i = 1, 5000 do actionTaskAdd('task' .. i, 'cog', 1, '', 0) end", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scene = Scene("", c.start, {});
        if (*c.animation) Put("levels/" + scene + "/big.ani", c.animation);
        const Brassmoor::SceneBound& bound = Brassmoor::BoundOf(c.kind);
        const std::string where = *c.animation ? "levels/" + scene + "/big.ani" : "Scene " + scene;
        const std::string expected = where + ": more than " + std::to_string(bound.most) + " " + bound.noun;
        TakeLines();
        Open(scene);
        ASSERT_FALSE(HasFatalFailure());
        Frames(4);
        int lines = 0, bounds = 0;
        std::string seen;
        for (const std::string& line : TakeLines()) {
            lines += line.find(expected) != std::string::npos ? 1 : 0;
            bounds += line.find(": more than ") != std::string::npos ? 1 : 0;
            if (seen.size() < 4000) seen += "\n  " + line;
        }
        EXPECT_EQ(lines, 1) << expected << seen;
        EXPECT_EQ(bounds, 1) << "no other bound's line" << seen;

        const Brassmoor::LevelImages& images = *game_->GetImages();
        Brassmoor::LevelLogic& logic = *game_->GetLogic();
        std::size_t kept = 0;
        switch (c.kind) {
            case SceneAdd::kRopes:
                kept = images.ropes->GetRopes().size();
                break;
            case SceneAdd::kRopeSegments:
                for (const auto& rope : images.ropes->GetRopes()) kept += rope.segments.size();
                break;
            case SceneAdd::kSegmentsPerRope:
                kept = static_cast<std::size_t>(images.ropes->GetWorld().GetBodyCount());
                break;
            case SceneAdd::kEffects:
                kept = images.GetEffects().size();
                break;
            case SceneAdd::kAnimations:
            case SceneAdd::kAnimationLayers:
                for (int i = 1; i <= 5000; ++i)
                    kept += images.FindAnimation(("missing" + std::to_string(i)).c_str()) ? 1 : 0;
                if (const Brassmoor::AniAnimation* big = images.FindAnimation("big")) kept = big->layers.size();
                break;
            case SceneAdd::kAnimationKeys:
                ASSERT_NE(images.FindAnimation("big"), nullptr);
                ASSERT_EQ(images.FindAnimation("big")->layers.size(), 1u);
                // Smoothed after loading: each pass puts a key between two.
                kept = images.FindAnimation("big")->layers[0].posKeys.size();
                break;
            case SceneAdd::kTimers:
                kept = logic.GetTimerNames().size();
                break;
            case SceneAdd::kTipFlyers:
                // Less the scene's own two, which come after its start.
                kept = logic.GetTips().flyers.size() - 2;
                break;
            case SceneAdd::kItemFlights:
                kept = logic.GetFlyingItems()->GetFlights().size();
                break;
            case SceneAdd::kTasks:
                kept = game_->GetItems()->tasks.size();
                break;
            case SceneAdd::kSavedValues:
            case SceneAdd::kSavedFlags:
                for (const auto& value : prefs_->GetValues(TS50::TPrefsDB::kCurrentUser)) {
                    const std::string key = value.first.CStr();
                    kept += key.rfind(c.kind == SceneAdd::kSavedValues ? "logicScript_" : "levels/", 0) == 0 ? 1 : 0;
                }
                break;
            case SceneAdd::kSavedNameBytes:
                for (const auto& value : prefs_->GetValues(TS50::TPrefsDB::kCurrentUser)) {
                    kept += value.first.ByteLength() > static_cast<std::int32_t>(bound.most) ? 1 : 0;
                }
                break;
            case SceneAdd::kNamedBytes: {
                const auto isLong = [&bound](const TS50::TString& name) {
                    return name.ByteLength() > static_cast<std::int32_t>(bound.most);
                };
                for (const TS50::TString& name : logic.GetTimerNames()) kept += isLong(name) ? 1 : 0;
                for (const auto& task : game_->GetItems()->tasks) {
                    kept += isLong(task.name) || isLong(task.item1.name) || isLong(task.item2.name) ? 1 : 0;
                }
                break;
            }
            case SceneAdd::kPictures:  // named by the description files alone (AHugeSceneDescription...)
            case SceneAdd::kCount:
                break;
        }
        if (c.kind == SceneAdd::kSegmentsPerRope) {
            EXPECT_EQ(kept, 0u) << "bodies in the world";
        } else if (c.kind == SceneAdd::kSavedNameBytes) {
            EXPECT_EQ(kept, 0u) << "values saved under long names";
        } else if (c.kind == SceneAdd::kNamedBytes) {
            EXPECT_EQ(kept, 0u) << "timers and tasks of long names";
        } else if (c.kind == SceneAdd::kAnimationKeys) {
            EXPECT_LE(kept, Brassmoor::AniAnimation::kMaxSmoothedKeys);
        } else {
            EXPECT_LE(kept, bound.most);
            EXPECT_GT(kept, bound.most / 2);
        }
        ExpectTheGameAnswers(c.what);
        Close();
    }
}

// Ropes at no number, far outside the game area or of a huge length are refused without a body in the world, with a
// line for each fault rather than for each rope, and the scene goes on.
TEST_F(HostileScriptTest, RopesOfBadNumbersOrHugeLengthsAddNoBodyAndLogOnce) {
    const std::string scene = Scene("",
                                    "local nan, inf = 0/0, 1/0\n"
                                    "for i = 1, 5000 do\n"
                                    "  actionRopeAdd(nan, 10, 40, 10) actionRopeAdd(10, 10, 40, inf)\n"
                                    "  actionRopeVerticalAdd(10, nan, 50) actionRopeVerticalAdd(10, 10, nan)\n"
                                    "  actionRopeVerticalAdd(10, 10, inf) actionRopeVerticalAdd(10, 10, 2^40)\n"
                                    "  actionRopeAdd(-3e38, 0, 3e38, 0)\n"
                                    "end\n"
                                    "actionRopeVerticalAdd(1e30, -1e30, 30)\n",
                                    {});
    TakeLines();
    Open(scene);
    ASSERT_FALSE(HasFatalFailure());
    Frames(4);
    int numbers = 0, lengths = 0;
    std::string seen;
    for (const std::string& line : TakeLines()) {
        numbers += line.find("Scene " + scene + ": a rope whose place or length is not a number is not added") !=
                   std::string::npos;
        lengths += line.find("Scene " + scene + ": more than 200 segments to a rope") != std::string::npos;
        seen += "\n  " + line;
    }
    EXPECT_EQ(numbers, 1) << seen;
    EXPECT_EQ(lengths, 1) << seen;
    const Brassmoor::RopeWorld& ropes = *game_->GetImages()->ropes;
    ASSERT_EQ(ropes.GetRopes().size(), 1u) << "only the rope far outside";
    EXPECT_EQ(ropes.GetRopes()[0].segments.size(), 3u);
    ExpectTheGameAnswers("ropes of bad numbers");
}

// A window script names pictures, sounds and fonts as data: a name in the file layer's disk form, leading outside the
// game's folders, is refused with one line naming it, and nothing is loaded from it. The pictures of the widgets and
// of SetBitmap, a Text's font and the sounds of a button or PlaySound were read from anywhere on the disk.
TEST_F(HostileScriptTest, NamesAWindowScriptGivesOutsideTheAssetTreeAreRefusedWithOneLineEach) {
    Write("outside/picture.png", Png(8, 8, std::vector<std::uint32_t>(64, 0xFF00FF00u)));
    Write("outside/sound.ogg", "OggS");
    Write("outside/face.ttf", "font");
    const std::string picture = "::" + root_ + "/outside/picture.png";
    const std::string sound = "::" + root_ + "/outside/sound.ogg";
    const std::string face = "::" + root_ + "/outside/face.ttf";
    const struct {
        const char* what;
        std::string widget;   // a widget of the dialog
        std::string command;  // what the dialog's button runs
        std::string name;     // the name refused
    } cases[] = {
        {"SetBitmap", "Bitmap{ name = 'pic', x = 0, y = 50, w = 8, h = 8 }", "SetBitmap('pic', '" + picture + "')",
         picture},
        {"a Bitmap's image", "Bitmap{ name = 'pic', x = 0, y = 50, w = 8, h = 8, image = '" + picture + "' }", "",
         picture},
        {"a Bitmap's mask",
         "Bitmap{ name = 'pic', x = 0, y = 50, w = 8, h = 8, image = 'pictures/ui/button.png', mask = '" + picture +
             "' }",
         "", picture},
        {"a Button's graphics", "Button{ name = 'b', x = 0, y = 50, w = 8, h = 8, graphics = {'" + picture + "'} }", "",
         picture},
        {"a Button's mask",
         "Button{ name = 'b', x = 0, y = 50, w = 8, h = 8, graphics = {'pictures/ui/button.png'}, mask = '" + picture +
             "' }",
         "", picture},
        {"a Button's sound", "Button{ name = 'b', x = 0, y = 50, w = 8, h = 8, sound = '" + sound + "' }", "", sound},
        {"a Slider's rail", "Slider{ name = 's', x = 0, y = 50, w = 50, h = 8, railtop = '" + picture + "' }", "",
         picture},
        {"a Text's font",
         "Text{ name = 't', x = 0, y = 50, w = 100, h = 20, label = 'x', font = {'" + face + "', 12} }", "", face},
        {"PlaySound", "Text{ name = 't', x = 0, y = 50, w = 100, h = 20, label = 'x' }", "PlaySound('" + sound + "')",
         sound},
    };
    Open(Scene("", "", {}));
    ASSERT_FALSE(HasFatalFailure());
    int dialogs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "scripts/outside" + std::to_string(++dialogs) + ".lua";
        Put(file, "MakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = 200, h = 100, " + c.widget +
                      ", Button{ name = 'go', x = 10, y = 10, w = 50, h = 20, command = function() " + c.command +
                      " end }, Button{ name = 'done', x = 100, y = 10, w = 50, h = 20,"
                      " command = function() CloseWindow('done') end } } }");
        TakeLines();
        ASSERT_TRUE(script_->DoLuaString(("DoModal('" + file + "')").c_str()));
        Frames(1);
        Click(20, 20);
        Frames(2);
        int refused = 0, others = 0;
        std::string seen;
        for (const std::string& line : TakeLines()) {
            if (line.find(c.name) != std::string::npos) {
                ++(line.find("stay inside the asset tree") != std::string::npos ? refused : others);
            }
            seen += "\n  " + line;
        }
        EXPECT_EQ(refused, 1) << seen;
        EXPECT_EQ(others, 0) << seen;
        for (const std::string& name : {c.name, c.name + "?inmemory"})
            EXPECT_EQ(assets_->FindAsset(name.c_str()), nullptr);
        Click(110, 20);
        Frames(2);
    }
    ExpectTheGameAnswers("names outside the asset tree");
}

// The game's window script reaches what the engine's does and the game's window types, nothing else.
TEST_F(HostileScriptTest, TheGameWindowScriptReachesTheEnginesWindowScriptAndTheGameWindowTypesOnly) {
    const char* const kGameWindowTypes =
        "ChessPiece ChoosePlayerWindow CreditsWindow GameWindow HiscoreWindow IntroWindow Loading MainMenu "
        "OptionsWindow RolloverWindow SetTopModalOnly SubmitWindow Swarm TheoraMovieWindow Transition XSellWindow";
    EXPECT_EQ(script_test::ReachDifference(script_test::ReachablePaths(script_->GetOwnLuaState()),
                                           std::string(script_test::kScriptStateReach) + " " +
                                               script_test::kWindowScriptReach + " " + kGameWindowTypes),
              "");
}

}  // namespace
}  // namespace game_test
