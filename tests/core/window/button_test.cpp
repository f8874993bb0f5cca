#include "core/window/button.h"

#include <gtest/gtest.h>

#include "core/file/filenames.h"
#include "core/window/text.h"
#include "tests/core/window/widgettestsupport.h"

namespace window_test {
namespace {

using ButtonTest = WidgetTest;

// The mouse over a push button, a press, the release and the way out: visual state, layer shown, capture and the
// messages the dialog has seen after each step.
TEST_F(ButtonTest, PushButtonFollowsTheMouseAndReportsItsPress) {
    TButton* ok = AddButton(dialog_, "ok", TButton::kPush, 10, 10);
    EXPECT_EQ(ok->GetWidth(), 40);
    EXPECT_EQ(ok->GetHeight(), 20);
    const struct {
        const char* step;
        int kind, x, y;
        int state, layer;
        bool captured;
        std::size_t messages;
    } steps[] = {
        {"hover", kEventMouseMove, 120, 115, TButton::kRollover, 2, true, 0},
        {"press", kEventLeftButtonDown, 120, 115, TButton::kPressed, 1, true, 0},
        {"release", kEventLeftButtonUp, 120, 115, TButton::kRollover, 2, true, 1},
        {"leave", kEventMouseMove, 300, 300, TButton::kNormal, 0, false, 1},
    };
    for (const auto& s : steps) {
        Mouse(s.kind, s.x, s.y);
        EXPECT_EQ(ok->GetVisualState(), s.state) << s.step;
        EXPECT_EQ(ShownLayer(ok), s.layer) << s.step;
        EXPECT_EQ(dialog_->IsCaptured(ok), s.captured) << s.step;
        EXPECT_EQ(dialog_->messages.size(), s.messages) << s.step;
    }
    ASSERT_EQ(dialog_->messages.size(), 1u);
    EXPECT_EQ(dialog_->messages[0], "3 ok");
}

TEST_F(ButtonTest, AReleaseOutsideAfterAPressDoesNotPress) {
    TButton* ok = AddButton(dialog_, "ok", TButton::kPush, 10, 10);
    Mouse(kEventMouseMove, 120, 115);
    Mouse(kEventLeftButtonDown, 120, 115);
    Mouse(kEventLeftButtonUp, 300, 300);
    EXPECT_TRUE(dialog_->messages.empty());
    EXPECT_EQ(ok->GetVisualState(), TButton::kNormal);
    EXPECT_FALSE(dialog_->IsCaptured(ok));
}

// A toggle button that starts on: it shows layer 1, while pressed the off layer, after the click the off rollover
// layer and, once the mouse has gone, the off layer.
TEST_F(ButtonTest, ToggleButtonShowsTheStateTheReleaseWillGive) {
    TButton* toggle = AddButton(dialog_, "sound", TButton::kToggle, 10, 10);
    toggle->SetToggleState(true);
    EXPECT_EQ(ShownLayer(toggle), 1);
    Mouse(kEventMouseMove, 120, 115);
    EXPECT_EQ(ShownLayer(toggle), 3);
    Mouse(kEventLeftButtonDown, 120, 115);
    EXPECT_EQ(ShownLayer(toggle), 0);
    Mouse(kEventLeftButtonUp, 120, 115);
    EXPECT_FALSE(toggle->GetToggleState());
    EXPECT_EQ(ShownLayer(toggle), 2);
    Mouse(kEventMouseMove, 300, 300);
    EXPECT_EQ(ShownLayer(toggle), 0);
    EXPECT_EQ(dialog_->messages, std::vector<std::string>{"3 sound"});
}

// Radio buttons A (begins a group), B, C and D (begins the next group): switching one on switches off the others
// of its group only.
TEST_F(ButtonTest, RadioButtonsSwitchOffTheirGroupOnly) {
    TButton* a = AddButton(dialog_, "a", TButton::kRadio, 10, 10, kWindowBeginGroup);
    TButton* b = AddButton(dialog_, "b", TButton::kRadio, 10, 40);
    TButton* c = AddButton(dialog_, "c", TButton::kRadio, 10, 70);
    TButton* d = AddButton(dialog_, "d", TButton::kRadio, 10, 100, kWindowBeginGroup);
    for (TButton* on : {a, b, d}) on->SetToggleState(true);
    Click(115, 175);  // c
    EXPECT_FALSE(a->GetToggleState());
    EXPECT_FALSE(b->GetToggleState());
    EXPECT_TRUE(c->GetToggleState());
    EXPECT_TRUE(d->GetToggleState());
    EXPECT_EQ(ShownLayer(a), 0);
    Click(115, 115);  // a
    EXPECT_TRUE(a->GetToggleState());
    EXPECT_FALSE(c->GetToggleState());
    EXPECT_TRUE(d->GetToggleState());
    Click(115, 115);  // a again: a radio button stays on
    EXPECT_TRUE(a->GetToggleState());
    EXPECT_EQ(dialog_->messages, (std::vector<std::string>{"3 c", "3 a", "3 a"}));
}

// Dark mask pixels (red, green and blue all below 20) are not part of the button.
TEST_F(ButtonTest, DarkMaskPixelsLetTheMouseThrough) {
    const struct {
        std::uint32_t pixel;
        bool outside;
    } cases[] = {{0xFF0A1300, true}, {0xFF0A1400, false}, {0xFF000014, false}, {0x00000000, true}};
    for (const auto& c : cases) {
        TButton* button = AddButton(dialog_, "masked", TButton::kPush, 10, 10);
        auto mask = std::make_shared<PixelTexture>(4, 2, c.pixel);
        button->SetMask(mask);
        EXPECT_EQ(button->IsOutside(TWindowPoint{30, 15}), c.outside) << std::hex << c.pixel;
        EXPECT_TRUE(button->IsOutside(TWindowPoint{40, 0})) << "beyond the rectangle";
        dialog_->RemoveChild(button);
        manager_->SafeDestroyWindow(button);
    }
}

TEST_F(ButtonTest, AClosingButtonClosesItsDialogAndNamesTheResult) {
    AddButton(dialog_, "ok", TButton::kPush, 10, 10, kWindowCloses);
    const TString id = dialog_->GetIdString();
    Click(115, 115);
    EXPECT_EQ(dialog_->messages, (std::vector<std::string>{std::string("1 ") + id.CStr()}));
    EXPECT_EQ(Eval("gReturnValue"), "ok");
    EXPECT_EQ(Eval("gMessageQueue[1].type .. ' ' .. gMessageQueue[1].name"), "3 ok")
        << "the press follows its closed dialog's parent";
    EXPECT_EQ(manager_->GetTopModal(), Screen());
}

// Enter and Escape press the dialog's default and cancel buttons; the default action follows each.
TEST_F(ButtonTest, EnterAndEscapePressTheDefaultAndCancelButtons) {
    AddButton(dialog_, "yes", TButton::kPush, 10, 10, kWindowDefault);
    AddButton(dialog_, "no", TButton::kPush, 10, 40, kWindowCancel);
    manager_->HandleEvent(Event(kEventCharacter, 0, 0, kKeyEnter));
    manager_->HandleEvent(Event(kEventCharacter, 0, 0, kKeyEscape));
    EXPECT_EQ(dialog_->messages, (std::vector<std::string>{"2 ", "3 yes", "2 ", "3 no"}));
}

using ButtonScriptTest = WidgetTest;

// A button's Lua command receives "LuaAction:<name>" and can ask which button called it, whatever the name holds.
TEST_F(ButtonScriptTest, ALuaCommandLearnsWhichButtonCalledIt) {
    const char* name = "go]]; injected = true; --[[";
    AddButton(dialog_, name, TButton::kPush, 10, 10);
    Run("SetCommand('go]]; injected = true; --[[', function() called = GetButtonName() end)");
    StartCoroutine("local m, c = HandleGetMessage(); seen = m.name; c()");
    Click(115, 115);
    EXPECT_EQ(Global("called"), name);
    EXPECT_EQ(Global("seen"), std::string("LuaAction:") + name);
    EXPECT_EQ(Global("injected"), "nil");
}

TEST_F(ButtonScriptTest, DoModalReturnsOkAfterAClickOnTheOkButton) {
    Write("assets/scripts/dialog.lua",
          "MakeDialog{ Window{ name = 'panel', x = kCenter, y = kCenter, w = 200, h = 100,"
          "  Button{ name = 'ok', label = '#OK', close = true, default = true, x = 10, y = 10, w = 60, h = 24 },"
          "  Button{ name = 'cancel', close = true, x = 100, y = 10, w = 60, h = 24 } } }");
    InitFileSystem();
    manager_->PopModal();
    StartCoroutine("result = DoModal('scripts/dialog.lua')");
    auto* ok = CheckedCast<TButton>(manager_->GetTopModal()->FindChild("ok", -1));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetScreenRect().left, 310);
    EXPECT_EQ(ok->GetScreenRect().top, 260);
    EXPECT_NE(CheckedCast<TText>(ok->FindChild("label", 1)), nullptr) << "the library gives the button its caption";
    Click(320, 270);
    Frames(2);
    EXPECT_EQ(Global("result"), "ok");
    EXPECT_EQ(manager_->GetTopModal(), Screen());
}

// The window script's button functions: captions, toggle states and commands, found by name in the top dialog.
TEST_F(ButtonScriptTest, ScriptFunctionsReachButtonsByName) {
    manager_->SetLabelTranslation(true);
    Write("assets/scripts/buttons.lua",
          "MakeDialog{ Button{ name = 'b', label = '#Start', x = 0, y = 0, w = 80, h = 20 },"
          "  Button{ name = 't', type = kToggle, on = true, x = 0, y = 30, w = 80, h = 20 },"
          "  Text{ name = 'caption', label = '42', x = 0, y = 60, w = 80, h = 20 } }");
    InitFileSystem();
    Run("PushModal('buttons') ReadFile('scripts/buttons.lua')");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"GetLabel('b')", "Start"},
        {"GetLabel('caption')", "42"},
        {"GetLabel('nothing')", "nothing_is_not_found"},
        {"GetButtonToggleState('t')", "true"},
        {"GetButtonToggleState('b')", "false"},
        {"(function() SetButtonToggleState('t', false) return GetButtonToggleState('t') end)()", "false"},
        {"(function() SetLabel('b', 'Stop') return GetLabel('b') end)()", "Stop"},
        {"(function() SetLabel('caption', 'Hi') return GetLabel('caption') end)()", "Hi"},
        {"ImageLoaded('b')", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

}  // namespace
}  // namespace window_test
