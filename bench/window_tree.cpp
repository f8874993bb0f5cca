// The window system's per-frame cost on a tree of 500 windows (20 dialogs of 25 filled children each), drawn
// on the recording device: the update pass, the draw pass, and the routing of one mouse move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "core/render/renderer.h"
#include "core/window/windowmanager.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "platform/render/dxrendererimpl.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/startrenderer.h"

namespace {

using namespace TS50;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kDialogs = 20, kChildrenPerDialog = 25;

long gWindowsDrawn = 0;

class FilledWindow : public TWindow {
public:
    void Draw() override {
        ++gWindowsDrawn;
        TRenderer::Instance()->FillRect(GetClientRect(), TColor(0.2f, 0.3f, 0.4f, 1), nullptr);
    }
    bool OnMouseMove(const TWindowPoint&) override { return true; }
};

class WindowTreeScene {
public:
    WindowTreeScene() {
        d3d_ = host::Direct3DCreate9();
        host::D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = kWidth;
        params.BackBufferHeight = kHeight;
        device_ = host::RecordingDevice::Create(d3d_->GetAdapter(), params);
        host_ = std::make_unique<testing::DeviceRenderHost>(d3d_, device_);
        host_->Install();
        InstallDxRenderer();
        // As the display mode does: the whole screen is the clip.
        testing::StartRenderer(kWidth, kHeight)->PushClipRect(TRect(0, 0, kWidth, kHeight));
        manager_ = std::make_unique<TWindowManager>();
        manager_->SetScreen(kWidth, kHeight);
        // Staggered dialogs, none covering the screen, so every one of them is drawn.
        for (int d = 0; d < kDialogs; ++d) {
            auto* dialog = new TModalWindow();
            dialog->SetPosition(d == 0 ? 0 : 4, d == 0 ? 0 : 4);  // each dialog lies in the one below
            dialog->SetSize(600, 500);
            manager_->PushModal(dialog);
            for (int c = 0; c < kChildrenPerDialog; ++c) {
                auto* child = new FilledWindow();
                child->SetPosition((c % 5) * 110, (c / 5) * 90);
                child->SetSize(100, 80);
                dialog->AddChild(child, false);
            }
        }
    }
    ~WindowTreeScene() {
        manager_.reset();
        TRenderer::DestroyInstance();
        host_.reset();
        device_->Release();
        d3d_->Release();
    }
    TWindowManager& Manager() { return *manager_; }

private:
    host::Direct3D9* d3d_ = nullptr;
    host::RecordingDevice* device_ = nullptr;
    std::unique_ptr<testing::DeviceRenderHost> host_;
    std::unique_ptr<TWindowManager> manager_;
};

void BM_WindowTreeUpdateAndDraw(benchmark::State& state) {
    WindowTreeScene scene;
    gWindowsDrawn = 0;
    for (auto _ : state) {
        scene.Manager().Update(0.016f);
        benchmark::DoNotOptimize(scene.Manager().Draw());
    }
    state.counters["windows_drawn_per_frame"] =
        static_cast<double>(gWindowsDrawn) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_WindowTreeUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_WindowTreeRouteMouseMove(benchmark::State& state) {
    WindowTreeScene scene;
    TEngineEvent move;
    move.kind = kEventMouseMove;
    int step = 0;
    for (auto _ : state) {
        move.x = 100 + (step & 255);
        move.y = 100 + ((step >> 2) & 127);
        ++step;
        scene.Manager().HandleEvent(move);
    }
}
BENCHMARK(BM_WindowTreeRouteMouseMove)->Unit(benchmark::kNanosecond);

}  // namespace
