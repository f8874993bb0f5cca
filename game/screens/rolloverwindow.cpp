/*
 * Shows another window of the same dialog while the pointer is over this one. The first mouse move
 * takes the capture and shows the target; a move outside, a leave event or destruction releases
 * the capture and hides it. The flag mHovering pairs the two, so each start is undone once.
 */
#include "game/screens/rolloverwindow.h"

#include "core/window/modalwindow.h"
#include "core/window/text.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"

namespace Brassmoor {

using TS50::CheckedCast;
using TS50::InvalidateWindows;
using TS50::TModalWindow;
using TS50::TText;
using TS50::TWindow;
using TS50::TWindowPoint;
using TS50::TWindowStyle;

TWindow* TRolloverWindow::Create() { return new TRolloverWindow(); }

TRolloverWindow::~TRolloverWindow() {
    // Destroyed while hovered, the window must still give the capture back and hide its target.
    if (mHovering) StopHovering();
}

void TRolloverWindow::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    mActivate = style.GetString("activate", "");
    mText = style.GetString("text", "");
}

bool TRolloverWindow::OnMouseMove(const TWindowPoint& point) {
    if (!mHovering) {
        mHovering = true;
        // The capture keeps the moves coming after the pointer has left, so the first one outside hides the target.
        SetCapture(true);
        Show(true);
    } else if (point.x < 0 || point.y < 0 || point.x >= GetWidth() || point.y >= GetHeight()) {
        // Points count from the window's own corner: at a width of 100, x = 99 is inside and x =
        // 100 is outside.
        StopHovering();
    }
    return false;
}

bool TRolloverWindow::OnMouseLeave() {
    if (mHovering) StopHovering();
    return false;
}

void TRolloverWindow::StopHovering() {
    // Cleared first, so that a leave event arriving while the capture is released finds nothing
    // left to stop.
    mHovering = false;
    SetCapture(false);
    Show(false);
}

void TRolloverWindow::Show(bool on) {
    TModalWindow* dialog = GetModalParent();
    // The target is looked up by name each time, so no pointer to it can go stale between showing
    // and hiding.
    TWindow* target = dialog && !mActivate.IsEmpty() ? dialog->FindChild(mActivate, -1) : nullptr;
    if (target && target != this) {
        target->SetVisible(on);
        if (on && !mText.IsEmpty()) {
            if (TText* text = CheckedCast<TText>(target)) text->SetText(TText::TranslateLabel(mText));
        }
    }
    InvalidateWindows();
}

}  // namespace Brassmoor
