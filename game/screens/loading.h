#pragma once

#include "core/window/window.h"

namespace Brassmoor {

// The progress bar of a loading screen (window type "Loading"): a light grey bar (style "loadingbar" {x, y, w, h},
// layout values allowed) that grows with the window script's loaders, and closes its dialog through the main
// loop's command queue, once, when everything they were asked for has loaded. A loading screen opened when all is
// loaded already hides its dialog at once.
//
// The progress is read on the window's 10 ms tick without waiting for the loader, never while drawing: the draw
// pass holds the renderer, which the loader needs for its textures, and the frames must keep their pace. A bar is
// never full, nor the dialog closed, before the last asset has loaded: play must not wait for a decode. Under a
// walk a tick waits for the loads, so that the walk's frames are the same however fast the loader is. Main thread
// only.
class TLoading : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TLoading, TS50::TWindow, TLoading::Create)

public:
    static constexpr int kTickMs = 10;
    static constexpr const char* kCloseCommand = "gCommandQueue[ #gCommandQueue+1 ]=function() CloseWindow() ; end;";
    // Under a walk a tick waits for the loads, up to this many of the loader's pauses.
    static constexpr int kWalkWaits = 4000;

    static TS50::TWindow* Create();

    bool OnActivate() override;
    void Init(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;

    // The bar's right edge at a progress.
    int BarRight(float progress) const;
    float GetProgress() const { return mProgress; }
    bool IsClosing() const { return mClosing; }
    TS50::TRect GetBar() const { return TS50::TRect(mBarLeft, mBarTop, mBarRight, mBarBottom); }

private:
    void ReadProgress();
    void RequestClose();

    int mBarLeft = 0, mBarTop = 0, mBarRight = 0, mBarBottom = 0;
    float mProgress = 0.0f;
    bool mClosing = false;
};

}  // namespace Brassmoor
