#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/base/clock.h"
#include "core/base/task.h"
#include "core/window/window.h"

namespace TS50 {

// A window on the window manager's modal stack (a dialog, a game screen, the root screen). It keeps what its
// subtree shares: the windows holding the mouse capture, the focus window inside the dialog, a clock (standing
// still until activated) with the task list of its window timers, the opaque windows that cover it, and the hot
// keys that press its buttons. Enter and Escape press the default and cancel buttons; a message that bubbles up
// to it goes to its focus window and then to the window script.
class TModalWindow : public TWindow {
    TS_DECLARE_CLASS(TModalWindow, TWindow)

public:
    TModalWindow();
    // Posts kModalClosed named with the id text to the window manager.
    ~TModalWindow() override;

    bool OnActivate() override;
    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMessage(TMessage* message) override;
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnChar(const TString& text) override;
    bool OnKeyDown(std::int8_t key, int modifiers) override;
    void OnGainFocus(TWindow* previous) override;
    // A non-empty button name is pressed by the hot key; an empty one removes the entry. An entry set for a script
    // (heldFor, any state of its instance) is drawn from its budget while the window keeps it: false when the
    // budget refuses it, and nothing changes.
    virtual bool SetHotKey(const TString& hotKey, const TString& buttonName, lua_State* heldFor = nullptr);

    // Capture list: each window at most once, in the order added.
    void AddCapture(TWindow* window);
    void RemoveCapture(TWindow* window);
    bool IsCaptured(const TWindow* window) const;
    const std::vector<TWindow*>& GetCaptureList() const { return mCapture; }
    bool IsCaptureChanged() const { return mCaptureChanged; }
    void ClearCaptureChanged() { mCaptureChanged = false; }

    // An opaque window reports whether it covers this window; the opaque flag follows the set.
    void ReportCover(TWindow* window, bool covers);
    // The window and its descendants leave the capture list and the cover set (the subtree is leaving the tree).
    void ForgetSubtree(const TWindow* root);

    TWindow* GetFocusWindow() const { return mFocusWindow; }
    void SetFocusWindow(TWindow* window);

    void AddTask(TTask* task) { mTasks.AddTask(task); }
    void ClearTasks() { mTasks.DeleteAll(); }
    void RunTasks(int mode) { mTasks.Run(mode); }
    TClockPtr GetClock() const { return mClock; }

    // Presses the button of that name in this dialog; logs when there is none.
    void PressHotKeyButton(const TString& buttonName);

private:
    std::vector<TWindow*> mCapture;
    bool mCaptureChanged = false;
    TTaskList mTasks;
    TWindow* mFocusWindow = nullptr;
    std::set<TWindow*> mCover;
    TClockPtr mClock;
    struct THotKey {
        TString button;
        std::int64_t held;  // drawn from a script's budget for the entry
    };
    std::map<TString, THotKey> mHotKeys;
};

// The root modal window: fills the display, opaque, named "_screen_", clears to transparent black.
class TScreen : public TModalWindow {
    TS_DECLARE_CLASS(TScreen, TModalWindow)

public:
    TScreen();
    void Draw() override;
};

// A window whose children belong to layers, of which one is shown (the base of buttons). Children added while
// the current layer is kAllLayers belong to every layer.
class TLayeredWindow : public TWindow {
    TS_DECLARE_CLASS(TLayeredWindow, TWindow)

public:
    static constexpr int kAllLayers = -1;

    explicit TLayeredWindow(unsigned layerCount);
    bool AddChild(TWindow* child, bool activate) override;
    bool RemoveChild(TWindow* child) override;
    // Hides every child, then shows those of the layer (layer 0's for kAllLayers).
    void SelectLayer(int layer);
    int GetCurrentLayer() const { return mCurrentLayer; }

private:
    int mCurrentLayer = 0;
    std::vector<std::vector<TWindow*>> mLayers;
};

// What dialogs need of a button: Enter, Escape and hot keys press it. TButton derives from it.
class TButtonBase : public TLayeredWindow {
    TS_DECLARE_CLASS(TButtonBase, TLayeredWindow)

public:
    explicit TButtonBase(unsigned layerCount) : TLayeredWindow(layerCount) {}
    // Presses the button as a click does.
    virtual void Press() = 0;
    // Runs the button's action; true when that took the button's tree out of the screen.
    virtual bool DoAction() = 0;
};

// Sets every visited window's flags to flags AND mask, through its subtree when recursive.
class TWindowClearFlags : public TWindowSpider {
public:
    TWindowClearFlags(std::uint32_t mask, bool recursive) : mMask(mask), mRecursive(recursive) {}
    bool Visit(TWindow* window) override;

private:
    std::uint32_t mMask;
    bool mRecursive;
};

// The canonical form of a hot-key text: "shift-", "ctrl-", "alt-" in this order (or "@" for any modifiers), then
// a one-character key upper-cased or a key name lower-cased. "Control-S" gives "ctrl-S".
TString ParseHotKey(const TString& text);

}  // namespace TS50
