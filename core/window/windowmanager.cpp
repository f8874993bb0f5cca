/*
 * Routes input and queued messages through a stack of modal windows, draws that stack and delays
 * window deletion until no handler still needs the window. HandleEvent first empties the message
 * queue and the pending list, then picks a mouse, key or default route; handlers post messages,
 * which ProcessMessages delivers. Popping a window only moves it to mPending, and
 * DestroyPendingWindows deletes from there once mDestroyBlock is zero. Update runs tasks, messages
 * and deletions in that order, while Draw holds deletions back for the whole frame.
 */
#include "core/window/windowmanager.h"

#include <algorithm>
#include <optional>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/render/renderer.h"
#include "core/system/platform.h"
#include "core/window/message.h"
#include "core/window/modalwindow.h"
#include "core/window/windowscript.h"
#include "core/window/xsellwindow.h"

namespace TS50 {

namespace {

// Set by the first manager and cleared only by that one's destructor; a second manager made
// meanwhile does not take over when the first dies.
TWindowManager* gStandAlone = nullptr;

// Tells every window of a popped subtree, children before their parent.
class TModalPoppedSpider : public TWindowSpider {
public:
    bool Visit(TWindow* w) override {
        TModalPoppedSpider inner;
        w->ForEachChild(inner);
        w->OnModalPopped();
        return true;
    }
};

// Works on a copy because the original must keep its screen position: each further candidate
// window converts from it again.
TEngineEvent At(const TEngineEvent& event, const TWindowPoint& point) {
    TEngineEvent copy = event;
    copy.x = point.x;
    copy.y = point.y;
    return copy;
}

// Holds the manager's deletions back while a window's handler runs.
class TDestroyBlock {
public:
    // A count rather than a flag, since blocks nest: HandleMouse raises it to 1, a DispatchMessage
    // inside raises it to 2, and the return to 1 still holds deletions back.
    explicit TDestroyBlock(int& depth) : mDepth(depth) { ++mDepth; }
    ~TDestroyBlock() { --mDepth; }
    // A copy would lower the count twice for one raise and let a deletion through while a handler
    // still runs.
    TDestroyBlock(const TDestroyBlock&) = delete;
    TDestroyBlock& operator=(const TDestroyBlock&) = delete;

private:
    int& mDepth;
};

}  // namespace

TWindowManager* GetWindowManager() {
    if (TPlatform* platform = GetPlatform()) {
        if (TWindowManager* manager = platform->GetWindowManager()) return manager;
    }
    return gStandAlone;
}

void InvalidateWindows() {
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

TWindow* CreateFromFactory(TWindowFactory factory) {
    if (!factory) return nullptr;
    TWindow* window = factory();
    // A class-id function answers its own address: it makes no window.
    if (reinterpret_cast<void*>(window) == reinterpret_cast<void*>(factory)) return nullptr;
    return window;
}

TWindowManager::TWindowManager() {
    if (!gStandAlone) gStandAlone = this;
}

TWindowManager::~TWindowManager() {
    // Runs while gStandAlone still names this manager, so that dying windows can find it through
    // GetWindowManager.
    DestroyAll();
    mBindings.Unbind();
    if (gStandAlone == this) gStandAlone = nullptr;
}

TModalWindow* TWindowManager::GetTopModal() const { return mModalStack.empty() ? nullptr : mModalStack.back(); }

void TWindowManager::SetScreen(TModalWindow* screen) {
    // Set before the push, so that code run by PushModal, such as OnActivate, already finds the
    // root through GetScreen.
    mScreen = screen;
    PushModal(screen);
    // A screen made for a display mode already has its size; otherwise the renderer's viewport gives it.
    if (screen->GetWidth() == 0) {
        const TRect viewport = TRenderer::Instance()->GetViewport();
        screen->SetSize(viewport.right - viewport.left, viewport.bottom - viewport.top);
    }
    // PushModal has called OnActivate once already, possibly at zero width; this second call comes
    // with the size settled.
    screen->OnActivate();
}

void TWindowManager::SetScreen(int width, int height) {
    auto* screen = new TScreen();
    screen->SetSize(width, height);
    SetScreen(screen);
}

void TWindowManager::SetScript(TWindowScript* script) {
    // Stored before the calls below, because AddWindowType does nothing while mScript is null.
    mScript = script;
    if (!script) return;
    AddWindowType("XSellWindow", &TXSellWindow::Create);
    if (TModalWindow* top = GetTopModal()) script->PushWindow(top);
    mBindings.Bind(*script, "SetTopModalOnly", this, &TWindowManager::SetTopModalOnly);
    // Without a platform nothing is registered here, and Update runs the script itself.
    if (TPlatform* platform = GetPlatform()) platform->AddFrameTask(script);
}

void TWindowManager::RunScriptWithWindow(TWindow* window, const TString& code) {
    if (!mScript) return;
    mScript->PushWindow(window);
    mScript->DoLuaString(code);
    // Must balance the push above, or the window would stay the script's current one after the
    // code has run.
    mScript->PopWindow();
}

void TWindowManager::OnCloseRequest() {
    if (mScript) mScript->StopMovieSafe();
}

// Without a script the type is dropped, not remembered, so types have to be registered after
// SetScript.
void TWindowManager::AddWindowType(const TString& typeName, TWindowFactory factory) {
    if (mScript) mScript->DefineWidgetType(typeName, factory);
}

void TWindowManager::AddTopLevelWindow(TWindow* window) {
    // The newest window goes first, so HandleMouse offers it the event before the older ones. The
    // manager owns it from here: DestroyAll deletes what is still in the list.
    mTopLevel.PushFront(window);
    window->OnActivate();
}

bool TWindowManager::SetFocus(TWindow* window) {
    TWindow* before = mFocus;
    // Stored before the handler runs, because OnGainFocus may call SetFocus again. The result
    // compares the final focus: if A has it, B is set and B's handler hands it back to A, the
    // answer is false.
    mFocus = window;
    if (window) window->OnGainFocus(before);
    return mFocus != before;
}

bool TWindowManager::SetLabelTranslation(bool on) {
    const bool previous = mLabelTranslation;
    mLabelTranslation = on;
    return previous;
}

float TWindowManager::GetLoadProgress(bool yieldToLoader) const {
    // With no script there is nothing to wait for, so loading counts as complete.
    return mScript ? mScript->GetLoadProgress(yieldToLoader) : 1.0f;
}

// ---- Modal stack and windows ----------------------------------------------------------------------------------

bool TWindowManager::PushModal(TModalWindow* window) {
    TModalWindow* top = GetTopModal();
    // The new window would sit just below the current top, so the top's depth decides. A push on
    // an empty stack cannot be refused. After a refusal the caller's pointer is dead.
    if (top && top->GetDepth() >= kMaxWindowDepth) {
        DebugOut(
            TString::Format("Dialog %s refused: windows nest at most %d deep", window->GetName(), kMaxWindowDepth));
        delete window;
        return false;
    }
    if (top) {
        // Loops over a copy, since OnMouseLeave may release captures and change the list. The
        // windows are told now because later mouse events consult the new top's capture list
        // instead.
        for (TWindow* captured : std::vector<TWindow*>(top->GetCaptureList())) {
            if (captured->GetModalParent()) captured->OnMouseLeave();
        }
    }
    mModalStack.push_back(window);
    if (top) {
        top->AddChild(window, false);
        // CloseWindow starts the clock again on the window it leaves on top.
        top->GetClock()->Pause();
    }
    SetFocus(window);
    if (mScript) mScript->SetCurrentWindow(window);
    window->OnActivate();
    // Tested after OnActivate, so a window that sizes itself there keeps its size. Only the width
    // counts: at width 0 under an 800 by 600 parent, the window becomes 800 by 600 whatever its
    // height was.
    if (window->GetWidth() == 0 && window->GetParent()) {
        window->SetSize(window->GetParent()->GetWidth(), window->GetParent()->GetHeight());
    }
    Invalidate();
    return true;
}

void TWindowManager::PopModal() {
    TModalWindow* top = GetTopModal();
    if (!top) return;
    if (top == mScreen) {
        DebugOut("TWindowManager::PopModal: the root screen stays");
        return;
    }
    // The parent must let go before the window is scheduled, or it would keep a pointer to a
    // deleted child.
    if (TWindow* parent = top->GetParent()) parent->RemoveChild(top);
    // Only schedules the deletion, so top can still be used in the steps below.
    SafeDestroyWindow(top);
    mModalStack.pop_back();
    top->ClearTasks();
    if (TModalWindow* next = GetTopModal()) {
        if (mScript) mScript->SetCurrentWindow(next);
        SetFocus(next);
    } else if (mScript) {
        mScript->SetCurrentWindow(nullptr);
    }
    // The subtree hears of the pop only after the next window has the focus. The walk starts at
    // the children, so top itself is not visited.
    TModalPoppedSpider popped;
    top->ForEachChild(popped);
    Invalidate();
    // A pop can happen while DrawModals is looping over the stack; this stops the loop before it
    // uses an index into the shortened stack.
    mAbortDraw = true;
}

// Searches first and pops second, so an unknown name closes nothing. With a stack of screen, A, B,
// C, closing "A" pops C, B and A; if C has the same name as A, only C goes, as the match nearest
// the top ends the loop.
void TWindowManager::CloseWindow(const TString& name) {
    auto matches = [&name](const TWindow* w) {
        return name.IsNotEmpty() && (w->GetName() == name || w->GetIdString() == name);
    };
    bool found = false;
    for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
        // The root screen is never closed: popping it would leave no window to take input.
        if (w != mScreen && w->HasFlag(kWindowModal) && matches(w)) {
            found = true;
            break;
        }
    }
    if (found) {
        for (;;) {
            TModalWindow* top = GetTopModal();
            if (!top || top == mScreen) break;
            const bool last = matches(top);
            PopModal();
            if (last) break;
        }
    }
    // Also reached when no window matched; the current top's clock is then started all the same.
    if (TModalWindow* top = GetTopModal()) top->GetClock()->Start();
}

void TWindowManager::SafeDestroyWindow(TWindow* window) {
    if (!window) return;
    // A second entry in mPending would mean deleting the window twice, so a repeated call is only
    // logged.
    if (IsPendingDestruction(window)) {
        DebugOut(TString::Format("Warning:: Calling SafeDestroyWindow twice on the same window[%p:%s]", window,
                                 window->GetName()));
    } else {
        mPending.push_back(window);
    }
    // Queued messages for the window or its descendants lose their target but stay in the queue,
    // where DispatchMessage sends them to the focus or the top modal window instead of a dead
    // pointer.
    for (TMessage* message : mQueue) {
        TWindow* target = message->GetWindow();
        if (target && IsInTree(target, window)) message->SetWindow(nullptr);
    }
    RemoveFromCaptureLists(window);
}

bool TWindowManager::IsPendingDestruction(const TWindow* window) const {
    return std::find(mPending.begin(), mPending.end(), window) != mPending.end();
}

bool TWindowManager::IsInTree(const TWindow* window, const TWindow* root) const {
    for (const TWindow* w = window; w; w = w->GetParent()) {
        if (w == root) return true;
    }
    return false;
}

void TWindowManager::RemoveFromCaptureLists(TWindow* window) {
    // Each modal window has its own capture list, so the covered ones are searched as well as the
    // top. Ancestors that are not modal are passed over.
    for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
        if (auto* modal = CheckedCast<TModalWindow>(w)) modal->RemoveCapture(window);
    }
}

void TWindowManager::DestroyPendingWindows() {
    // While a block is held the list simply stays as it is; HandleEvent and Update call this again
    // later.
    if (mPending.empty() || mDestroyBlock > 0) return;
    // Deleting a window may schedule others (a modal window's children hand theirs over): take them in turn.
    while (!mPending.empty()) {
        TWindow* window = mPending.front();
        // Taken off the list before the delete, so mPending does not name a dead window while its
        // destructor runs and may add entries.
        mPending.erase(mPending.begin());
        delete window;
    }
    Invalidate();
}

void TWindowManager::ForgetWindow(TWindow* window) {
    // The focus becomes empty rather than moving to another window; keys and messages then fall
    // back to the top modal window.
    if (mFocus == window) SetFocus(nullptr);
    RemoveFromCaptureLists(window);
    for (TWindow* w = GetTopModal(); w; w = w->GetParent()) {
        auto* modal = CheckedCast<TModalWindow>(w);
        if (!modal) break;
        if (modal->GetFocusWindow() == window) modal->SetFocusWindow(nullptr);
    }
    // Depends on Erase leaving the iterator at the following entry, which is why only the other
    // branch advances it.
    for (auto it = mTopLevel.Begin(); it != mTopLevel.End();) {
        if (*it == window) {
            mTopLevel.Erase(it);
        } else {
            ++it;
        }
    }
}

void TWindowManager::DestroyAll() {
    // Works from the top down, so each window leaves its parent before that parent is scheduled:
    // screen, A, B are queued as B, A, screen.
    while (!mModalStack.empty()) {
        // The screen too: this is the one path that pops it.
        TModalWindow* top = mModalStack.back();
        if (TWindow* parent = top->GetParent()) parent->RemoveChild(top);
        mModalStack.pop_back();
        top->ClearTasks();
        mPending.push_back(top);
    }
    mScreen = nullptr;
    // DestroyPendingWindows returns at once while the count is above zero, which would leave the
    // windows alive.
    mDestroyBlock = 0;
    DestroyPendingWindows();
    while (!mTopLevel.IsEmpty()) {
        TWindow* window = mTopLevel.Front();
        // Removed before the delete, since ForgetWindow, called by the dying window, walks this
        // same list.
        mTopLevel.PopFront();
        delete window;
    }
    mFocus = nullptr;
    // Comes after the windows, so that messages posted while they die are deleted too. None of
    // them is dispatched.
    while (!mQueue.empty()) {
        delete mQueue.front();
        mQueue.pop_front();
    }
    mScriptPosts = 0;
}

// ---- Messages -------------------------------------------------------------------------------------------------

void TWindowManager::PostMessage(TMessage* message) {
    if (message) mQueue.push_back(message);
}

bool TWindowManager::PostScriptMessage(TMessage* message) {
    if (!message) return true;
    // Once 1024 script messages are counted, the next is deleted. Messages from PostMessage are
    // not counted and are not refused here.
    if (mScriptPosts >= kMostScriptMessages) {
        delete message;
        return false;
    }
    ++mScriptPosts;
    mQueue.push_back(message);
    return true;
}

void TWindowManager::ProcessMessages() {
    while (!mQueue.empty()) {
        TMessage* message = mQueue.front();
        // Removed before the dispatch, because a handler may post more or call ProcessMessages
        // itself; the same message must not be met again. Messages added by handlers are delivered
        // by this same loop.
        mQueue.pop_front();
        DispatchMessage(message);
    }
    // Reset once the queue is empty, not after each message, so script posts made by handlers
    // along the way count toward the same limit.
    mScriptPosts = 0;
}

void TWindowManager::DispatchMessage(TMessage* message) {
    // Handled before a target is looked for, so quitting works even with no window on the stack.
    if (message->GetKind() == TMessage::kQuitNow) {
        delete message;
        if (TPlatform* platform = GetPlatform()) platform->Quit(0);
        return;
    }
    // A window on its way to deletion no longer takes messages: the focus or the top takes them instead.
    TWindow* target = message->GetWindow();
    if (target && IsPendingDestructionTree(target)) target = nullptr;
    if (!target) target = mFocus;
    if (target && IsPendingDestructionTree(target)) target = nullptr;
    if (!target) target = GetTopModal();
    if (!target) {
        delete message;
        return;
    }
    // A handler may close its own window; the block keeps that window alive until SendMessageUp
    // has returned.
    TDestroyBlock block(mDestroyBlock);
    target->SendMessageUp(message);
}

bool TWindowManager::IsPendingDestructionTree(const TWindow* window) const {
    for (const TWindow* w = window; w; w = w->GetParent()) {
        if (IsPendingDestruction(w)) return true;
    }
    return false;
}

void TWindowManager::OnScriptMessage(TMessage* message, TLuaFunction* command) {
    if (mScript) {
        mScript->OnScriptMessage(message, command);
        return;
    }
    DebugOut(
        TString::Format("TWindowManager::OnScriptMessage dumps message[%p] command[%p] without processing [no script]",
                        message, command));
    // The caller has given up both objects, so they end here when no script takes them. The
    // command may be null, which delete accepts.
    delete message;
    delete command;
}

// ---- Frame ----------------------------------------------------------------------------------------------------

void TWindowManager::HandleEvent(const TEngineEvent& event) {
    if (TAssetManager* assets = GetAssetManager()) assets->ServiceLoader();
    ProcessMessages();
    if (event.kind == kEventCloseRequest && mScript) mScript->Resume(0);
    // Runs after the queue, so windows closed by those messages are gone before the event is
    // routed, and top is read only afterwards.
    DestroyPendingWindows();
    TModalWindow* top = GetTopModal();
    if (!top) return;
    switch (event.kind) {
        case kEventLeftButtonDown:
        case kEventOtherButton:
        case kEventLeftButtonUp:
        case kEventMouseMove:
        case kEventMouseHover:
            HandleMouse(event, top);
            break;
        case kEventMouseLeave:
            LeaveCaptured(top);
            ProcessMessages();
            break;
        case kEventKeyDown:
        case kEventKeyUp:
        case kEventCharacter:
            HandleKey(event, top);
            break;
        case kEventActivate:
            break;
        // Other kinds skip the focus and go straight to the top modal window. A close request
        // comes this way too, after the script was resumed above.
        default: {
            ProcessMessages();
            TDestroyBlock block(mDestroyBlock);
            top->DispatchEvent(event, false);
            break;
        }
    }
}

bool TWindowManager::CapturePass(const TEngineEvent& event, TModalWindow* top) {
    top->ClearCaptureChanged();
    // A copy, because handlers may capture or release while the walk is under way.
    std::vector<TWindow*> walk = top->GetCaptureList();
    for (std::size_t i = 0; i < walk.size(); ++i) {
        TWindow* captured = walk[i];
        TWindowPoint point{event.x, event.y};
        const TRect r = captured->GetScreenRect();
        if (!r.Contains(point.x, point.y)) {
            captured->OnMouseLeave();
            // A window that keeps its capture after being told the mouse left still gets the event
            // below, though the point is outside it; one that released it is skipped.
            if (!top->IsCaptured(captured)) {
                if (GetTopModal() != top) return false;
                continue;
            }
        }
        captured->ScreenToClient(point);
        // A handler that pushed or popped a modal window ends the walk even if it did not consume
        // the event, since this capture list no longer belongs to the top.
        if (captured->DispatchEvent(At(event, point), false) || GetTopModal() != top) return true;
        if (top->IsCaptureChanged()) {
            top->ClearCaptureChanged();
            const std::vector<TWindow*>& now = top->GetCaptureList();
            // Drops only entries after the current one, so the index stays valid. With A, B, C in
            // the walk, if A's handler releases B and captures D, C comes next and D is not
            // visited for this event.
            walk.erase(std::remove_if(walk.begin() + static_cast<std::ptrdiff_t>(i) + 1, walk.end(),
                                      [&now](TWindow* w) { return std::find(now.begin(), now.end(), w) == now.end(); }),
                       walk.end());
        }
    }
    return false;
}

void TWindowManager::HandleMouse(const TEngineEvent& event, TModalWindow* top) {
    // Held to the end of the method, so top and the windows found below outlive handlers that
    // close them.
    TDestroyBlock block(mDestroyBlock);
    if (!top->GetCaptureList().empty() && CapturePass(event, top)) return;
    for (auto it = mTopLevel.Begin(); it != mTopLevel.End(); ++it) {
        TWindow* d = *it;
        if (!d->HasFlag(kWindowEnabled) || !d->HasFlag(kWindowVisible)) continue;
        TWindowPoint point{event.x, event.y};
        d->ScreenToClient(point);
        TWindow* h = d->ChildFromPoint(point, -1);
        // Starts again from the screen position, because point is by now relative to d.
        TWindowPoint inH{event.x, event.y};
        h->ScreenToClient(inH);
        // An event the window does not consume goes on to the next top-level window and finally to
        // the top modal one, so a top-level window under the pointer need not stop clicks.
        if (h->DispatchEvent(At(event, inH), false)) {
            ProcessMessages();
            return;
        }
    }
    TWindowPoint point{event.x, event.y};
    top->ScreenToClient(point);
    TWindow* target = top->ChildFromPoint(point, -1);
    TWindowPoint inTarget{event.x, event.y};
    target->ScreenToClient(inTarget);
    // Only the release counts, so one unused click gives one message, not two. Being posted
    // without a window, it goes to the focus or the top modal window.
    if (!target->DispatchEvent(At(event, inTarget), false) && event.kind == kEventLeftButtonUp) {
        PostMessage(new TMessage(TMessage::kPressAnyKey, "mouse:up"));
    }
    ProcessMessages();
}

void TWindowManager::LeaveCaptured(TModalWindow* top) {
    if (top->GetCaptureList().empty()) return;
    top->ClearCaptureChanged();
    std::vector<TWindow*> walk = top->GetCaptureList();
    for (TWindow* captured : walk) {
        // An earlier window's handler may have released this one, which then needs no notice.
        if (!top->IsCaptured(captured)) continue;
        captured->OnMouseLeave();
        if (GetTopModal() != top) return;
    }
    top->ClearCaptureChanged();
}

void TWindowManager::HandleKey(const TEngineEvent& event, TModalWindow* top) {
    // A hot key's character comes right after its press; a key that types nothing sends none, and the flag it left
    // would eat the next key's character.
    if (event.kind == kEventKeyDown) TWindow::SetSwallowNextCharacter(false);
    {
        // The inner braces end this block before the queue runs; DispatchMessage takes its own for
        // each message.
        TDestroyBlock block(mDestroyBlock);
        TWindow* target = mFocus ? mFocus : top;
        const bool consumed = target->DispatchEvent(event, false);
        // The focus is tested again after the dispatch, as the handler may have cleared it. A key
        // that went to top for want of a focus window posts nothing.
        if (mFocus && !consumed && event.kind == kEventKeyDown) {
            // Negative codes have names: -5 gives "key:" and the name from GetKeyName. Zero and
            // above give "raw:" and the code itself.
            const TString name = event.code < 0 ? TString("key:") + GetKeyName(event.code)
                                                : TString("raw:") + TString(static_cast<std::uint32_t>(event.code));
            PostMessage(new TMessage(TMessage::kPressAnyKey, name));
        }
    }
    ProcessMessages();
}

bool TWindowManager::Update(float) {
    TPlatform* platform = GetPlatform();
    // With no platform, only the stand-alone manager may run; any other does nothing and answers
    // false.
    if (!platform && gStandAlone != this) return false;
    if (platform) {
        platform->GetFrameTaskList()->Run(0);
    } else if (mScript) {
        // Without a platform the script is this manager's own task.
        if (mScript->Ready(0)) mScript->Run();
    }
    // Follows the tasks so that their messages arrive in the same frame. The top is read
    // afterwards, as a message may have changed it.
    ProcessMessages();
    if (TModalWindow* top = GetTopModal()) top->RunTasks(0);
    DestroyPendingWindows();
    return true;
}

bool TWindowManager::Draw() {
    mAbortDraw = false;
    TModalWindow* top = GetTopModal();
    if (!top) return false;
    // Lua run in the middle of the frame (animation keyframes) runs beside the dialog's script, never inside it,
    // and no window dies before the frame is done.
    std::optional<TScript::TOutsideCoroutine> outside;
    if (mScript) outside.emplace(*mScript);
    TDestroyBlock block(mDestroyBlock);
    if (IsDeviceReady()) {
        if (TPlatform* platform = GetPlatform()) platform->GetFrameTaskList()->Run(1);
        top->RunTasks(1);
    }
    // A pop by the tasks above may have set the flag, but nothing is drawn yet, so this frame need
    // not stop.
    mAbortDraw = false;
    TRenderer* renderer = TRenderer::Instance();
    // On failure mNeedsRedraw is left untouched, so a pending request survives for a later try.
    if (!renderer->BeginDraw()) return false;
    renderer->ClearZBuffer(1.0f);
    // Cleared before drawing, so an Invalidate made while windows draw asks for another frame
    // instead of being lost.
    mNeedsRedraw = false;
    DrawModals();
    // Drawn after the stack, so these windows appear above every modal window.
    for (auto it = mTopLevel.Begin(); it != mTopLevel.End(); ++it) (*it)->DrawTree();
    renderer->EndDraw(1);
    return true;
}

void TWindowManager::DrawModals() {
    if (mAbortDraw || mModalStack.empty() || !IsDeviceReady()) return;
    if (mTopModalOnly) {
        GetTopModal()->DrawTree();
        return;
    }
    std::size_t start = 0;
    const TRect screen = mScreen ? mScreen->GetScreenRect() : TRect();
    // Looks from the top down for an opaque window that covers the screen, since nothing below it
    // can be seen. With four windows and such a one at index 2, only 2 and 3 are drawn; with none,
    // start stays 0. The test comes before the decrement, so index 0 is visited and the unsigned
    // index does not wrap inside the body.
    for (std::size_t i = mModalStack.size(); i-- > 0;) {
        TModalWindow* w = mModalStack[i];
        const TRect r = w->GetScreenRect();
        if (w->HasFlag(kWindowOpaque) && r.Covers(screen)) {
            start = i;
            break;
        }
    }
    for (std::size_t i = start; i < mModalStack.size(); ++i) {
        // Asked again for each window, as the device may stop being ready between two of them.
        if (!IsDeviceReady()) return;
        mModalStack[i]->DrawTree();
        if (mAbortDraw) return;
    }
}

}  // namespace TS50
