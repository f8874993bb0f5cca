/*
 * Follows the mouse through move and leave events and draws the sprite at the last position
 * reported. OnMouseMove stores the position and ends the hidden state, OnMouseLeave starts it
 * again, and Draw obeys both. The sprite is shared, and the settings made here are written into
 * it.
 */
#include "game/player/customcursor.h"

#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"

namespace Brassmoor {

using TS50::GetWindowManager;
using TS50::TBegin2dGuard;
using TS50::TDrawSpec;
using TS50::TModalWindow;
using TS50::TRenderer;
using TS50::TSprite;
using TS50::TVec2;
using TS50::TVec3;
using TS50::TWindowManager;
using TS50::TWindowPoint;

void TCustomCursor::SetSprite(const TVec2& hotSpot, const std::shared_ptr<TSprite>& sprite) {
    if (sprite) {
        sprite->spec.anchor = hotSpot;
        sprite->spec.flags |= TDrawSpec::kAnchor;
    }
    mSprite = sprite;
}

bool TCustomCursor::OnActivate() {
    TWindowManager* manager = GetWindowManager();
    // Without a window manager or a screen the window keeps the size it had, and activation still
    // succeeds.
    if (const TWindow* screen = manager ? manager->GetScreen() : nullptr) {
        SetSize(screen->GetWidth(), screen->GetHeight());
    }
    return true;
}

void TCustomCursor::Draw() {
    if (mHidden || !mSprite) return;
    // Only the transform's translation is replaced; the other two vectors stay as the sprite's
    // owner set them.
    mSprite->spec.transform.m[2] = TVec3(mPosition.x, mPosition.y, 1.0f);
    TBegin2dGuard block(TRenderer::Instance()->Begin2d());
    mSprite->Draw(TDrawSpec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), -1);
}

bool TCustomCursor::OnMouseMove(const TWindowPoint& point) {
    TWindowManager* manager = GetWindowManager();
    // Repeated on every movement, because another modal window may have come to the top since the
    // last one.
    if (TModalWindow* top = manager ? manager->GetTopModal() : nullptr) top->AddCapture(this);
    mPosition = TVec2(static_cast<float>(point.x), static_cast<float>(point.y));
    mHidden = false;
    return false;
}

bool TCustomCursor::OnMouseLeave() {
    TWindowManager* manager = GetWindowManager();
    if (TModalWindow* top = manager ? manager->GetTopModal() : nullptr) top->RemoveCapture(this);
    mHidden = true;
    // The flag alone changes nothing on the screen; the picture goes when the windows are drawn
    // again.
    if (manager) manager->Invalidate();
    return false;
}

}  // namespace Brassmoor
