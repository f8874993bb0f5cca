/*
 * Feeds events, messages and dialog changes to a window manager and checks which window hears of
 * them, and in what order. Probe windows and fake buttons write each call into one shared trace,
 * so an expected trace fixes the order across windows as well as the calls themselves. Tests that
 * check a second step clear the trace in between. Destroyed windows live on until a safe point,
 * which the tests reach by calling Update, and they are then looked up by id because the pointer
 * may be dead.
 */
#include "core/window/windowmanager.h"

#include <gtest/gtest.h>

#include "tests/core/window/windowtestsupport.h"

namespace window_test {
namespace {

using Trace = std::vector<std::string>;

// ---- Routing ----

TEST_F(WindowManagerTest, MouseGoesToTheDeepestActiveChildInClientCoordinates) {
    TModalWindow* dialog = PushDialog("dialog", TRect(100, 100, 500, 400));
    ProbeWindow* panel = AddProbe(dialog, "panel", TRect(10, 10, 210, 210));
    AddProbe(panel, "inner", TRect(20, 20, 70, 70));
    ProbeWindow* hidden = AddProbe(panel, "hidden", TRect(20, 20, 70, 70));
    hidden->SetVisible(false);
    // The inner window starts at 100 + 10 + 20 = 130 on the screen, so 135 becomes 5 in its own
    // coordinates. The hidden window has the same rectangle and was added later, yet it is passed
    // over.
    manager_->HandleEvent(Event(kEventLeftButtonDown, 135, 135));
    EXPECT_EQ(trace_, (Trace{"inner: down 5,5"}));
}

TEST_F(WindowManagerTest, UnconsumedMousePassesToTheSiblingBelowThenTheParent) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    ProbeWindow* parent = AddProbe(dialog, "parent", TRect(0, 0, 300, 300));
    ProbeWindow* below = AddProbe(parent, "below", TRect(0, 0, 100, 100));
    ProbeWindow* over = AddProbe(parent, "over", TRect(50, 50, 150, 150));
    over->consumeMouse = false;
    // The point lies in both siblings. The upper one refuses it, the lower one takes it, and so
    // the parent hears nothing.
    manager_->HandleEvent(Event(kEventMouseMove, 60, 60));
    EXPECT_EQ(trace_, (Trace{"over: move 10,10", "below: move 60,60"}));

    trace_.clear();
    below->consumeMouse = false;
    // This point is outside "below", which ends at 100, so the refused event goes from "over"
    // straight to the parent.
    manager_->HandleEvent(Event(kEventMouseMove, 120, 120));
    EXPECT_EQ(trace_, (Trace{"over: move 70,70", "parent: move 120,120"}));
}

TEST_F(WindowManagerTest, CaptureTakesMouseEventsBeforeTheHitTest) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    ProbeWindow* holder = AddProbe(dialog, "holder", TRect(0, 0, 100, 100));
    AddProbe(dialog, "other", TRect(200, 200, 300, 300));
    holder->SetCapture(true);
    manager_->HandleEvent(Event(kEventMouseMove, 50, 50));
    EXPECT_EQ(trace_, (Trace{"holder: move 50,50"}));

    // Outside: a leave first; a holder that keeps the capture still gets the event, in its own coordinates.
    trace_.clear();
    // The point is over "other", but the hit test does not get to choose while the holder keeps
    // the capture.
    manager_->HandleEvent(Event(kEventMouseMove, 250, 250));
    EXPECT_EQ(trace_, (Trace{"holder: leave", "holder: move 250,250"}));

    // A holder that lets go on leave is skipped, and the hit test finds the window under the point.
    trace_.clear();
    holder->releaseOnLeave = true;
    manager_->HandleEvent(Event(kEventMouseMove, 250, 250));
    EXPECT_EQ(trace_, (Trace{"holder: leave", "other: move 50,50"}));
}

TEST_F(WindowManagerTest, UnconsumedInputBecomesPressAnyKeyMessages) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    ProbeWindow* focus = AddProbe(dialog, "focus", TRect(0, 0, 10, 10));
    focus->consumeKeys = false;
    manager_->SetFocus(focus);
    manager_->HandleEvent(Event(kEventKeyDown, 0, 0, kKeyUp));
    manager_->HandleEvent(Event(kEventKeyDown, 0, 0, 'A'));
    manager_->HandleEvent(Event(kEventLeftButtonUp, 300, 300));
    EXPECT_EQ(CountInLog("dumps message"), 3) << "no script: each message is logged and dropped";
    // Each unconsumed event turns into a message that reaches the focus window before the next
    // event is handled. The mouse release at (300, 300) is far outside that window, and its
    // message still goes there: the focus decides, not the position. The probe does not consume
    // the messages either, so all three end in the log.
    EXPECT_EQ(trace_, (Trace{"focus: key -128", "focus: message key:Up", "focus: key 65", "focus: message raw:A",
                             "focus: message mouse:up"}));
}

// ---- Modal stack ----

TEST_F(WindowManagerTest, PushAndPopMoveFocusAndPauseTheClockBelow) {
    TModalWindow* first = PushDialog("first", TRect(0, 0, 400, 400));
    ProbeWindow* holder = AddProbe(first, "holder", TRect(0, 0, 50, 50));
    holder->SetCapture(true);
    EXPECT_EQ(manager_->GetFocus(), first);
    TModalWindow* second = PushDialog("second", TRect(0, 0, 200, 200));
    // Opening a dialog takes the capture away from a window below it, which hears of this as a
    // leave.
    EXPECT_EQ(trace_, (Trace{"holder: leave"}));
    EXPECT_EQ(manager_->GetFocus(), second);
    EXPECT_EQ(second->GetParent(), first);

    const int frozen = first->GetClock()->GetTime();
    // Pause returns whether the clock was paused already, so it serves as a probe here and again
    // after the close.
    EXPECT_EQ(first->GetClock()->Pause(), true) << "the clock below is already paused";
    (void)frozen;

    AddProbe(second, "child", TRect(0, 0, 10, 10));
    trace_.clear();
    manager_->CloseWindow("second");
    EXPECT_EQ(trace_, (Trace{"child: popped"}));
    EXPECT_EQ(manager_->GetTopModal(), first);
    EXPECT_EQ(manager_->GetFocus(), first);
    EXPECT_FALSE(first->GetClock()->Pause()) << "closing starts the new top's clock";
}

TEST_F(WindowManagerTest, ClosingByIdPopsEveryDialogAbove) {
    TModalWindow* first = PushDialog("first", TRect(0, 0, 400, 400));
    PushDialog("second", TRect(0, 0, 300, 300));
    PushDialog("third", TRect(0, 0, 200, 200));
    // A window can be named by its id string as well as by its name. The named dialog goes too,
    // not just the two above it.
    manager_->CloseWindow(first->GetIdString());
    EXPECT_EQ(manager_->GetTopModal(), Screen());
    manager_->Update(0);
}

TEST_F(WindowManagerTest, ClosingNeverPopsTheRootScreen) {
    PushDialog("dialog", TRect(0, 0, 100, 100));
    // A request to close the root is dropped as a whole: the dialog above it stays open too, so
    // the stack still holds two.
    manager_->CloseWindow("_screen_");
    EXPECT_EQ(manager_->GetModalStack().size(), 2u);
    manager_->CloseWindow("dialog");
    manager_->CloseWindow(Screen()->GetIdString());
    manager_->PopModal();
    ASSERT_EQ(manager_->GetModalStack().size(), 1u);
    EXPECT_EQ(manager_->GetTopModal(), Screen());
    // With only the root left, an update and a mouse event must still find a window to work on.
    manager_->Update(0);
    manager_->HandleEvent(Event(kEventMouseMove, 5, 5));
}

TEST_F(WindowManagerTest, EnterAndEscapePressTheDefaultAndCancelButtons) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    auto* ok = new FakeButton("ok", &trace_);
    auto* cancel = new FakeButton("cancel", &trace_);
    auto* hiddenDefault = new FakeButton("hiddenDefault", &trace_);
    ok->SetFlags(ok->GetFlags() | kWindowDefault);
    cancel->SetFlags(cancel->GetFlags() | kWindowCancel);
    // This button carries the default flag as well, but Enter has to pass it over because it is
    // not visible.
    hiddenDefault->SetFlags((hiddenDefault->GetFlags() | kWindowDefault) & ~kWindowVisible);
    dialog->AddChild(ok, false);
    dialog->AddChild(cancel, false);
    dialog->AddChild(hiddenDefault, false);
    manager_->HandleEvent(Event(kEventCharacter, 0, 0, kKeyEnter));
    manager_->HandleEvent(Event(kEventCharacter, 0, 0, kKeyEscape));
    EXPECT_EQ(trace_, (Trace{"ok: action", "cancel: action"}));
    EXPECT_EQ(CountInLog("dumps message"), 2) << "the default action still goes up";
}

TEST_F(WindowManagerTest, HotKeyPressesItsButtonAndSwallowsTheCharacter) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    dialog->AddChild(new FakeButton("save", &trace_), false);
    dialog->AddChild(new FakeButton("back", &trace_), false);
    ProbeWindow* edit = AddProbe(dialog, "edit", TRect(0, 0, 10, 10));
    manager_->SetFocus(edit);
    edit->consumeKeys = false;
    dialog->SetHotKey("Ctrl-S", "save");
    dialog->SetHotKey("@escape", "back");
    manager_->HandleEvent(Event(kEventKeyDown, 0, 0, 'S', kModControl));
    // 19 is the character that Ctrl+S types. The hot key has used up the key press, so the edit
    // must not see this character, and the trace has no entry for it.
    manager_->HandleEvent(Event(kEventCharacter, 0, 0, 19));
    // The @ form of a hot key fires although Shift is held down.
    manager_->HandleEvent(Event(kEventKeyDown, 0, 0, kKeyEscape, kModShift));
    // An empty button name removes the hot key, and the different spelling finds the same entry.
    // The next Ctrl+S then becomes an ordinary unconsumed key.
    dialog->SetHotKey("ctrl-s", "");
    manager_->HandleEvent(Event(kEventKeyDown, 0, 0, 'S', kModControl));
    EXPECT_EQ(trace_, (Trace{"edit: key 83", "save: pressed", "edit: key 27", "back: pressed", "edit: key 83",
                             "edit: message raw:S"}));
}

// A hot key on a key that types nothing (F5) is followed by no character: the next key's character is not eaten.
TEST_F(WindowManagerTest, AHotKeyThatTypesNothingLeavesTheNextKeysCharacterToTheFocus) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    dialog->AddChild(new FakeButton("reload", &trace_), false);
    ProbeWindow* edit = AddProbe(dialog, "edit", TRect(0, 0, 10, 10));
    manager_->SetFocus(edit);
    edit->consumeKeys = false;
    dialog->SetHotKey("f5", "reload");
    // The function keys have consecutive codes, so kKeyF1 + 4 is F5.
    manager_->HandleEvent(Event(kEventKeyDown, 0, 0, kKeyF1 + 4));
    manager_->HandleEvent(Event(kEventKeyDown, 0, 0, 'A'));
    manager_->HandleEvent(Event(kEventCharacter, 0, 0, 'a'));
    EXPECT_EQ(trace_, (Trace{"edit: key " + std::to_string(kKeyF1 + 4), "reload: pressed", "edit: key 65",
                             "edit: message raw:A", "edit: char a"}));
}

// ---- Deletion and messages ----

TEST_F(WindowManagerTest, DeletionWaitsForTheSafePoint) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    ProbeWindow* child = AddProbe(dialog, "child", TRect(0, 0, 10, 10));
    // Taken while the window is alive, so that the later lookups need not touch a pointer that may
    // be dead.
    const TWindowId id = GetMessageWindowId(child);
    dialog->RemoveChild(child);
    manager_->SafeDestroyWindow(child);
    // The second request is only logged. Queuing the window again would delete it twice.
    manager_->SafeDestroyWindow(child);
    EXPECT_EQ(FindMessageWindow(id), child);
    EXPECT_EQ(CountInLog("Calling SafeDestroyWindow twice"), 1);
    manager_->Update(0);
    EXPECT_EQ(FindMessageWindow(id), nullptr);
}

// Destroys itself from its own click handler while a nested event pump runs.
class SelfDestroyingWindow : public TWindow {
public:
    explicit SelfDestroyingWindow(TWindowManager* manager) : mManager(manager) { SetSize(50, 50); }
    bool OnMouseDown(const TWindowPoint&) override {
        GetParent()->RemoveChild(this);
        mManager->SafeDestroyWindow(this);
        TEngineEvent nested;
        nested.kind = kEventMouseMove;
        // Handles another event while this handler is still on the call stack. If that deleted
        // waiting windows, the line after it would write to freed memory.
        mManager->HandleEvent(nested);
        mClicks++;  // still alive: the handler runs to its end
        return true;
    }

private:
    TWindowManager* mManager;
    int mClicks = 0;
};

TEST_F(WindowManagerTest, AWindowDeletedInItsOwnHandlerDiesAfterTheHandler) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    auto* window = new SelfDestroyingWindow(manager_.get());
    dialog->AddChild(window, false);
    const TWindowId id = GetMessageWindowId(window);
    manager_->HandleEvent(Event(kEventLeftButtonDown, 10, 10));
    // The outer event has returned by now, but the window is still there: it takes the Update
    // below to delete it.
    EXPECT_EQ(FindMessageWindow(id), window) << "not deleted before its handler returned";
    manager_->Update(0);
    EXPECT_EQ(FindMessageWindow(id), nullptr);
}

TEST_F(WindowManagerTest, AMessageForADestroyedWindowGoesToTheFocusWindow) {
    TModalWindow* dialog = PushDialog("dialog", TRect(0, 0, 400, 400));
    ProbeWindow* doomed = AddProbe(dialog, "doomed", TRect(0, 0, 10, 10));
    ProbeWindow* focus = AddProbe(dialog, "focus", TRect(20, 20, 30, 30));
    focus->consumeMessages = true;
    manager_->SetFocus(focus);
    manager_->PostMessage(new TMessage(TMessage::kButtonPress, "press", doomed));
    // The message is already queued when its target is taken out of the tree and destroyed. No
    // Update comes between that and the delivery, so the message is redirected without one.
    dialog->RemoveChild(doomed);
    manager_->SafeDestroyWindow(doomed);
    manager_->ProcessMessages();
    EXPECT_EQ(trace_, (Trace{"focus: message press"}));
}

TEST_F(WindowManagerTest, ATimerWithoutAModalWindowIsLoggedAndIgnored) {
    ProbeWindow loose("loose", &trace_);
    loose.StartTimer(10, TAnimTask::kFromNow);
    EXPECT_EQ(loose.GetAnim(), nullptr);
    // The two calls above leave two log lines between them, and neither one crashes for want of a
    // modal window.
    EXPECT_EQ(CountInLog("a timer needs a modal window"), 2);
}

TEST_F(WindowManagerTest, TimersTickOnlyForTheTopModalWindow) {
    TModalWindow* first = PushDialog("first", TRect(0, 0, 400, 400));
    ProbeWindow* ticking = AddProbe(first, "ticking", TRect(0, 0, 10, 10));
    // Due at every update, so the single entry in the trace comes from the update before the
    // second dialog opened. The one after it must not tick.
    ticking->StartTimer(0, TAnimTask::kEveryPass);
    manager_->Update(0);
    PushDialog("second", TRect(0, 0, 100, 100));
    manager_->Update(0);
    EXPECT_EQ(trace_, (Trace{"ticking: timer"}));
}

}  // namespace
}  // namespace window_test
