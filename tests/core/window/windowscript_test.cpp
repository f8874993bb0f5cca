#include "core/window/windowscript.h"

#include <gtest/gtest.h>

#include "core/file/filenames.h"
#include "tests/core/window/windowtestsupport.h"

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
    void SetUp() override {
        WindowManagerTest::SetUp();
        script_.reset(new TWindowScript());
        manager_->SetScript(Script());
        manager_->AddWindowType("ClosingBox", &ClosingBox::Create);
    }
    TWindowScript* Script() const { return static_cast<TWindowScript*>(script_.get()); }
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

    manager_->HandleEvent(Event(kEventLeftButtonDown, 320, 270));
    manager_->HandleEvent(Event(kEventLeftButtonUp, 320, 270));
    Frames(2);
    EXPECT_EQ(Global("result"), "ok");
    EXPECT_EQ(manager_->GetTopModal(), Screen());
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
        // A message's finaliser called by hand on something else.
        {"getmetatable(CreateNamedMessage(0, 'm')).__gc(newproxy())", false},
        {"getmetatable(CreateNamedMessage(0, 'm')).__gc(io and io.stdout or newproxy())", false},
        {"local m = CreateNamedMessage(0, 'm'); getmetatable(m).__gc(m); return m.name, m.type", false},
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

}  // namespace
}  // namespace window_test
