#include "game/screens/loading.h"

#include <algorithm>
#include <memory>

#include "core/base/color.h"
#include "core/render/renderer.h"
#include "core/walk/walkrunner.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"

namespace Brassmoor {

namespace {

// A layout value of the bar against the window's own extent: sizes from kMax on reach the far edge (plus the
// offset from kMax), from kCenter on half the extent (plus the offset); positions from kMax on lie that far from
// the far edge, from kCenter on centre the bar. Smaller values are pixels.
void Resolve(int& position, int& size, int extent) {
    if (size >= TS50::kLayoutFarEdgeMin)
        size = extent - std::max(position, 0) + (size - TS50::kMax);
    else if (size >= TS50::kLayoutCentredMin)
        size = extent / 2 + (size - TS50::kCenter);
    if (position >= TS50::kLayoutFarEdgeMin)
        position = extent + (position - TS50::kMax) - size;
    else if (position >= TS50::kLayoutCentredMin)
        position = (extent - size) / 2 + (position - TS50::kCenter);
}

}  // namespace

TS50::TWindow* TLoading::Create() { return new TLoading(); }

// Read on the tick, never in the draw pass, and without waiting: the loader needs the renderer for its textures,
// and the frames must keep their pace. Under a walk the game's frames must not depend on how fast the loader runs,
// so there the read waits for the loads to finish, leaving the loader its moments.
void TLoading::ReadProgress() {
    TS50::TWindowManager* manager = TS50::GetWindowManager();
    mProgress = manager ? manager->GetLoadProgress(false) : 1.0f;
    for (int wait = 0; wait < kWalkWaits && mProgress < 1.0f && TS50::TWalkRunner::Current(); ++wait)
        mProgress = manager->GetLoadProgress(true);
    if (mProgress >= 1.0f) RequestClose();
}

bool TLoading::OnActivate() {
    ReadProgress();
    if (mProgress < 1.0f) return true;
    if (TS50::TWindow* parent = GetParent()) parent->SetFlags(parent->GetFlags() & ~TS50::kWindowVisible);
    return false;
}

void TLoading::Init(TS50::TWindowStyle& style) {
    StartTimer(kTickMs, 1);
    int x = 0, y = 0, w = 0, h = 0;
    if (std::unique_ptr<TS50::TLuaTable> bar{style.GetTable("loadingbar")}) {
        x = static_cast<int>(bar->GetNumber("x"));
        y = static_cast<int>(bar->GetNumber("y"));
        w = static_cast<int>(bar->GetNumber("w"));
        h = static_cast<int>(bar->GetNumber("h"));
    }
    TWindow::Init(style);
    Resolve(x, w, GetWidth());
    Resolve(y, h, GetHeight());
    mBarLeft = x;
    mBarTop = y;
    mBarRight = x + w;
    mBarBottom = y + h;
}

bool TLoading::OnTimer() {
    ReadProgress();
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) manager->Invalidate();
    return true;
}

int TLoading::BarRight(float progress) const {
    return static_cast<int>(static_cast<float>(mBarRight - mBarLeft - 1) * progress + static_cast<float>(mBarLeft + 1));
}

void TLoading::Draw() {
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (!renderer) return;
    renderer->FillRect(TS50::TRect(mBarLeft, mBarTop, BarRight(mProgress), mBarBottom),
                       TS50::TColor(0.9f, 0.9f, 0.9f, 1.0f), nullptr);
}

void TLoading::RequestClose() {
    if (mClosing) return;
    TS50::TWindowManager* manager = TS50::GetWindowManager();
    if (manager && manager->GetScript()) manager->GetScript()->DoLuaString(kCloseCommand);
    mClosing = true;
}

}  // namespace Brassmoor
