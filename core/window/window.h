#pragma once

#include <cstdint>

#include "core/base/rect.h"
#include "core/base/rtti.h"
#include "core/base/task.h"
#include "core/base/tstring.h"
#include "core/base/vtlist.h"
#include "core/script/luabudget.h"
#include "core/system/engineevent.h"

namespace TS50 {

class TMessage;
class TModalWindow;
class TWindow;
class TWindowAnim;
class TWindowStyle;

// A point in some window's coordinates; which one is always said where it is passed.
struct TWindowPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Bits of TWindow's flag word.
enum TWindowFlag : std::uint32_t {
    kWindowModal = 0x1,
    kWindowFocusable = 0x2,
    kWindowTextLike = 0x4,
    kWindowBeginGroup = 0x8,
    kWindowEnabled = 0x100,
    kWindowVisible = 0x200,
    kWindowOpaque = 0x1000,
    kWindowInitPending = 0x2000,
    kWindowPostInitPending = 0x4000,
    kWindowSendToParent = 0x10000,
    kWindowCloses = 0x20000,
    kWindowDefault = 0x40000,
    kWindowCancel = 0x80000,
};
// The bits SetFlags may change; the rest (modal, focusable, text-like, unused bits, serial byte) are fixed.
constexpr std::uint32_t kWindowChangeableFlags = 0x00FFFF08;

// Layout values of styles: below kLayoutCentredMin absolute, up to kLayoutFarEdgeMin centred on the parent
// (offset from kCenter), from kLayoutFarEdgeMin on measured from the parent's far edge (offset from kMax).
constexpr std::int32_t kLayoutCentredMin = 40000;
constexpr std::int32_t kLayoutFarEdgeMin = 120000;
constexpr std::int32_t kCenter = 80000;
constexpr std::int32_t kMax = 160000;
// Positions and sizes are kept within plus or minus this (scripts may ask for anything), so that sums along a
// window tree never overflow.
constexpr std::int32_t kWindowCoordinateLimit = 1 << 20;
// Windows nest at most this many levels, a tree's root counting as one: every walk over a tree recurses once per
// level, so a script that nests without end must not take the stack with it.
constexpr int kMaxWindowDepth = 64;

// Style "align" bits.
enum TWindowAlign : int { kAlignCentreX = 1, kAlignRight = 2, kAlignCentreY = 4, kAlignBottom = 8 };

// A visitor over the direct children of a window (TWindow::ForEachChild); Visit answering false stops the walk.
class TWindowSpider {
public:
    virtual ~TWindowSpider() = default;
    virtual bool Visit(TWindow* window) = 0;
};

// The base of every window, dialog, widget and screen. A window owns its children (front = topmost), lives in its
// parent's coordinates, draws itself and its children through the renderer, and answers input through the
// virtual operations below: each answers true when it consumed the event. What it does not consume passes to the
// siblings below the point and then to the parent, never beyond a modal window. Windows are made by factories
// registered by type name with the window manager and die only through its deferred deletion: remove a window from
// its parent (RemoveChild), then hand it to TWindowManager::SafeDestroyWindow. Main thread only.
class TWindow {
    TS_DECLARE_ROOT_CLASS_FACTORY(TWindow, TWindow::Create)

public:
    // The factory of plain windows (and TWindow's class id).
    static TWindow* Create();

    TWindow();
    // Deletes the children at once (front to back) and makes the window manager forget the window. The window
    // must already be out of its parent's list.
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // ---- Virtual operations ----

    // Asked when the window is added with activation, pushed as modal or added as top-level; false from the
    // add-child path makes the parent drop and destroy it.
    virtual bool OnActivate() { return true; }
    // Reads name and layout from the style. Subclasses call the base: it clears the init-pending flag.
    virtual void Init(TWindowStyle& style);
    // After the children of a script-built window exist: optional fit ("fit"), final layout. Subclasses call the
    // base.
    virtual void PostChildrenInit(TWindowStyle& style);
    // Draw in client coordinates (the viewport's origin is the window's corner); PostDraw after the children.
    virtual void Draw() {}
    virtual void PostDraw() {}
    // Adds the child on top (a child already present keeps its place); with activate, a child whose OnActivate
    // answers false is dropped and destroyed and the answer is false. So is a child that would nest deeper than
    // kMaxWindowDepth (logged).
    virtual bool AddChild(TWindow* child, bool activate);
    // Takes the child out of the list (the caller then owns it). The base always answers false.
    virtual bool RemoveChild(TWindow* child);
    virtual void OnModalPopped() {}
    virtual void SetScrollFraction(float, int) {}
    // The message stays the caller's; true when consumed.
    virtual bool OnMessage(TMessage* message) { return (void)message, false; }
    virtual bool OnTimer() { return false; }
    // Joins (true) or leaves the capture list of the window's modal window.
    virtual void SetCapture(bool capture);
    virtual bool OnMouseDown(const TWindowPoint&) { return false; }
    virtual bool OnMouseButton(const TWindowPoint&, int /*code*/) { return false; }
    virtual bool OnMouseUp(const TWindowPoint&) { return false; }
    virtual bool OnMouseMove(const TWindowPoint&) { return false; }
    virtual bool OnMouseLeave() { return false; }
    virtual bool OnChar(const TString&) { return false; }
    virtual bool OnKeyDown(std::int8_t /*key*/, int /*modifiers*/) { return false; }
    virtual bool OnKeyUp(std::int8_t /*key*/) { return false; }
    virtual bool OnMouseHover(const TWindowPoint&) { return false; }
    virtual void OnGainFocus(TWindow* /*previous*/) {}
    virtual void OnLoseFocus(int) {}
    virtual void OnFlagsChanged() {}

    // ---- Identity ----

    TString GetName() const { return mName; }
    void SetName(const TString& name) { mName = name; }
    // The serial as "%8x": modal windows are closed by name or by this text.
    TString GetIdString() const;
    std::int32_t GetSerial() const { return mSerial; }
    TWindow* GetParent() const { return mParent; }
    TWindow* SetParent(TWindow* parent);
    TVtLinkList<TWindow*>& GetChildren() { return mChildren; }
    // Native memory of the window drawn from the budget of the script that made it, given back with the window.
    TLuaHeld& GetHeld() { return mHeld; }

    // ---- Flags ----

    std::uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(std::uint32_t flag) const { return (mFlags & flag) != 0; }
    // Changes the changeable bits only (an attempt on the others is logged); reports a change, asks for a redraw
    // when visibility changed, renews the cover report, and sends mouse-leave to captured windows that are no
    // longer shown and enabled.
    void SetFlags(std::uint32_t flags);
    void SetVisible(bool visible);
    // This window and its ancestors up to the first modal window are enabled and visible; false without a modal
    // ancestor.
    bool IsShownAndEnabled() const;
    // The nearest modal ancestor (not this window itself).
    TModalWindow* GetModalParent() const;

    // ---- Geometry ----

    TRect GetRect() const { return TRect(mLeft, mTop, mRight, mBottom); }
    std::int32_t GetWidth() const { return mRight - mLeft; }
    std::int32_t GetHeight() const { return mBottom - mTop; }
    TRect GetClientRect() const { return TRect(0, 0, GetWidth(), GetHeight()); }
    TRect GetScreenRect() const;
    // The screen rectangle clipped by the ancestors (modal windows by the screen) and to non-negative corners.
    TRect GetVisibleRect() const;
    void ClientToScreen(TWindowPoint& point) const;
    void ScreenToClient(TWindowPoint& point) const;
    void ClientToParent(TWindowPoint& point) const;
    void ParentToClient(TWindowPoint& point) const;
    // Both clamp to kWindowCoordinateLimit.
    void SetPosition(std::int32_t x, std::int32_t y);
    void SetSize(std::int32_t width, std::int32_t height);
    // Grows (never shrinks) to the largest right and bottom edge of the direct children.
    void FitToChildren();

    // ---- Layout ----

    // Resolves a layout position and size against the parent's extent (width when horizontal); with centre or
    // right the position names the window's centre or far edge.
    void ResolveLayoutValue(std::int32_t& position, std::int32_t& size, bool horizontal, bool centre, bool right) const;
    void LayoutX(TWindowStyle& style, bool final);
    void LayoutY(TWindowStyle& style, bool final);
    void ApplyLayout(TWindowStyle& style, bool final);

    // ---- Tree ----

    // Front to back (topmost first), or back to front when reverse; the visited child may remove itself.
    void ForEachChild(TWindowSpider& spider, bool reverse = false);
    // This window or the first match of a depth-first search front to back; depth -1 searches the whole subtree.
    // An empty name matches no window.
    TWindow* FindChild(const TString& name, int depth = -1);
    // The levels from the root down to this window, both counted (a window without parent is at depth 1).
    int GetDepth() const;
    // The levels of this window's subtree, itself counted.
    int GetSubtreeDepth() const;
    // The first child from `from` toward the back that is active and under the point (client coordinates); this
    // window when none is.
    TWindow* FindChildAt(const TWindowPoint& point, TVtLinkList<TWindow*>::TIterator from);
    // The deepest active window under the point (client coordinates); never null with depth -1.
    TWindow* ChildFromPoint(TWindowPoint point, int depth = -1);
    // Removes every direct child and hands it to the window manager's deferred deletion.
    void DeleteChildren();

    // ---- Events, messages, drawing ----

    // Calls the operation of the event's kind (point in client coordinates) and passes an unconsumed event on to
    // the siblings below and the parent.
    bool DispatchEvent(const TEngineEvent& event, bool focusHandled);
    // Offers the message up the tree: to each window, at the first modal window to its focus window, then to the
    // window script. Takes ownership of the message.
    void SendMessageUp(TMessage* message);
    // Draws the window and its non-modal children, clipped; false when hidden. Drawing may run Lua (animation
    // keyframes) that takes windows out of the tree: a child removed during the pass is not drawn.
    bool DrawTree();

    // ---- Timer ----

    // The window timer ticks OnTimer on the modal window's clock, only while that modal window is on top.
    void StartTimer(int periodMs, int kind);
    void StopTimer();
    // Created on first use; null (logged) for a window without a modal window.
    TWindowAnim* GetAnim();

    // The flag that makes the character event after a hot-key press reach no window.
    static void SetSwallowNextCharacter(bool swallow);

protected:
    // Called by TWindowAnim's destructor.
    friend class TWindowAnim;
    void ForgetAnim() { mAnim = nullptr; }
    // Renews the modal window's record of whether this window covers it (opaque, shown, over all of it).
    void ReportCoverToModal();
    // Applies changeable bits without the logging of SetFlags (used by the constructors of subclasses).
    void SetFixedFlags(std::uint32_t set) { mFlags |= set; }

private:
    bool IsActiveChildOf(const TWindow* ancestor) const;
    void LayoutAxis(TWindowStyle& style, bool final, bool horizontal);
    void ResolveLayout(std::int64_t& p, std::int64_t& s, bool horizontal, bool centre, bool right) const;

    TWindow* mParent = nullptr;
    TVtLinkList<TWindow*> mChildren;
    std::int32_t mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
    TString mName;
    std::uint32_t mFlags;
    std::int32_t mSerial;
    TWindowAnim* mAnim = nullptr;
    TLuaHeld mHeld;
};

// The window timer: a task in the modal window's task list that ticks the window's OnTimer. The window and the
// task may die in either order.
class TWindowAnim : public TAnimTask {
public:
    explicit TWindowAnim(TWindow* window) : mWindow(window) {}
    ~TWindowAnim() override;
    bool Step() override;
    void ForgetWindow() { mWindow = nullptr; }

private:
    TWindow* mWindow;
};

// Raises width and height to the largest right and bottom edges visited.
class GetLargest : public TWindowSpider {
public:
    GetLargest(std::int32_t width, std::int32_t height) : width(width), height(height) {}
    bool Visit(TWindow* window) override;
    std::int32_t width, height;
};

}  // namespace TS50
