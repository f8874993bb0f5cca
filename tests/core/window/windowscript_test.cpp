#include "core/window/windowscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/render/renderer.h"
#include "core/script/luabudget.h"
#include "core/sprite/instance2d.h"
#include "core/window/image.h"
#include "core/window/slider.h"
#include "tests/core/anim/animtestsupport.h"
#include "tests/core/window/windowtestsupport.h"
#include "tests/support/nullrendererimpl.h"

namespace window_test {
namespace {

// A closing button as dialogs use it: a click stores its name as the dialog's result and closes the dialog.
class ClosingBox : public TWindow {
public:
    static TWindow* Create() { return new ClosingBox(); }
    bool OnMouseDown(const TWindowPoint&) override { return true; }
    bool OnMouseUp(const TWindowPoint&) override {
        TWindowManager* manager = GetWindowManager();
        manager->GetScript()->SetGlobalString("gReturnValue", GetName());
        manager->PostMessage(new TMessage(TMessage::kCloseWindow, GetModalParent()->GetIdString(), this));
        return true;
    }
};

// A window script attached to the stand-alone manager; the fixture's script is the window script.
class WindowScriptTest : public WindowManagerTest {
protected:
    // A fresh window script under small run budgets, with the closing button type the dialogs use.
    void StartBudgetedScript() {
        SetSetting("luainstructions", "1000000");
        SetSetting("luamemory", "16");
        script_.reset();
        script_.reset(new TWindowScript());
        manager_->SetScript(Script());
        manager_->AddWindowType("ClosingBox", &ClosingBox::Create);
    }
    void SetUp() override {
        WindowManagerTest::SetUp();
        script_.reset(new TWindowScript());
        manager_->SetScript(Script());
        manager_->AddWindowType("ClosingBox", &ClosingBox::Create);
    }
    void TearDown() override {
        // StartBudgetedScript's budgets end with the case, whichever assertion ended it.
        SetSetting("luainstructions", "");
        SetSetting("luamemory", "");
        WindowManagerTest::TearDown();
    }
    TWindowScript* Script() const { return static_cast<TWindowScript*>(script_.get()); }

    // Opens, as a script does, a dialog file under assets/ and clicks its button "go" twice: after the prelude, a
    // panel with the button "go" at (10, 10), whose command counts its clicks in the global "clicks" and runs
    // firstClick on the first, and a closing button "ok" at (100, 10).
    void OpenButtonDialogAndClickTwice(const std::string& file, const std::string& prelude,
                                       const std::string& firstClick) {
        Write("assets/" + file, prelude +
                                    "\nMakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = 200, h = 100,"
                                    "  Button{ name = 'go', x = 10, y = 10, w = 50, h = 20, command = "
                                    "    function() clicks = clicks + 1 if clicks == 1 then " +
                                    firstClick +
                                    " end end },"
                                    "  ClosingBox{ name = 'ok', x = 100, y = 10, w = 50, h = 20 } } }");
        InitFileSystem();
        StartCoroutine("result = DoModal('" + file + "')");
        ClickAt(20, 20);
        ClickAt(20, 20);
    }
    // A left click at the screen point, and the frames that carry what it posted.
    void ClickAt(int x, int y) {
        manager_->HandleEvent(Event(kEventLeftButtonDown, x, y));
        manager_->HandleEvent(Event(kEventLeftButtonUp, x, y));
        Frames(2);
    }
};

TEST_F(WindowScriptTest, DoModalReturnsThePressedButtonAfterAClick) {
    Write("assets/scripts/dialog.lua",
          "MakeDialog{ Window{ name = 'panel', x = kCenter, y = kCenter, w = 200, h = 100,"
          "  ClosingBox{ name = 'ok', x = 10, y = 10, w = 50, h = 20 } } }");
    InitFileSystem();
    StartCoroutine("result = DoModal('scripts/dialog.lua')");
    TWindow* ok = Screen()->FindChild("ok", -1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetScreenRect().left, 310);
    EXPECT_EQ(ok->GetScreenRect().top, 260);
    EXPECT_EQ(manager_->GetTopModal()->GetName(), TString("scripts/dialog.lua"));

    ClickAt(320, 270);
    EXPECT_EQ(Global("result"), "ok");
    EXPECT_EQ(manager_->GetTopModal(), Screen());
}

// A button's command that runs away is stopped in its run with one line naming the dialog's file; the dialog's
// script goes on waiting, and the button's next click runs the command again.
TEST_F(WindowScriptTest, ARunawayButtonCommandIsStoppedAndTheDialogAnswersTheNextClick) {
    StartBudgetedScript();
    const struct {
        const char* runaway;
        const char* line;
    } cases[] = {
        {"while true do end", "ran past its budget of 1000000 Lua instructions; it was stopped"},
        {"local s = 'xx' while true do s = s .. s end",
         "needed more than its budget of 16384 KB of Lua memory; it was stopped"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runaway);
        const std::string file = "scripts/buttons" + std::to_string(++n) + ".lua";
        OpenButtonDialogAndClickTwice(file, "clicks = 0", c.runaway);
        EXPECT_EQ(Global("clicks"), "2");
        const std::string line = "Lua: " + file + " " + c.line;
        EXPECT_NE(Log().find(line), std::string::npos) << Log();
        EXPECT_EQ(Log().find(line), Log().rfind(line));
        ClickAt(110, 20);
        EXPECT_EQ(Global("result"), "ok");
    }
}

// Hot keys and windows a dialog's command makes are native memory drawn from the window script's budget while the
// dialog keeps them, and given back when it closes.
TEST_F(WindowScriptTest, HotKeysAndWindowsACommandMakesAreHeldOnTheScriptsBudgetUntilTheirDialogCloses) {
    StartBudgetedScript();
    const struct {
        const char* what;
        const char* command;
    } cases[] = {
        {"hot keys", "for i = 1, 1000 do _RegisterHotkey('k' .. i, string.rep('g', 1000)) end"},
        {"windows", "for i = 1, 100 do Window{ name = string.rep('w', 10000) .. i, x = 0, y = 0, w = 1, h = 1 }() end"},
    };
    constexpr std::int64_t kMade = 1000 * 1000;
    lua_State* L = Script()->GetOwnLuaState();
    const auto used = [L] {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return TLuaBudget::Of(L)->GetMemoryUsed();
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t before = used();
        OpenButtonDialogAndClickTwice("scripts/held" + std::to_string(++n) + ".lua", "clicks = 0", c.command);
        EXPECT_GE(used() - before, kMade);
        ClickAt(110, 20);
        EXPECT_EQ(Global("result"), "ok");
        EXPECT_LT(used() - before, kMade / 4);
    }
}

// A command's own coroutine.yield (neither a wait for messages nor a deferred command) has nothing to wait for: it
// goes on at once, answered with nothing, with one line; the dialog answers its next clicks and closes with its
// result.
TEST_F(WindowScriptTest, AButtonCommandThatYieldsGoesOnAtOnceWithOneLineAndTheDialogAnswers) {
    StartBudgetedScript();
    const struct {
        const char* what;
        const char* command;
    } cases[] = {
        {"a yield", "local r = coroutine.yield() after = tostring(r)"},
        {"a yield in a loop", "for i = 1, 3 do coroutine.yield(i) end after = 'nil'"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "scripts/yields" + std::to_string(++n) + ".lua";
        const std::size_t logged = Log().size();
        OpenButtonDialogAndClickTwice(file, "clicks = 0 after = false", c.command);
        EXPECT_EQ(Global("clicks"), "2");
        EXPECT_EQ(Global("after"), "nil");
        const std::string log = Log().substr(logged);
        const std::string stray = "the window script yielded without waiting for a message; it goes on at once";
        EXPECT_NE(log.find(stray), std::string::npos) << log;
        EXPECT_EQ(log.find(stray), log.rfind(stray)) << log;
        EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
        ClickAt(110, 20);
        EXPECT_EQ(Global("result"), "ok");
    }
}

// A metatable a command leaves on the globals, whose __index and __newindex raise or loop, is met by none of the
// engine's reads and writes between runs (the deferred command, the queues, the button's name): the game goes on
// with its dialog the top one, open (the dialog library, the author's own Lua, fails on it), and once the metatable
// is taken off the script opens the next.
TEST_F(WindowScriptTest, AButtonCommandThatLeavesHostileMetamethodsOnTheGlobalsLeavesItsDialogOnTop) {
    StartBudgetedScript();
    const struct {
        const char* what;
        const char* command;
    } cases[] = {
        {"metamethods that raise",
         "setmetatable(_G, {__index = function() error('hostile') end, __newindex = function() error('hostile') end})"},
        {"metamethods that loop",
         "setmetatable(_G, {__index = function() while true do end end,"
         " __newindex = function() while true do end end})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "scripts/hostile" + std::to_string(++n) + ".lua";
        OpenButtonDialogAndClickTwice(file, "clicks = 0", c.command);
        ASSERT_NE(manager_->GetTopModal(), nullptr);
        EXPECT_EQ(manager_->GetTopModal()->GetName(), TString(file.c_str()));
        ASSERT_TRUE(Script()->DoLuaString("setmetatable(_G, nil)"));
    }
}

// A dialog file that fails (an error, a file that does not compile, a run stopped past its budget) would end the
// script that opened it, the game's main loop too. The dialog is closed with one line, DoModal and DisplayDialog
// answer nil and the failure, and the opener goes on: here it opens a dialog that works.
TEST_F(WindowScriptTest, ADialogFileThatFailsIsClosedWithOneLineAndItsOpenerGoesOn) {
    StartBudgetedScript();
    Write("assets/scripts/dialog.lua",
          "MakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = 200, h = 100,"
          "  ClosingBox{ name = 'ok', x = 10, y = 10, w = 50, h = 20 } } }");
    const struct {
        const char* text;
        const char* failure;
    } cases[] = {
        {"MakeDialog{ Window{ name = 'half' } } error('boom')", "boom"},
        {"MakeDialog{ Window{ name = 'half' ", "expected"},
        {"MakeDialog{ Window{ name = 'half', function() while true do end end } }",
         "the run was stopped: it went past its budget"},
        {"MakeDialog{ Window{ name = 'half' } } local s = 'xx' while true do s = s .. s end", "not enough memory"},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (const char* opener : {"DoModal('%s')", "DisplayDialog{ '%s' }"}) {
            SCOPED_TRACE(std::string(c.text) + " " + opener);
            const std::string file = "scripts/broken" + std::to_string(++n) + ".lua";
            Write("assets/" + file, c.text);
            InitFileSystem();
            const std::string open = TString::Format(opener, file.c_str()).CStr();
            StartCoroutine("result, failure = " + open + " after = true result = DoModal('scripts/dialog.lua')");
            Frames(2);
            EXPECT_EQ(Global("after"), "true");
            EXPECT_NE(Global("failure").find(c.failure), std::string::npos) << Global("failure");
            for (TModalWindow* modal : manager_->GetModalStack()) EXPECT_EQ(modal->FindChild("half", -1), nullptr);
            EXPECT_EQ(manager_->GetTopModal()->GetName(), TString("scripts/dialog.lua"));
            // One line: the error's, or for a stopped run its budget's alone.
            EXPECT_EQ(CountInLog("Lua error: the dialog " + file + " failed and is closed: ") +
                          CountInLog("Lua: " + file + " "),
                      1)
                << Log();

            ClickAt(20, 20);
            EXPECT_EQ(Global("result"), "ok");
            EXPECT_EQ(manager_->GetTopModal(), Screen());
        }
    }
}

TEST_F(WindowScriptTest, AMissingTimeoutWaitsWithoutWakingEveryFrame) {
    Run("wakes = 0");
    StartCoroutine("while true do WaitForMessage(); WaitForMessage(nil); wakes = wakes + 1 end");
    Frames(5);
    EXPECT_EQ(Global("wakes"), "0");
    manager_->PostMessage(new TMessage(TMessage::kGeneric, "a"));
    manager_->PostMessage(new TMessage(TMessage::kGeneric, "b"));
    Frames(3);
    EXPECT_EQ(Global("wakes"), "1");
}

TEST_F(WindowScriptTest, ATimeoutWakesTheWaitingCoroutine) {
    StartCoroutine("got = tostring(WaitForMessage(0)); done = true");
    Frames(2);
    EXPECT_EQ(Global("got"), "nil");
    EXPECT_EQ(Global("done"), "true");
}

TEST_F(WindowScriptTest, MessagesArrivingWhileNoCoroutineWaitsAreQueued) {
    manager_->PostMessage(new TMessage(TMessage::kButtonPress, "first"));
    manager_->PostMessage(new TMessage(TMessage::kButtonPress, "second"));
    manager_->ProcessMessages();
    EXPECT_EQ(Eval("#gMessageQueue"), "2");
    EXPECT_EQ(Eval("gMessageQueue[2].name"), "second");
    StartCoroutine("newest = WaitForMessage().name");
    EXPECT_EQ(Global("newest"), "second");
}

// Commands queued for the waiting script (by the host while it was busy, or by Lua it ran) run on the next passes,
// newest first, with no message to wake it; one that queues itself again runs once a pass instead of for ever.
TEST_F(WindowScriptTest, QueuedCommandsRunOnTheNextPassWithoutAMessage) {
    Run("ran = '' got = 'none'");
    Run("table.insert(gCommandQueue, function() ran = ran .. 'c' end)");
    StartCoroutine("while true do got = tostring(WaitForMessage()) end");
    Frames(1);
    EXPECT_EQ(Global("ran"), "c") << "queued while no coroutine waited";

    Run("ran = ''");
    script_->DoLuaString(
        "table.insert(gCommandQueue, function() ran = ran .. 'a' end)"
        " table.insert(gCommandQueue, function() ran = ran .. 'b' end)");
    EXPECT_EQ(Global("ran"), "");
    Frames(2);
    EXPECT_EQ(Global("ran"), "ba") << "queued by Lua run while the script waits";

    Run("ran = ''");
    script_->DoLuaString(
        "function again() ran = ran .. 'x' table.insert(gCommandQueue, again) end"
        " table.insert(gCommandQueue, again)");
    Frames(3);
    EXPECT_EQ(Global("ran"), "xxx") << "queueing itself again";
    EXPECT_EQ(Global("got"), "none") << "no message came";
}

// The host asks the window script for values while its coroutine waits for a message: the answer is the text's
// own, and the coroutine goes on waiting for the message.
TEST_F(WindowScriptTest, ValuesAskedWhileTheCoroutineWaitsAreTheTextsAnswer) {
    StartCoroutine("while true do got = WaitForMessage().name end");
    EXPECT_EQ(Eval("6 * 7"), "42");
    EXPECT_EQ(Global("got"), "nil");
    manager_->PostMessage(new TMessage(TMessage::kGeneric, "a"));
    Frames(1);
    EXPECT_EQ(Global("got"), "a");
}

TEST_F(WindowScriptTest, AnUnknownWindowTypeKeepsTheWindowStackBalanced) {
    Write("assets/scripts/mystery.lua",
          "MakeDialog{ Window{ name = 'outer', function() DoWindow({ typename = 'Mystery', name = 'm' }) end,"
          "  Window{ name = 'after' } } }");
    InitFileSystem();
    StartCoroutine("DoModal('scripts/mystery.lua')");
    TWindow* after = Screen()->FindChild("after", -1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetParent()->GetName(), TString("outer"));
    EXPECT_EQ(CountInLog("unknown window type 'Mystery'"), 1);
}

TEST_F(WindowScriptTest, ATypeNameNeverBecomesLuaCode) {
    manager_->AddWindowType("Bad'); injected = true; --", &TWindow::Create);
    EXPECT_EQ(Eval("injected"), "nil");
    EXPECT_EQ(Eval("type(rawget(_G, \"Bad'); injected = true; --\"))"), "function");
}

// Scripts read settings, but the data key that enciphers the player's files never reaches Lua (nor so the
// console), by any spelling of the call.
TEST_F(WindowScriptTest, GetConfigNeverAnswersTheDataKey) {
    SetSetting("encryptionkey", "secretkeyABC");
    SetSetting("gamename", "Brassmoor");
    EXPECT_EQ(Eval("GetConfig('gamename', '')"), "Brassmoor");
    EXPECT_EQ(Eval("GetConfig(kEncryptionKey, 'none')"), "none");
    EXPECT_EQ(Eval("GetConfig('encryptionkey')"), "");
    EXPECT_EQ(Eval("IsEnabled('encryptionkey')"), "false");
    SetSetting("encryptionkey", "");
}

TEST_F(WindowScriptTest, LabelHelpersFindTheHotKey) {
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {{"select(1, StripKeyFromLabel('&OK'))", "OK"},
                 {"select(2, StripKeyFromLabel('&OK'))", "@O"},
                 {"select(2, StripKeyFromLabel('Plain'))", ""},
                 {"TagHotKey('ctrl-s', 'Save', '')", "<u>S</u>ave"},
                 {"TagHotKey('', 'Save', '')", "Save"},
                 {"_GetString('#word', '', '', '', '', '')", "word"},
                 {"Color(255, 0, 0)[4]", "1"}};
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(WindowScriptTest, AMessageHandedToLuaOutlivesItsWindow) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 100, 100));
    ProbeWindow* doomed = AddProbe(dialog, "doomed", TRect(0, 0, 10, 10));
    manager_->PostMessage(new TMessage(TMessage::kButtonPress, "press", doomed));
    dialog->RemoveChild(doomed);
    manager_->SafeDestroyWindow(doomed);
    Frames(1);
    EXPECT_EQ(Eval("gMessageQueue[1].name"), "press");
}

// Scripts that pass the wrong things to the window bindings: each gets a Lua error or a harmless result, never a
// crash or undefined behaviour, and the window system goes on working.
TEST_F(WindowScriptTest, BadCallsToTheBindingsNeverCrash) {
    TModalWindow* dialog = PushDialog("dialog", TRect(100, 100, 500, 400));
    AddProbe(dialog, "panel", TRect(10, 10, 110, 110));
    const struct {
        const char* code;
        bool raisesError;
    } cases[] = {
        // Bindings that read their arguments' types themselves refuse the wrong ones.
        {"GenericCreate()", true},
        {"GenericCreate(5)", true},
        {"PostCreate('panel')", true},
        {"FillRect(1, 2)", true},
        {"FillRect({0, 0, 10, 10})", true},
        {"PostMessage(5)", true},
        {"PostMessage({})", true},
        {"PostMessage(io and io.stdout or newproxy())", true},
        {"PostMessageToParent('close')", true},
        {"StripKeyFromLabel({})", true},
        {"HandleGetMessage(1)", true},
        {"WaitForMessage()", true},
        {"Window(5)", true},
        {"DoWindow(setmetatable({ typename = 'Window' }, { __index = function(t, k) error('no ' .. k) end }))", true},
        // A message's metatable, and with it its finaliser, is out of a script's reach.
        {"getmetatable(CreateNamedMessage(0, 'm')).__gc(newproxy())", true},
        {"getmetatable(CreateNamedMessage(0, 'm')).__gc = function() end", true},
        {"local m = CreateNamedMessage(0, 'm'); return assert(getmetatable(m) == false and m.name == 'm')", false},
        // Typed bindings convert what they get as Lua does; extreme numbers stay harmless.
        {"SetPosition({}, {}, {})", false},
        {"SetPosition('panel', 2^31, -2^31)", false},
        {"SetPosition('panel', kMax + 2^31, kCenter - 2^31)", false},
        {"SetPosition('panel', 0/0, 1/0)", false},
        {"DoSelectLayer(2^40); DoSelectLayer(-7)", false},
        {"RandRange('a', {}); RandRange(-2^31, 2^31)", false},
        {"_RegisterHotkey({}, function() end); _RegisterHotkey('', '')", false},
        {"TagHotKey(nil, nil, nil); TagHotKey('x', '', '')", false},
        {"StripKeyFromLabel('&'); StripKeyFromLabel(42)", false},
        {"SetWindowVisible(5, 'yes'); RealSetFocus({}); DestroyWindow(nil)", false},
        {"CreateNamedMessage({}, {})", false},
        {"SetTopModalOnly('yes'); SetTopModalOnly(false)", false},
        {"DoWindow({ typename = {} }); DoWindow({ typename = 'Window', x = 2^31, y = -2^31, w = -2^31, h = 2^40 })",
         false},
        {"DoWindow({ typename = 'Window', x = kCenter, y = kMax, w = kMax + 2^31, h = -(kMax + 2^31) })", false},
        {"DoWindow({ typename = 'Window', x = kCenter - 2^31, y = kMax - 2^31, w = 0/0, h = -(0/0) })", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(script_->DoLuaString(c.code), !c.raisesError);
        EXPECT_EQ(manager_->GetTopModal(), dialog);
    }
    // The script still drives the window system.
    StartCoroutine("got = WaitForMessage().name");
    manager_->PostMessage(new TMessage(TMessage::kButtonPress, "still here"));
    Frames(1);
    EXPECT_EQ(Global("got"), "still here");
}

// Without a Flash player a dialog movie fails to start, and the script carries on as on a machine without one.
TEST_F(WindowScriptTest, AFlashMovieDoesNotStartAndTheScriptCarriesOn) {
    Write("assets/movies/intro.swf", "movie");
    StartCoroutine(
        "started = StartMovie('movies/intro.swf', true, true); playing = IsMoviePlaying();"
        "value = GetMovieVariable('score', 'none'); set = SetMovieVariable('score', '1');"
        "ready = IsMovieReady(); StopMovie(); empty = _StartMovie('', 0, 0); done = WaitForMessage().name");
    manager_->PostMessage(new TMessage(TMessage::kButtonPress, "after"));
    Frames(1);
    EXPECT_EQ(Global("started"), "false");
    EXPECT_EQ(Global("playing"), "false");
    EXPECT_EQ(Global("value"), "none");
    EXPECT_EQ(Global("set"), "false");
    EXPECT_EQ(Global("ready"), "false");
    EXPECT_EQ(Global("empty"), "false");
    EXPECT_EQ(Global("done"), "after");
    EXPECT_NE(Log().find("Movie movies/intro.swf did not start."), std::string::npos) << Log();
    manager_->OnCloseRequest();
}

// Time-outs that no whole number of milliseconds can hold wait as long as they can, and a message still wakes them.
TEST_F(WindowScriptTest, ExtremeTimeoutsStillWakeOnAMessage) {
    for (const char* timeout : {"1e300", "-1e300", "0/0", "1/0", "-5"}) {
        SCOPED_TRACE(timeout);
        StartCoroutine(std::string("WaitForMessage(") + timeout + "); woke = true");
        Frames(2);
        manager_->PostMessage(new TMessage(TMessage::kButtonPress, "wake"));
        Frames(1);
        EXPECT_EQ(Global("woke"), "true");
        Run("woke = nil");
    }
}

// Unnamed windows (here a plain panel and the slider's thumb) are out of reach of every binding that takes a name:
// nil or "" names no window, so nothing is destroyed, hidden, moved or closed, and the slider keeps its thumb.
TEST_F(WindowScriptTest, AnEmptyNameNamesNoWindowForAnyBinding) {
    Write("assets/scripts/unnamed.lua",
          "MakeDialog{ Window{ x = 10, y = 10, w = 50, h = 50 }, Slider{ name = 'volume', x = 20, y = 100, w = 200,"
          "  h = 20 } }");
    InitFileSystem();
    StartCoroutine("DoModal('scripts/unnamed.lua')");
    TModalWindow* dialog = manager_->GetTopModal();
    TWindow* panel = dialog->GetChildren().Back();
    auto* slider = CheckedCast<TSlider>(dialog->FindChild("volume", -1));
    ASSERT_NE(slider, nullptr);
    TImage* thumb = slider->GetThumb();
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(panel->GetName(), TString());
    ASSERT_EQ(thumb->GetName(), TString());
    for (const char* name : {"nil", "''"}) {
        for (const char* call :
             {"DestroyWindow(%s)", "shown = SetWindowVisible(%s, false)", "SetPosition(%s, 300, 300)",
              "_SetBitmap(%s, 'pictures/none.png', 1)", "SetLabel(%s, 'x')", "label = GetLabel(%s)",
              "SetButtonToggleState(%s, true)", "RealSetFocus(%s)", "DoPopModal(%s)", "SetCommand(%s, function() end)",
              "loaded = ImageLoaded(%s)"}) {
            std::string code = call;
            code.replace(code.find("%s"), 2, name);
            SCOPED_TRACE(code);
            Run(code);
        }
        EXPECT_EQ(Global("shown"), "false");
        EXPECT_EQ(Global("label"), "_is_not_found");
        EXPECT_EQ(Global("loaded"), "false");
    }
    Frames(2);
    EXPECT_EQ(manager_->GetTopModal(), dialog);
    EXPECT_EQ(manager_->GetFocus(), dialog);
    EXPECT_EQ(panel->GetParent(), dialog);
    EXPECT_TRUE(panel->HasFlag(kWindowVisible));
    EXPECT_EQ(panel->GetRect().left, 10);
    EXPECT_EQ(slider->GetThumb(), thumb);
    EXPECT_EQ(thumb->GetParent(), slider);
    EXPECT_TRUE(thumb->HasFlag(kWindowVisible));
}

// A loop of deferred commands (each yields to the host and is resumed with its result) runs in constant stack.
TEST_F(WindowScriptTest, DeferredCommandsRunInALoopNotARecursion) {
    StartCoroutine("for i = 1, 200000 do IsMoviePlaying() end; done = true");
    EXPECT_EQ(Global("done"), "true");
}

// Windows nest at most kMaxWindowDepth deep, however a script or the engine nests them, with a log line.
TEST_F(WindowScriptTest, NestingStopsAtTheDepthLimit) {
    Run("PushModal('deep')");
    Run("for i = 1, 20000 do GenericCreate({ typename = 'Window', w = 10, h = 10 }) end");
    TWindow* deepest = manager_->GetTopModal();
    while (!deepest->GetChildren().IsEmpty()) deepest = deepest->GetChildren().Front();
    EXPECT_EQ(deepest->GetDepth(), kMaxWindowDepth);
    EXPECT_EQ(CountInLog("would nest more than 64 windows deep"), 1) << Log();
    EXPECT_EQ(CountInLog("no current window"), 0);
    EXPECT_EQ(Screen()->FindChild("nowhere", -1), nullptr);

    auto* loose = new TWindow();
    deepest->AddChild(loose, false);
    EXPECT_EQ(loose->GetParent(), nullptr);
    EXPECT_EQ(CountInLog("refused under"), 1);

    Run("ClearModalChildren(); DoPopModal('deep')");
    Frames(1);
    EXPECT_FALSE(script_->DoLuaString("for i = 1, 100 do PushModal('nested') end"));
    EXPECT_EQ(manager_->GetTopModal()->GetDepth(), kMaxWindowDepth);
    EXPECT_EQ(CountInLog("Dialog nested refused"), 1);
}

// A dialog file that asks something in a dialog of its own while it is read waits for the answer, then goes on
// building, whichever library call reads it.
TEST_F(WindowScriptTest, ADialogFileCanWaitForAnotherDialogWhileItIsRead) {
    Write("assets/scripts/confirm.lua", "MakeDialog{ ClosingBox{ name = 'yes', x = 0, y = 0, w = 50, h = 20 } }");
    Write("assets/scripts/outer.lua",
          "answer = DoModal('scripts/confirm.lua')"
          " MakeDialog{ Window{ name = 'after', x = 0, y = 0, w = 10, h = 10 } }");
    InitFileSystem();
    for (const char* opener : {"DoModal('scripts/outer.lua')", "DisplayDialog{ 'scripts/outer.lua' }"}) {
        SCOPED_TRACE(opener);
        StartCoroutine(opener);
        ASSERT_NE(Screen()->FindChild("yes", -1), nullptr);
        ClickAt(10, 10);
        EXPECT_EQ(Global("answer"), "yes");
        TWindow* after = Screen()->FindChild("after", -1);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->GetParent(), manager_->GetTopModal());
        Run("answer = nil");
        manager_->CloseWindow("scripts/outer.lua");
        Frames(2);
    }
    EXPECT_EQ(CountInLog("yield across"), 0) << Log();
}

// A window that plays a timeline while it is drawn, as an animated sprite in a window does.
class AnimatedWindow : public TWindow {
public:
    explicit AnimatedWindow(std::shared_ptr<T2dAnimationInstance> instance) : mInstance(std::move(instance)) {}
    void Draw() override { mInstance->Update(); }

private:
    std::shared_ptr<T2dAnimationInstance> mInstance;
};

// The window script with animation keyframes running in it, and windows drawn through a renderer without a
// device.
class DrawnWindowScriptTest : public WindowScriptTest {
protected:
    void SetUp() override {
        TS50::testing::NullRendererImpl::Install();
        TRenderer::Instance()->GetImpl()->SetScreenSize(800, 600);
        WindowScriptTest::SetUp();
        SetAnimationScriptSource([this] { return Script(); });
    }
    void TearDown() override {
        SetAnimationScriptSource(nullptr);
        WindowScriptTest::TearDown();
        TRenderer::DestroyInstance();
        SetRendererImplFactory(nullptr);
    }

    std::shared_ptr<T2dAnimationInstance> Play(const std::string& timeline) {
        return T2dAnimationInstance::Create(TS50::testing::ParseTimeline(timeline), clock_.clock);
    }
    void DrawFrame() {
        TRenderer* renderer = TRenderer::Instance();
        renderer->PushClipRect(TRect(0, 0, 800, 600));
        manager_->DrawModals();
        renderer->PopClipRect();
    }
    int Drawn(const char* name) const {
        return static_cast<int>(std::count(trace_.begin(), trace_.end(), std::string(name) + ": draw"));
    }

    TS50::testing::TestClock clock_;
};

// A keyframe that removes the window drawn before it runs in the middle of the draw walk: the walk goes on over the
// rest, and the dialog's waiting script is not run on with the message queued for it.
TEST_F(DrawnWindowScriptTest, AKeyframeThatRemovesAWindowLeavesTheDrawWalkAndTheWaitingScriptAlone) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 300));
    ProbeWindow* picture = AddProbe(dialog, "picture", TRect(0, 0, 100, 100));
    auto* gear = new AnimatedWindow(
        Play(R"(<timeline><keyframe lua="DestroyWindow('picture'); removed = true"/><keyframe frame="1" time="pause"/>)"
             R"(</timeline>)"));
    gear->SetSize(50, 50);
    dialog->AddChild(gear, false);
    AddProbe(dialog, "top", TRect(200, 0, 300, 100));
    StartCoroutine("while true do woke = WaitForMessage().name end");
    ASSERT_EQ(luaL_dostring(script_->GetOwnLuaState(), "table.insert(gMessageQueue, CreateNamedMessage(0, 'queued'))"),
              0);

    DrawFrame();
    EXPECT_EQ(Global("removed"), "true");
    EXPECT_EQ(Global("woke"), "nil") << "the script went on in the middle of the frame";
    EXPECT_EQ(picture->GetParent(), nullptr);
    EXPECT_EQ(Drawn("picture"), 1);
    EXPECT_EQ(Drawn("top"), 1);
    Frames(1);
    DrawFrame();
    EXPECT_EQ(Drawn("picture"), 1);
    EXPECT_EQ(Drawn("top"), 2);
    manager_->PostMessage(new TMessage(TMessage::kButtonPress, "later"));
    Frames(1);
    EXPECT_NE(Global("woke"), "nil");
}

// Lua that fails while the dialog's script waits, whichever way the engine runs it, is logged and the script goes
// on taking messages.
TEST_F(DrawnWindowScriptTest, AFailingCommandRunWhileTheScriptWaitsLeavesTheScriptRunning) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 300));
    std::vector<std::shared_ptr<T2dAnimationInstance>> keyframes;
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a console line", [&] { script_->DoLuaString("missingConsoleFunction()"); }},
        {"a window's script", [&] { manager_->RunScriptWithWindow(dialog, "missingWindowFunction()"); }},
        {"a keyframe",
         [&] {
             keyframes.push_back(Play(R"x(<timeline><keyframe lua="missingKeyframeFunction()"/></timeline>)x"));
             keyframes.back()->Update();
         }},
        {"a queued command",
         [&] {
             ASSERT_EQ(luaL_dostring(script_->GetOwnLuaState(),
                                     "table.insert(gCommandQueue, function() missingQueuedFunction() end)"),
                       0);
             manager_->PostMessage(new TMessage(TMessage::kButtonPress, "wake"));
             Frames(1);
         }},
    };
    StartCoroutine("while true do got = WaitForMessage().name end");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        manager_->PostMessage(new TMessage(TMessage::kButtonPress, c.what));
        Frames(1);
        EXPECT_EQ(Global("got"), c.what);
    }
    for (const char* missing :
         {"missingConsoleFunction", "missingWindowFunction", "missingKeyframeFunction", "missingQueuedFunction"}) {
        EXPECT_NE(Log().find(missing), std::string::npos) << missing << "\n" << Log();
    }
}

// Taking a panel out of a dialog takes its opaque backdrop with it: the dialog no longer counts as covered, and
// the dialogs below it are drawn again.
TEST_F(DrawnWindowScriptTest, RemovingAPanelUncoversTheDialogsBelow) {
    TModalWindow* lower = PushDialog("lower", TRect(0, 0, 800, 600));
    AddProbe(lower, "below", TRect(0, 0, 100, 100));
    Write("assets/scripts/cover.lua",
          "MakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = kMax, h = kMax,"
          "  Bitmap{ name = 'backdrop', x = 0, y = 0, w = kMax, h = kMax } } }");
    InitFileSystem();
    StartCoroutine("DoModal('scripts/cover.lua')");
    TModalWindow* top = manager_->GetTopModal();
    ASSERT_NE(top, lower);
    ASSERT_TRUE(top->HasFlag(kWindowOpaque));
    DrawFrame();
    EXPECT_EQ(Drawn("below"), 0);

    Run("DestroyWindow('panel')");
    Frames(1);
    EXPECT_FALSE(top->HasFlag(kWindowOpaque));
    DrawFrame();
    EXPECT_EQ(Drawn("below"), 1);
}

}  // namespace
}  // namespace window_test
