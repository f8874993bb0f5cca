/*
 * Drives the Lua console with fake key and mouse events and checks what it takes, what it passes
 * on and which lines it keeps. Events go to the console first and to the window manager only if
 * the console leaves them, which is how typed characters reach the line editor that has the focus.
 * The console works only while the "cheatmode" setting is on, so the tests that need it set it
 * before they create the console, and the teardown clears it again.
 */
#include "core/window/luaconsole.h"

#include <gtest/gtest.h>

#include "core/base/settings.h"
#include "core/text/textgraphic.h"
#include "core/window/text.h"
#include "core/window/windowscript.h"
#include "tests/core/window/windowtestsupport.h"

namespace window_test {
namespace {

class LuaConsoleTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        // The base setup has to come first: this replaces the script with a window script and
        // hands it to the manager.
        script_.reset(new TWindowScript());
        manager_->SetScript(static_cast<TWindowScript*>(script_.get()));
    }
    void TearDown() override {
        // The setting does not belong to the fixture's objects and would stay on for the next
        // test; the test outside cheat mode relies on finding it off.
        SetSetting("cheatmode", "");
        WindowManagerTest::TearDown();
    }

    // Offers the event to the console first and to the window manager when the console leaves it.
    bool Offer(TLuaConsole& console, const TEngineEvent& event) {
        // The result says only whether the console took the event. What the manager did with it is
        // dropped, so false does not mean that nobody handled it.
        if (console.OnEvent(event)) return true;
        manager_->HandleEvent(event);
        return false;
    }
    void Type(TLuaConsole& console, const std::string& text) {
        for (char c : text) Offer(console, Event(kEventCharacter, 0, 0, c));
        Offer(console, Event(kEventCharacter, 0, 0, kKeyEnter));
    }
};

// Counts on the function keys having consecutive codes.
constexpr int kF4 = kKeyF1 + 3;

TEST_F(LuaConsoleTest, TypedLuaRunsInTheWindowScript) {
    SetSetting("cheatmode", "1");
    TLuaConsole console;
    console.CreateWindow(768, 576);
    EXPECT_TRUE(Offer(console, Event(kEventKeyDown, 0, 0, kF4)));
    EXPECT_TRUE(console.IsShown());
    EXPECT_TRUE(Offer(console, Event(kEventLeftButtonDown, 10, 10))) << "clicks stay with the console";
    ASSERT_NE(CheckedCast<TTextEdit>(manager_->GetFocus()), nullptr) << "the line editor has the focus";
    // Three characters and one backspace leave two. The less-than sign, which opens a tag in
    // markup, must come back as typed. The two backspaces further down empty the line, so that the
    // next input starts clean.
    for (char c : std::string("1<2")) Offer(console, Event(kEventCharacter, 0, 0, c));
    Offer(console, Event(kEventCharacter, 0, 0, kKeyBackspace));
    EXPECT_EQ(console.GetTypedLine(), TString("1<")) << "typing goes through the line editor";
    Offer(console, Event(kEventCharacter, 0, 0, kKeyBackspace));
    Offer(console, Event(kEventCharacter, 0, 0, kKeyBackspace));
    // Unlike a click, the wheel is left to the window manager even while the console is shown.
    EXPECT_FALSE(Offer(console, Event(kEventOtherButton, 10, 10, kWheelForward)));
    Type(console, "=1+1");
    Type(console, "typed = 'yes'");
    Type(console, "error('broken')");
    EXPECT_EQ(Eval("typed"), "yes");
    // The kept lines hold both the typed line and its result: "=1+1" is there as entered, and "2"
    // on a line of its own.
    const std::deque<TString>& lines = console.GetLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), TString("=1+1")), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), TString("2")), lines.end());
    bool errorShown = false;
    // Looks for a part of the line, since Lua may put the position of the error before its
    // message.
    for (const TString& line : lines) errorShown |= line.Find("broken") != TString::kNotFound;
    EXPECT_TRUE(errorShown);
    EXPECT_GE(CountInLog("broken"), 1) << "errors still reach the log";

    EXPECT_TRUE(Offer(console, Event(kEventKeyDown, 0, 0, kF4)));
    EXPECT_FALSE(console.IsShown());
    EXPECT_FALSE(Offer(console, Event(kEventLeftButtonDown, 10, 10)));
}

TEST_F(LuaConsoleTest, KeepsABoundedNumberOfLines) {
    SetSetting("cheatmode", "1");
    TLuaConsole console;
    console.CreateWindow(768, 576);
    Run("for i = 1, 2000 do print('line', i) end");
    EXPECT_EQ(console.GetLines().size(), TLuaConsole::kMaxLines);
    EXPECT_EQ(console.GetLines().back(), TString("line 2000"));

    // The panel shows the kept lines as plain text, scrolled to its last page.
    Run("print('<b>')");
    // The cast is unchecked and holds only while the console's window is the first top-level one.
    // The window exists and has its text although the console was never opened with F4.
    auto* window = static_cast<TLuaConsoleWindow*>(*manager_->GetTopLevelWindows().Begin());
    const TTextGraphic& graphic = window->GetGraphic();
    EXPECT_EQ(graphic.GetLineCount(), static_cast<int>(TLuaConsole::kMaxLines));
    EXPECT_EQ(graphic.firstVisibleLine, static_cast<float>(graphic.GetLastPageFirstLine(1.0f)));
    EXPECT_GT(graphic.firstVisibleLine, 400.0f);
    const TString text = graphic.GetText();
    EXPECT_EQ(text.Substring(text.Length() - 14), TString("line 2000\n\\<b>"));
}

TEST_F(LuaConsoleTest, OutsideCheatModeEverythingPassesOn) {
    TLuaConsole console;
    console.CreateWindow(768, 576);
    EXPECT_FALSE(console.OnEvent(Event(kEventKeyDown, 0, 0, kF4)));
    EXPECT_FALSE(console.OnEvent(Event(kEventLeftButtonDown, 1, 1)));
    // Even after CreateWindow and the F4 key there must be no console window.
    EXPECT_TRUE(manager_->GetTopLevelWindows().IsEmpty());
}

}  // namespace
}  // namespace window_test
