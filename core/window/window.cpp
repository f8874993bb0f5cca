/*
 * Provides the window base class: flags, geometry, layout from a style, the child tree, event
 * dispatch, drawing and timers. A window stores its rectangle in its parent's coordinates and owns
 * its children, the front of the list being the topmost: AddChild inserts there, hit tests start
 * there and DrawTree ends there. Init makes a first layout and PostChildrenInit a final one, when
 * the children can be measured. An event that a window does not consume goes to the windows behind
 * it, then to its parent, and stops at a modal window. That modal window also keeps the covering
 * windows, the captures and the timers of its subtree, so changes here are reported to it.
 */
#include "core/window/window.h"

#include <algorithm>
#include <vector>

#include "core/base/debuglog.h"
#include "core/render/renderer.h"
#include "core/window/message.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

std::int32_t gSerialCounter = 0;
// One flag for the whole program: once set, it discards the next character event that any window
// dispatches and is cleared by it.
bool gSwallowNextCharacter = false;

// The kinds whose position DispatchEvent converts when it hands an event to another window.
bool IsMouseKind(int kind) {
    return kind == kEventLeftButtonDown || kind == kEventOtherButton || kind == kEventLeftButtonUp ||
           kind == kEventMouseMove || kind == kEventMouseHover;
}

// Calls OnMouseLeave on each captured window of the subtree, then walks its children.
class TLeaveSpider : public TWindowSpider {
public:
    explicit TLeaveSpider(TModalWindow* modal) : mModal(modal) {}
    bool Visit(TWindow* window) override {
        if (mModal->IsCaptured(window)) window->OnMouseLeave();
        window->ForEachChild(*this);
        return true;
    }

private:
    TModalWindow* mModal;
};

// Removes each visited child and hands it to the deferred deletion.
class ChildrenDelete : public TWindowSpider {
public:
    explicit ChildrenDelete(TWindow* parent) : mParent(parent) {}
    bool Visit(TWindow* window) override {
        mParent->RemoveChild(window);
        if (TWindowManager* manager = GetWindowManager()) {
            manager->SafeDestroyWindow(window);
        } else {
            delete window;
        }
        return true;
    }

private:
    TWindow* mParent;
};

TWindowManager* Manager() { return GetWindowManager(); }

}  // namespace

TWindow* TWindow::Create() { return new TWindow(); }

TWindow::TWindow() : mFlags(0), mSerial(gSerialCounter++) {
    // The top byte holds the low eight bits of the serial, so it repeats after 256 windows: serial
    // 258 gives 2.
    mFlags = kWindowEnabled | kWindowVisible | (static_cast<std::uint32_t>(mSerial) << 24);
    RegisterMessageWindow(this);
}

TWindow::~TWindow() {
    // The timer object belongs to the dialog's tasks and may outlive the window, so it must lose
    // its pointer first.
    if (mAnim) mAnim->ForgetWindow();
    InvalidateWindows();
    // Needs mParent, through which GetModalParent climbs. Without this report the dialog would go
    // on counting a destroyed window as covering it.
    if (TModalWindow* modal = GetModalParent()) modal->ReportCover(this, false);
    for (auto it = mChildren.Begin(); it != mChildren.End(); ++it) {
        TWindow* child = *it;
        *it = nullptr;
        // The slot is emptied and the link cut before the delete, so the child's destructor cannot
        // climb into this half-destroyed parent and a walk over the list meets null instead of a
        // dead window.
        if (child) child->mParent = nullptr;
        delete child;
    }
    if (TWindowManager* manager = Manager()) manager->ForgetWindow(this);
    UnregisterMessageWindow(this);
}

TString TWindow::GetIdString() const { return TString::Format("%8x", static_cast<std::uint32_t>(mSerial)); }

// Changes the pointer alone; the child lists of both parents are left to the caller.
TWindow* TWindow::SetParent(TWindow* parent) {
    TWindow* previous = mParent;
    mParent = parent;
    return previous;
}

// ---- Flags ----------------------------------------------------------------------------------------------------

void TWindow::SetFlags(std::uint32_t flags) {
    const std::uint32_t old = mFlags;
    // Taken before the flags change, to be compared below: the change from shown to not shown is
    // what triggers the leave calls.
    const bool wasShown = IsShownAndEnabled();
    const std::uint32_t fixed = (old ^ flags) & ~kWindowChangeableFlags;
    if (fixed) {
        DebugOut(TString::Format(
            "Warning: SetFlags[%p:%s] will ignore your attempt to change these unchangeable flags: %08x", this, mName,
            fixed));
    }
    // Unchangeable bits keep their old value, so an attempt on them has no effect beyond the
    // warning, and the changeable bits in the same call still apply.
    mFlags = (old & ~kWindowChangeableFlags) | (flags & kWindowChangeableFlags);
    if (mFlags != old) OnFlagsChanged();
    if ((mFlags ^ old) & kWindowVisible) InvalidateWindows();
    TModalWindow* modal = GetModalParent();
    if (!modal) return;
    ReportCoverToModal();
    // Captured windows get no further mouse movement to tell them the pointer has gone, so they
    // are told here, the subtree first and then this window.
    if (wasShown && !IsShownAndEnabled()) {
        TLeaveSpider leave(modal);
        ForEachChild(leave);
        if (modal->IsCaptured(this)) OnMouseLeave();
    }
}

void TWindow::SetVisible(bool visible) { SetFlags(visible ? (mFlags | kWindowVisible) : (mFlags & ~kWindowVisible)); }

// The climb ends at the nearest modal window, which may be this one, so the state of windows
// beyond it does not count. A window with no modal window above it is reported as not shown,
// whatever its flags.
bool TWindow::IsShownAndEnabled() const {
    constexpr std::uint32_t kBoth = kWindowEnabled | kWindowVisible;
    for (const TWindow* w = this; w; w = w->mParent) {
        if ((w->mFlags & kBoth) != kBoth) return false;
        if (w->HasFlag(kWindowModal)) return true;
    }
    return false;
}

// Starts at the parent, so a modal window gets the one around it and not itself.
TModalWindow* TWindow::GetModalParent() const {
    for (TWindow* w = mParent; w; w = w->mParent) {
        if (w->HasFlag(kWindowModal)) return CheckedCast<TModalWindow>(w);
    }
    return nullptr;
}

void TWindow::ReportCoverToModal() {
    TModalWindow* modal = GetModalParent();
    if (!modal) return;
    // False is reported as well, so that the dialog drops a cover that no longer holds. The test
    // uses the part left after clipping, which must span the whole dialog.
    bool covers = false;
    // A hidden window is not drawn, so it hides nothing.
    if (HasFlag(kWindowOpaque) && HasFlag(kWindowVisible)) {
        const TRect visible = GetVisibleRect();
        const TRect m = modal->GetScreenRect();
        covers = visible.Covers(m);
    }
    modal->ReportCover(this, covers);
}

// ---- Geometry -------------------------------------------------------------------------------------------------

TRect TWindow::GetScreenRect() const {
    if (!mParent) return GetRect();
    const TRect p = mParent->GetScreenRect();
    return TRect(p.left + mLeft, p.top + mTop, p.left + mLeft + GetWidth(), p.top + mTop + GetHeight());
}

TRect TWindow::GetVisibleRect() const {
    TRect r = GetScreenRect();
    // The screen is the outer limit and ends the recursion.
    if (IsKindOf(TScreen::ClassId())) return r;
    const TWindow* clip = nullptr;
    // A modal window is clipped by the screen instead of its parent, so a dialog may reach beyond
    // the window it stands in. Other windows are clipped by each ancestor in turn: one that spans
    // 50 to 300 in a parent visible from 0 to 200 keeps 50 to 200.
    if (!IsKindOf(TModalWindow::ClassId()) && mParent) {
        clip = mParent;
    } else if (TWindowManager* manager = Manager()) {
        clip = manager->GetScreen();
    }
    if (clip && clip != this) r.Intersect(r, clip->GetVisibleRect());
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    return r;
}

void TWindow::ClientToScreen(TWindowPoint& point) const {
    const TRect r = GetScreenRect();
    point.x += r.left;
    point.y += r.top;
}

void TWindow::ScreenToClient(TWindowPoint& point) const {
    const TRect r = GetScreenRect();
    point.x -= r.left;
    point.y -= r.top;
}

void TWindow::ClientToParent(TWindowPoint& point) const {
    point.x += mLeft;
    point.y += mTop;
}

void TWindow::ParentToClient(TWindowPoint& point) const {
    point.x -= mLeft;
    point.y -= mTop;
}

namespace {

// The clamp runs in 64 bits before the narrowing, so a huge value ends at the limit instead of
// wrapping round.
std::int32_t ClampCoordinate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kWindowCoordinateLimit, kWindowCoordinateLimit));
}

}  // namespace

void TWindow::SetPosition(std::int32_t x, std::int32_t y) {
    x = ClampCoordinate(x);
    y = ClampCoordinate(y);
    // Read before the edges move, because the size is kept as the distance between them.
    const std::int32_t w = GetWidth(), h = GetHeight();
    mLeft = x;
    mTop = y;
    mRight = x + w;
    mBottom = y + h;
    InvalidateWindows();
}

void TWindow::SetSize(std::int32_t width, std::int32_t height) {
    width = ClampCoordinate(width);
    height = ClampCoordinate(height);
    mRight = mLeft + width;
    mBottom = mTop + height;
    InvalidateWindows();
    ReportCoverToModal();
}

bool GetLargest::Visit(TWindow* window) {
    const TRect r = window->GetRect();
    width = std::max(width, r.right);
    height = std::max(height, r.bottom);
    return true;
}

void TWindow::FitToChildren() {
    // The search starts from the present size, so fitting can enlarge the window but not shrink
    // it. It measures right and bottom edges: a child at x 30 with a width of 100 needs 130.
    GetLargest largest(GetWidth(), GetHeight());
    ForEachChild(largest);
    SetSize(largest.width, largest.height);
}

// ---- Layout ---------------------------------------------------------------------------------------------------

namespace {

// A layout value carries its meaning in its range. Below kLayoutCentredMin it is a plain number,
// from kLayoutFarEdgeMin on it is an offset from kMax, the parent's far edge, and in between it is
// an offset from kCenter.
bool IsAbsolute(std::int64_t v) { return v < kLayoutCentredMin; }
bool IsFarEdge(std::int64_t v) { return v >= kLayoutFarEdgeMin; }

// In a parent of 200 with a size of 50, kCenter + 10 gives 75 + 10 = 85 and kMax - 60 gives 140.
std::int64_t PositionOf(std::int64_t p, std::int64_t parent, std::int64_t s) {
    if (IsFarEdge(p)) return p + parent - kMax;
    if (!IsAbsolute(p)) return (parent - s) / 2 + (p - kCenter);
    return p;
}

// A far-edge size with a centred or far-edge position: the window keeps its distance to the parent's edges.
void Stretch(std::int64_t& p, std::int64_t& s, std::int64_t parent) {
    // In a parent of 200, position kMax - 60 becomes 140 and size kMax - 10 becomes 50, so the
    // window ends at 190, 10 short of the edge.
    if (IsFarEdge(p)) {
        p = p + parent - kMax;
        s = (s - kMax) + parent - p;
        return;
    }
    // The window is centred on the parent's middle moved by o, and the side it moves towards keeps
    // a margin of half of -m. In a parent of 200 with o = 10 and m = -20 it runs from 30 to 190,
    // around 110; with o = -10 it runs from 10 to 170, around 90.
    const std::int64_t o = p - kCenter;
    const std::int64_t m = s - kMax;
    if (o >= 0) {
        p = 2 * o - m / 2;
        s = m - 2 * o + parent;
    } else {
        p = -(m / 2);
        s = m + 2 * o + parent;
    }
}

}  // namespace

void TWindow::ResolveLayoutValue(std::int32_t& position, std::int32_t& size, bool horizontal, bool centre,
                                 bool right) const {
    // Scripts may give any value: the arithmetic runs in 64 bits and the results are clamped.
    std::int64_t p = position, s = size;
    ResolveLayout(p, s, horizontal, centre, right);
    position = ClampCoordinate(p);
    size = ClampCoordinate(s);
}

void TWindow::ResolveLayout(std::int64_t& p, std::int64_t& s, bool horizontal, bool centre, bool right) const {
    // A centred position already allows for the size in PositionOf, so the alignment applies to
    // the other two forms. At 100 with a size of 40, centring gives 80 and right alignment 60.
    // With a size of 0 the shift is unknown and both values return as they came.
    if (IsAbsolute(p) || IsFarEdge(p)) {
        if (centre) {
            if (s == 0) return;
            p -= s / 2;
        } else if (right) {
            if (s == 0) return;
            p -= s;
        }
    }
    // Without a parent there is nothing to measure against, so values relative to it stay
    // unresolved.
    if (!mParent) return;
    const std::int64_t parent = horizontal ? mParent->GetWidth() : mParent->GetHeight();
    if (IsFarEdge(s)) {
        if (!IsAbsolute(p)) {
            Stretch(p, s, parent);
            return;
        }
        // The far edge stays at its distance from the parent's: in a parent of 200, position 30
        // and size kMax - 10 give 160, so the window ends at 190.
        s = parent + (s - kMax) - p;
        return;
    }
    if (s < 0) {
        s = -s;
        if (IsFarEdge(s)) {
            if (!IsAbsolute(p)) {
                Stretch(p, s, parent);
                return;
            }
            // A right-edge position with a far-edge size has no meaning; the engine has always read it so.
            const std::int64_t position = p;
            s = position;
            p = kMax - position;
            return;
        }
        // A negative size extends the window back from its position: 100 with -40 becomes position
        // 60 and size 40.
        p = PositionOf(p, parent, s) - s;
        return;
    }
    p = PositionOf(p, parent, s);
}

void TWindow::LayoutAxis(TWindowStyle& style, bool final, bool horizontal) {
    std::int32_t p = style.GetInt(horizontal ? "x" : "y", 0);
    std::int32_t s = style.GetInt(horizontal ? "w" : "h", horizontal ? GetWidth() : GetHeight());
    int align = style.GetInt("align", -1);
    if (align == -1) align = 0;
    const bool centre = (align & (horizontal ? kAlignCentreX : kAlignCentreY)) != 0;
    const bool right = (align & (horizontal ? kAlignRight : kAlignBottom)) != 0;
    const bool dependsOnParent = s < 0 || IsFarEdge(s) || !IsAbsolute(p) || centre || right;
    // A parent with no size yet would give wrong results that the tests below then keep, so the
    // axis waits for a later pass.
    if (mParent && dependsOnParent && (horizontal ? mParent->GetWidth() : mParent->GetHeight()) == 0) return;
    // On the first pass a size of 0 may still be filled in by the children, so a position that
    // depends on the size is left for PostChildrenInit.
    if (!final) {
        if ((centre || right) && s == 0) return;
        if (!IsAbsolute(p) && s == 0) return;
    }
    ResolveLayoutValue(p, s, horizontal, centre, right);
    if (horizontal) {
        // A value that is not 0 is taken as settled, whether by the first pass, by fitting or by
        // code, and the style does not override it. This lets both passes run over the same style
        // without applying an alignment twice.
        if (mLeft == 0) SetPosition(p, mTop);
        SetSize(GetWidth() == 0 ? s : GetWidth(), GetHeight());
    } else {
        if (mTop == 0) SetPosition(mLeft, p);
        SetSize(GetWidth(), GetHeight() == 0 ? s : GetHeight());
    }
}

void TWindow::LayoutX(TWindowStyle& style, bool final) { LayoutAxis(style, final, true); }
void TWindow::LayoutY(TWindowStyle& style, bool final) { LayoutAxis(style, final, false); }

void TWindow::ApplyLayout(TWindowStyle& style, bool final) {
    LayoutX(style, final);
    LayoutY(style, final);
}

void TWindow::Init(TWindowStyle& style) {
    // ChildFromPoint logs an error for a window that still has this flag, so an override of Init
    // has to call the base.
    SetFlags(mFlags & ~kWindowInitPending);
    SetName(style.GetString("name", ""));
    ApplyLayout(style, false);
}

void TWindow::PostChildrenInit(TWindowStyle& style) {
    if (!HasFlag(kWindowPostInitPending)) {
        DebugOut(TString::Format("TWindow[%p:%s:%s]::PostChildrenInit()", this, GetClassName(), mName));
    }
    SetFlags(mFlags & ~kWindowPostInitPending);
    // Fitting comes before the final layout, which then aligns the window by its fitted size.
    if (style.GetBool("fit", false)) FitToChildren();
    ApplyLayout(style, true);
}

// ---- Tree -----------------------------------------------------------------------------------------------------

namespace {

void DestroyUnplaced(TWindow* window) {
    if (TWindowManager* manager = Manager()) {
        manager->SafeDestroyWindow(window);
    } else {
        delete window;
    }
}

}  // namespace

// Takes over the child even when it fails: after a false result for a child that is not null, the
// caller must not touch it again. A child of another window has to be removed there first, since
// nothing here edits the old parent's list.
bool TWindow::AddChild(TWindow* child, bool activate) {
    if (!child) return false;
    bool present = false;
    for (auto it = mChildren.Begin(); it != mChildren.End(); ++it) {
        if (*it == child) {
            present = true;
            break;
        }
    }
    if (!present) {
        // Both counts include the window itself. Under a window at depth 3, a child with one level
        // of children of its own makes 3 + 2 = 5. The limit bounds the recursive walks, such as
        // drawing and GetScreenRect.
        if (GetDepth() + child->GetSubtreeDepth() > kMaxWindowDepth) {
            DebugOut(TString::Format("Window %s[%s] refused under %s[%s]: windows nest at most %d deep",
                                     child->GetClassName(), child->mName, GetClassName(), mName, kMaxWindowDepth));
            DestroyUnplaced(child);
            return false;
        }
        mChildren.PushFront(child);
        child->mParent = this;
    }
    // The size stays the same; the call is made for its side effects, a repaint and a cover report
    // to the dialog that the child now belongs to.
    child->SetSize(child->GetWidth(), child->GetHeight());
    // Runs with the parent already set, so the child can look up its dialog, as TTextEdit does to
    // join its tab group.
    if (activate && !child->OnActivate()) {
        child->mParent = nullptr;
        mChildren.PopFront();
        DestroyUnplaced(child);
        return false;
    }
    return true;
}

// Detaches the child without deleting it; the caller has to destroy it or place it elsewhere, as
// ChildrenDelete does.
bool TWindow::RemoveChild(TWindow* child) {
    for (auto it = mChildren.Begin(); it != mChildren.End(); ++it) {
        if (*it != child) continue;
        InvalidateWindows();
        // The whole subtree leaves: a window deep inside must not go on covering or capturing for the dialog.
        if (TModalWindow* modal = child->GetModalParent()) modal->ForgetSubtree(child);
        // Cleared only after the dialog has been told, because GetModalParent climbs through this
        // pointer.
        child->mParent = nullptr;
        mChildren.Erase(it);
        break;
    }
    return false;
}

int TWindow::GetDepth() const {
    int depth = 0;
    for (const TWindow* w = this; w; w = w->mParent) ++depth;
    return depth;
}

int TWindow::GetSubtreeDepth() const {
    int deepest = 0;
    for (auto it = mChildren.Begin(); it != mChildren.End(); ++it) {
        if (*it) deepest = std::max(deepest, (*it)->GetSubtreeDepth());
    }
    return deepest + 1;
}

void TWindow::ForEachChild(TWindowSpider& spider, bool reverse) {
    if (reverse) {
        for (auto it = mChildren.RBegin(); it != mChildren.REnd();) {
            // The iterator moves on before the visit, so a spider may remove the child it is
            // given. A false result from the spider ends this walk, but not one further out.
            TWindow* child = *(it++);
            if (child && !spider.Visit(child)) return;
        }
        return;
    }
    for (auto it = mChildren.Begin(); it != mChildren.End();) {
        TWindow* child = *(it++);
        if (child && !spider.Visit(child)) return;
    }
}

TWindow* TWindow::FindChild(const TString& name, int depth) {
    // Unnamed windows (a slider's thumb, a script's anonymous panels) are nobody's to find.
    if (name.IsEmpty()) return nullptr;
    if (mName == name) return this;
    // A depth of 1 reaches the direct children; -1 counts away from 0 and so searches the whole
    // subtree.
    if (depth == 0) return nullptr;
    for (auto it = mChildren.Begin(); it != mChildren.End(); ++it) {
        if (TWindow* found = (*it)->FindChild(name, depth - 1)) return found;
    }
    return nullptr;
}

bool TWindow::IsActiveChildOf(const TWindow* ancestor) const {
    constexpr std::uint32_t kBoth = kWindowEnabled | kWindowVisible;
    // Like IsShownAndEnabled this stops at the nearest modal window, but a tree without one can
    // still pass.
    for (const TWindow* w = this; w; w = w->mParent) {
        if ((w->mFlags & kBoth) != kBoth) return false;
        if (w->HasFlag(kWindowModal)) break;
    }
    (void)ancestor;
    return true;
}

// The point is in this window's coordinates, as the children's rectangles are. The first hit from
// the front is the topmost; starting further along finds what lies behind. No hit returns this
// window, never null, and callers test for that.
TWindow* TWindow::FindChildAt(const TWindowPoint& point, TVtLinkList<TWindow*>::TIterator from) {
    for (auto it = from; it != mChildren.End(); ++it) {
        TWindow* child = *it;
        if (child && child->GetRect().Contains(point.x, point.y) && child->IsActiveChildOf(this)) return child;
    }
    return this;
}

TWindow* TWindow::ChildFromPoint(TWindowPoint point, int depth) {
    if (HasFlag(kWindowInitPending)) {
        DebugOut(TString::Format(
            "ERROR: %s[%s][%p] being used before TWindow::Init() was called in the base class. Are you forgetting to "
            "call the base class?",
            GetClassName(), mName, this));
        // Cleared so that the error is not logged again at each hit test.
        SetFlags(mFlags & ~kWindowInitPending);
    }
    if (HasFlag(kWindowPostInitPending)) {
        DebugOut(TString::Format(
            "ERROR: %s[%s][%p] being used before TWindow::PostChildrenInit() was called in the base class. Are you "
            "forgetting to call the base class?",
            GetClassName(), mName, this));
        SetFlags(mFlags & ~kWindowPostInitPending);
    }
    if (depth == 0) return GetRect().Contains(point.x, point.y) ? this : nullptr;
    TWindow* child = FindChildAt(point, mChildren.Begin());
    if (child == this) return this;
    // Each level works in its own coordinates, so the point is converted before the search goes
    // deeper.
    child->ParentToClient(point);
    return child->ChildFromPoint(point, depth - 1);
}

void TWindow::DeleteChildren() {
    ChildrenDelete spider(this);
    ForEachChild(spider);
}

// ---- Events, messages, drawing --------------------------------------------------------------------------------

void TWindow::SetSwallowNextCharacter(bool swallow) { gSwallowNextCharacter = swallow; }

bool TWindow::DispatchEvent(const TEngineEvent& event, bool focusHandled) {
    const TWindowPoint point{event.x, event.y};
    bool consumed = false;
    switch (event.kind) {
        case kEventLeftButtonDown:
            consumed = OnMouseDown(point);
            break;
        case kEventOtherButton:
            consumed = OnMouseButton(point, event.code);
            break;
        case kEventLeftButtonUp:
            consumed = OnMouseUp(point);
            break;
        case kEventMouseMove:
            consumed = OnMouseMove(point);
            break;
        case kEventMouseHover:
            consumed = OnMouseHover(point);
            break;
        case kEventKeyDown:
            consumed = OnKeyDown(static_cast<std::int8_t>(event.code), static_cast<int>(event.modifiers));
            break;
        case kEventKeyUp:
            consumed = OnKeyUp(static_cast<std::int8_t>(event.code));
            break;
        case kEventCharacter:
            if (gSwallowNextCharacter) {
                gSwallowNextCharacter = false;
                // The discarded character counts as consumed, so it goes to no other window
                // either.
                return true;
            }
            consumed = OnChar(TString(static_cast<std::uint32_t>(event.code)));
            break;
        default:
            break;
    }
    // This stands before the test of consumed, so a press moves the focus even when OnMouseDown
    // has handled it. The nearest focusable window upwards gets it, and if the focus really moves,
    // the event ends here.
    if (event.kind == kEventLeftButtonDown && !focusHandled) {
        TWindow* focusable = this;
        while (focusable && !(focusable->HasFlag(kWindowFocusable) && focusable->IsShownAndEnabled())) {
            focusable = focusable->mParent;
        }
        TWindowManager* manager = Manager();
        if (focusable && manager && manager->GetFocus() != focusable && manager->SetFocus(focusable)) return true;
    }
    if (consumed) return true;
    // A modal window keeps its events: nothing passes on to the windows behind a dialog.
    if (HasFlag(kWindowModal) || !mParent) return false;

    TEngineEvent copy = event;
    TWindowPoint p{copy.x, copy.y};
    const bool mouse = IsMouseKind(event.kind);
    if (mouse) ClientToParent(p);
    auto next = mParent->mChildren.Begin();
    while (next != mParent->mChildren.End() && *next != this) ++next;
    // The search begins just behind this window in the list, so an event is not offered again to
    // this window or to the siblings in front of it.
    if (next != mParent->mChildren.End()) ++next;
    TWindow* sibling = mParent->FindChildAt(p, next);
    if (sibling == mParent) {
        copy.x = p.x;
        copy.y = p.y;
        return mParent->DispatchEvent(copy, focusHandled);
    }
    // The target may lie several levels inside the sibling, so a mouse position goes through
    // screen coordinates. With the parent at 100, a point at 30 becomes 130, and a target at 120
    // receives 10.
    mParent->ClientToScreen(p);
    TWindowPoint inSibling = p;
    sibling->ScreenToClient(inSibling);
    TWindow* target = sibling->ChildFromPoint(inSibling, -1);
    if (mouse) target->ScreenToClient(p);
    copy.x = p.x;
    copy.y = p.y;
    return target->DispatchEvent(copy, focusHandled);
}

// Takes over the message: it is deleted once handled or when no modal window is found, and
// otherwise goes to the window manager. The caller must not use it afterwards.
void TWindow::SendMessageUp(TMessage* message) {
    for (TWindow* w = this; w; w = w->mParent) {
        if (w->OnMessage(message)) {
            delete message;
            return;
        }
        if (!w->HasFlag(kWindowModal)) continue;
        if (auto* modal = CheckedCast<TModalWindow>(w)) {
            if (TWindow* focus = modal->GetFocusWindow()) {
                // The focus window is offered the message inside a Lua wrapper, not the wrapper,
                // but it is the outer message that is deleted.
                auto* wrapper = CheckedCast<TLuaMessageWrapper>(message);
                TMessage* offered = wrapper ? wrapper->GetInnerMessage() : message;
                if (offered && focus->OnMessage(offered)) {
                    delete message;
                    return;
                }
            }
        }
        if (TWindowManager* manager = Manager()) {
            manager->OnScriptMessage(message, nullptr);
        } else {
            delete message;
        }
        return;
    }
    delete message;
}

bool TWindow::DrawTree() {
    if (!HasFlag(kWindowVisible)) return false;
    TRenderer* renderer = TRenderer::Instance();
    const TRect r = GetScreenRect();
    TRect clip;
    clip.Intersect(r, renderer->GetClipRect());
    if (clip.left >= clip.right || clip.top >= clip.bottom) return true;
    // Kept for the end of the function, so that the viewport is popped exactly when it was pushed.
    const bool viewport = r.right != 0;
    if (viewport) renderer->PushViewport(r);
    renderer->PushClipRect(clip);
    Draw();
    // Drawing a child may run Lua that takes windows out of this list: the walk goes over the children as they
    // were when it began, by id, and skips any that left. One shared stack serves the nested walks.
    static std::vector<TWindowId> walk;
    const std::size_t base = walk.size();
    // Back to front, so that the topmost child is painted last, matching the order of the hit
    // test.
    for (auto it = mChildren.RBegin(); it != mChildren.REnd(); ++it) {
        if (*it) walk.push_back(GetMessageWindowId(*it));
    }
    // A nested DrawTree appends to this same vector and cuts it back before returning. The size is
    // therefore right at each test, and an index stays valid where an iterator could be lost to a
    // reallocation.
    for (std::size_t i = base; i < walk.size(); ++i) {
        TWindow* child = FindMessageWindow(walk[i]);
        if (child && child->mParent == this && !child->HasFlag(kWindowModal)) child->DrawTree();
    }
    walk.resize(base);
    // Runs after the children and before the clip is popped, so it paints over them within the
    // same bounds.
    PostDraw();
    if (viewport) renderer->PopViewport();
    renderer->PopClipRect();
    return true;
}

// ---- Timer ----------------------------------------------------------------------------------------------------

TWindowAnim* TWindow::GetAnim() {
    if (mAnim) return mAnim;
    // A modal window runs its own timer; another window uses the one of the dialog around it.
    TModalWindow* modal = CheckedCast<TModalWindow>(this);
    if (!modal) modal = GetModalParent();
    if (!modal) {
        DebugOut(TString::Format("TWindow[%p:%s]: a timer needs a modal window; none is started", this, mName));
        return nullptr;
    }
    // The dialog holds the task while this window keeps a plain pointer to it. Whichever goes
    // first clears the other's pointer, through ForgetWindow or ForgetAnim.
    mAnim = new TWindowAnim(this);
    modal->AddTask(mAnim);
    mAnim->SetClock(modal->GetClock());
    return mAnim;
}

void TWindow::StartTimer(int periodMs, int kind) {
    if (TWindowAnim* anim = GetAnim()) anim->SetPeriod(periodMs, kind);
}

void TWindow::StopTimer() {
    if (!mAnim) return;
    // The task stays with the dialog but has no window left, so its Step returns false. A later
    // StartTimer makes a new one.
    mAnim->ForgetWindow();
    mAnim = nullptr;
}

TWindowAnim::~TWindowAnim() {
    if (mWindow) mWindow->ForgetAnim();
}

bool TWindowAnim::Step() { return mWindow ? mWindow->OnTimer() : false; }

void TWindow::SetCapture(bool capture) {
    TModalWindow* modal = GetModalParent();
    // Captures are kept by the enclosing dialog, so outside one this call does nothing.
    if (!modal) return;
    if (capture) {
        modal->AddCapture(this);
    } else {
        modal->RemoveCapture(this);
    }
}

}  // namespace TS50
