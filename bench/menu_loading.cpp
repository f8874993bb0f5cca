// The menu and the loading screen on the GL device of an offscreen window, over the staged sample data the game
// runs on: from making the main menu to its first drawn frame, and from opening the loading screen for scene 12
// (its pictures asked for from the loader) through its frames, paced at 60 a second, to the first complete frame of
// the scene. Every frame is drawn to the end; the loading frames' median, 99th percentile and longest frame (their
// work, without the wait for the next retrace) are reported as counters (goal: 60 frames a second, 16.7 ms). Run it
// on two cores (taskset -c 0,1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/app/playermanager.h"
#include "game/scene/levelimages.h"
#include "game/screens/loading.h"
#include "game/screens/mainmenu.h"
#include "game/screens/windowtypes.h"
#include "host/d3d9/devicebase.h"
#include "host/video/glwindow.h"
#include "platform/render/dxtexturedata.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1024, kHeight = 768;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The screen: device, renderer, a fresh asset manager (nothing cached), the window manager with its script and a
// dialog over the screen, on the staged sample data beside the program.
class Screen {
public:
    Screen() {
        std::filesystem::current_path(std::filesystem::path(BRASSMOOR_EXECUTABLE).parent_path());
        TS50::InitFileSystem();
        video_ = host::testing::OpenOffscreenVideo("menu bench", kWidth, kHeight);
        if (!video_) return;
        host_.d3d = video_->Direct3D();
        device_ = static_cast<host::DeviceBase*>(video_->Device());
        host_.device = device_;
        host_.Install();
        TS50::TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        renderer_ = TS50::testing::StartRenderer(kWidth, kHeight);
        renderer_->SetViewport(TS50::TRect(0, 0, kWidth, kHeight));
        assets_ = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterTextureFactories(*assets_);
        manager_ = std::make_unique<TS50::TWindowManager>();
        manager_->SetScreen(kWidth, kHeight);
        script_ = std::make_unique<TS50::TWindowScript>();
        manager_->SetScript(script_.get());
        dialog_ = new TS50::TModalWindow();
        dialog_->SetSize(kWidth, kHeight);
        manager_->PushModal(dialog_);
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
    }
    ~Screen() {
        manager_.reset();
        script_.reset();
        assets_.reset();
        if (renderer_) TS50::TRenderer::DestroyInstance();
        video_.reset();
    }
    bool Ok() const { return renderer_ != nullptr; }

    // One frame of the windows, drawn to the end.
    void Frame(const std::function<void()>& extra = {}) {
        renderer_->BeginDraw();
        device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        manager_->DrawModals();
        if (extra) {
            renderer_->Begin2d();
            extra();
            renderer_->End2d();
        }
        renderer_->GetData()->GetDrawCache()->Flush();
        renderer_->EndDraw(1);
    }

    std::unique_ptr<host::video::VideoHost> video_;
    TS50::testing::DeviceRenderHost host_;
    host::DeviceBase* device_ = nullptr;
    TS50::TRenderer* renderer_ = nullptr;
    std::unique_ptr<TS50::TAssetManager> assets_;
    std::unique_ptr<TS50::TWindowManager> manager_;
    std::unique_ptr<TS50::TWindowScript> script_;
    TS50::TModalWindow* dialog_ = nullptr;
};

void BM_MenuToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Screen screen;
        if (!screen.Ok()) {
            state.SkipWithError("no offscreen GL device");
            return;
        }
        Brassmoor::gFirstMenu = false;
        const Clock::time_point start = Clock::now();
        screen.manager_->RunScriptWithWindow(screen.dialog_,
                                             "MainMenu{ name = 'menu', x = 0, y = 0, w = kMax, h = kMax }()");
        screen.Frame();
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
}
BENCHMARK(BM_MenuToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

void BM_LoadingToFirstSceneFrame(benchmark::State& state) {
    std::vector<double> frames;
    double longest = 0.0;
    for (auto _ : state) {
        Screen screen;
        if (!screen.Ok()) {
            state.SkipWithError("no offscreen GL device");
            return;
        }
        const Clock::time_point start = Clock::now();
        screen.script_->DoLuaString("LoaderReset() Load('scripts/sceneassets.lua', 'levels/12')");
        screen.manager_->RunScriptWithWindow(screen.dialog_,
                                             "Loading{ name = 'bar', x = kCenter, y = 360, w = 400, h = 24,"
                                             " loadingbar = { x = 0, y = 0, w = kMax, h = kMax } }()");
        auto* loading = TS50::CheckedCast<Brassmoor::TLoading>(screen.dialog_->FindChild("bar", -1));
        // Frames paced at 60 a second, as the display's retrace paces them: the time a frame takes is its work.
        Clock::time_point due = Clock::now();
        while (loading && !loading->IsClosing()) {
            const Clock::time_point frame = Clock::now();
            loading->OnTimer();
            screen.Frame();
            const double ms = Ms(frame, Clock::now());
            frames.push_back(ms);
            longest = std::max(longest, ms);
            due += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(due);
        }
        Brassmoor::LevelImages scene("levels/12");
        scene.Update();
        screen.Frame([&] {
            scene.DrawImages();
            scene.DrawAnimations();
        });
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["loading_frames"] =
            benchmark::Counter(static_cast<double>(frames.size()), benchmark::Counter::kAvgIterations);
        state.counters["loading_median_ms"] = frames[frames.size() / 2];
        state.counters["loading_p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        state.counters["loading_max_ms"] = longest;
    }
}
BENCHMARK(BM_LoadingToFirstSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace
