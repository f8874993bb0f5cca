#pragma once

#include <deque>
#include <vector>

#include "core/base/tstring.h"
#include "core/script/luabind.h"
#include "core/system/engineevent.h"
#include "core/window/modalwindow.h"

namespace TS50 {

class TLuaFunction;
class TMessage;
class TModalWindow;
class TWindowScript;

// A window factory as registered by type name; its address is the window class's id.
using TWindowFactory = TWindow* (*)();

// Runs the window system: the modal stack (the root screen at the bottom, each modal window a child of the one
// below), the keyboard focus, the windows waiting for deletion, the top-level windows outside the stack (cursor,
// console), the queue of window messages and the link to the window script. Every frame the game hands it each
// input event (HandleEvent), then calls Update and Draw. Mouse events go to the capturing windows of the top modal
// window, then to the top-level windows, then to the deepest active window under the point; key events go to the
// focus window. Windows die only at safe points (DestroyPendingWindows). Main thread only.
class TWindowManager {
public:
    // The first manager made while none exists is the one GetWindowManager answers when there is no platform.
    TWindowManager();
    // Destroys every window and message.
    virtual ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    // ---- Set-up ----

    TWindowScript* GetScript() const { return mScript; }
    TWindow* GetScreen() const { return mScreen; }
    bool HasScreen() const { return mScreen != nullptr; }
    TWindow* GetFocus() const { return mFocus; }
    TModalWindow* GetTopModal() const;
    const std::vector<TModalWindow*>& GetModalStack() const { return mModalStack; }
    // Installs and pushes the root screen, sized to the renderer's viewport (the given size when there is none).
    void SetScreen(TModalWindow* screen);
    // Makes a TScreen of that size and installs it.
    void SetScreen(int width, int height);
    // Attaches the window script (owned by the platform's frame task list once there is one) and binds
    // "SetTopModalOnly" into it.
    void SetScript(TWindowScript* script);
    // Runs Lua text in the window script with the window as its current window.
    void RunScriptWithWindow(TWindow* window, const TString& code);
    // Lets Lua make windows of the type by name ("Window", "Button", ...); see TWindowScript::DefineWidgetType.
    void AddWindowType(const TString& typeName, TWindowFactory factory);
    void AddTopLevelWindow(TWindow* window);
    const TVtLinkList<TWindow*>& GetTopLevelWindows() const { return mTopLevel; }
    void Invalidate() { mNeedsRedraw = true; }
    bool NeedsRedraw() const { return mNeedsRedraw; }
    // True when the focus window changed (OnGainFocus may pass the focus on).
    bool SetFocus(TWindow* window);
    void SetTopModalOnly(bool only) { mTopModalOnly = only; }
    // Set while a movie takes the user's input; the main window drops mouse buttons meanwhile.
    bool IsInputBlocked() const { return mInputBlocked; }
    void SetInputBlocked(bool blocked) { mInputBlocked = blocked; }
    // Answers the previous value.
    bool SetLabelTranslation(bool on);
    bool GetLabelTranslation() const { return mLabelTranslation; }
    void SetStringTablePresent(bool present) { SetLabelTranslation(present); }
    float GetLoadProgress(bool yieldToLoader = true) const;
    // The main window's close request: a movie that takes the input stops first.
    void OnCloseRequest();

    // ---- Modal stack and windows ----

    // w becomes the top modal window, a child of the previous top, whose clock pauses. A window that would nest
    // deeper than kMaxWindowDepth is refused (logged and deleted): false.
    bool PushModal(TModalWindow* window);
    // Pops and schedules the top for deletion. The root screen is popped only by DestroyAll.
    void PopModal();
    // Pops every modal window down to and including the one with that name or id text (an empty text names
    // none); the new top's clock runs.
    void CloseWindow(const TString& name);
    // Schedules the window (already out of its parent) for deletion at the next safe point.
    void SafeDestroyWindow(TWindow* window);
    void DestroyPendingWindows();
    bool IsPendingDestruction(const TWindow* window) const;
    // Called by a dying window: focus, capture and dialog focus entries naming it are cleared.
    void ForgetWindow(TWindow* window);
    void DestroyAll();

    // ---- Messages ----

    // Takes ownership.
    void PostMessage(TMessage* message);
    // A message a script posts, which takes ownership too: past kMostScriptMessages posted by scripts since the
    // queue was last emptied it is refused (deleted) and false answered. The queue is native memory that no budget
    // of the script's sees, and its dispatch runs after the script, outside the script's time.
    bool PostScriptMessage(TMessage* message);
    static constexpr std::size_t kMostScriptMessages = 1024;
    void ProcessMessages();
    void DispatchMessage(TMessage* message);
    // Hands a message nobody consumed (and a command, or null) to the window script, which takes both.
    void OnScriptMessage(TMessage* message, TLuaFunction* command);

    // ---- Frame ----

    void HandleEvent(const TEngineEvent& event);
    bool Update(float elapsedSeconds);
    bool Draw();
    void DrawModals();

private:
    friend class TWindow;

    void HandleMouse(const TEngineEvent& event, TModalWindow* top);
    // Walks a copy of the top's capture list; true when a captured window consumed the event or the top changed.
    bool CapturePass(const TEngineEvent& event, TModalWindow* top);
    void LeaveCaptured(TModalWindow* top);
    void HandleKey(const TEngineEvent& event, TModalWindow* top);
    void RemoveFromCaptureLists(TWindow* window);
    bool IsInTree(const TWindow* window, const TWindow* root) const;
    // The window or one of its ancestors waits for deletion.
    bool IsPendingDestructionTree(const TWindow* window) const;

    TModalWindow* mScreen = nullptr;
    bool mAbortDraw = false;
    std::vector<TModalWindow*> mModalStack;  // back = top
    std::vector<TWindow*> mPending;
    TVtLinkList<TWindow*> mTopLevel;
    bool mInputBlocked = false;
    bool mTopModalOnly = false;
    bool mNeedsRedraw = true;
    TWindow* mFocus = nullptr;
    TWindowScript* mScript = nullptr;
    std::deque<TMessage*> mQueue;
    std::size_t mScriptPosts = 0;  // posted by scripts since the queue was last emptied
    bool mLabelTranslation = false;
    // Windows whose handler is running: their deletion waits until it returns.
    int mDestroyBlock = 0;
    TLuaBindings mBindings;
};

// The platform's window manager, else the stand-alone manager (tests, tools); null when there is none.
TWindowManager* GetWindowManager();
// Asks the current window manager, if any, to redraw the next frame.
void InvalidateWindows();

// The factory's window, or null for a class-id function that is no factory.
TWindow* CreateFromFactory(TWindowFactory factory);

}  // namespace TS50
