/*
 * Lets window tests compare what windows receive, and in which order, as plain strings. Probes and
 * fake buttons append "name: what" lines to a vector they only point to; the fixture owns one and
 * hands it to the probes it adds, so the lines of several windows stand in call order. The fixture
 * destroys the window manager before the script fixture below it is torn down.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/window/message.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "tests/core/script/scripttestsupport.h"

namespace window_test {

using namespace TS50;

// A window that writes what reaches it into a shared trace and consumes what it is told to.
class ProbeWindow : public TWindow {
public:
    // The rectangle gives edges, the window takes a size: (10, 20, 110, 60) becomes position 10,
    // 20 and size 100 x 40. The trace may be null; otherwise it must outlive the window.
    ProbeWindow(const char* name, std::vector<std::string>* trace, TRect rect = TRect()) : mTrace(trace) {
        SetName(name);
        SetPosition(rect.left, rect.top);
        SetSize(rect.right - rect.left, rect.bottom - rect.top);
    }
    bool OnMouseDown(const TWindowPoint& p) override { return Note("down", p, consumeMouse); }
    bool OnMouseUp(const TWindowPoint& p) override { return Note("up", p, consumeMouse); }
    bool OnMouseMove(const TWindowPoint& p) override { return Note("move", p, consumeMouse); }
    bool OnMouseLeave() override {
        Add("leave");
        if (releaseOnLeave) SetCapture(false);
        return false;
    }
    // The key is written as a number, since to_string takes the small integer as an int: 13 gives
    // "key 13".
    bool OnKeyDown(std::int8_t key, int) override {
        Add("key " + std::to_string(key));
        return consumeKeys;
    }
    bool OnChar(const TString& text) override {
        Add(std::string("char ") + text.CStr());
        return consumeKeys;
    }
    bool OnMessage(TMessage* message) override {
        Add(std::string("message ") + message->GetName().CStr());
        return consumeMessages;
    }
    bool OnTimer() override {
        Add("timer");
        return true;
    }
    void OnModalPopped() override { Add("popped"); }
    void Draw() override { Add("draw"); }

    bool consumeMouse = true;
    bool consumeKeys = true;
    bool consumeMessages = false;
    bool releaseOnLeave = false;

private:
    // Writes before it answers, so an event the probe refuses is in the trace too: a press at 12,
    // 34 gives "down 12,34".
    bool Note(const char* what, const TWindowPoint& p, bool consume) {
        Add(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return consume;
    }
    void Add(const std::string& what) {
        if (mTrace) mTrace->push_back(std::string(GetName().CStr()) + ": " + what);
    }
    std::vector<std::string>* mTrace;
};

// A button as dialogs see it: Enter, Escape and hot keys press it.
class FakeButton : public TButtonBase {
public:
    // Unlike a probe's, this trace must not be null: it is written to without a check.
    FakeButton(const char* name, std::vector<std::string>* trace) : TButtonBase(1), mTrace(trace) { SetName(name); }
    void Press() override { mTrace->push_back(std::string(GetName().CStr()) + ": pressed"); }
    bool DoAction() override {
        mTrace->push_back(std::string(GetName().CStr()) + ": action");
        return false;
    }

private:
    std::vector<std::string>* mTrace;
};

// A stand-alone window manager with an 800 x 600 screen, in a temp folder with a debug log.
class WindowManagerTest : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        manager_ = std::make_unique<TWindowManager>();
        manager_->SetScreen(800, 600);
    }
    void TearDown() override {
        // Left to the member's destructor, the manager would outlive the base fixture's TearDown,
        // and trace_, declared after it, would be gone first.
        manager_.reset();
        ScriptTest::TearDown();
    }

    // With a window script: starts the text's returned function as the script's coroutine.
    void StartCoroutine(const std::string& body) { Run("return function() " + body + " end"); }
    // A global read on the script's own state: Lua run while the coroutine waits would go to the coroutine.
    std::string Global(const char* name) {
        lua_State* L = script_->GetOwnLuaState();
        TLuaStackGuard guard(L);
        // Lua wants the function on the stack before its argument. A global that is not set comes
        // back as "nil".
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        return lua_tostring(L, -1);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) manager_->Update(0.016f);
    }

    TModalWindow* Screen() const { return static_cast<TModalWindow*>(manager_->GetScreen()); }

    TModalWindow* PushDialog(const char* name, TRect rect) {
        auto* dialog = new TModalWindow();
        dialog->SetName(name);
        dialog->SetPosition(rect.left, rect.top);
        dialog->SetSize(rect.right - rect.left, rect.bottom - rect.top);
        manager_->PushModal(dialog);
        return dialog;
    }

    ProbeWindow* AddProbe(TWindow* parent, const char* name, TRect rect) {
        auto* probe = new ProbeWindow(name, &trace_, rect);
        parent->AddChild(probe, false);
        return probe;
    }

    // The position comes before the code, so a key event passes zeros first: Event(kind, 0, 0,
    // code).
    static TEngineEvent Event(int kind, int x = 0, int y = 0, int code = 0, std::uint32_t modifiers = 0) {
        TEngineEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.code = code;
        e.modifiers = modifiers;
        return e;
    }

    std::unique_ptr<TWindowManager> manager_;
    // Grows through the whole test; clear it between steps to compare only what came later.
    std::vector<std::string> trace_;
};

}  // namespace window_test
