// The chess-piece sample's frames on the GL device of an offscreen window, over the staged sample data the game
// runs on: 300 frames of the two turning pieces (the toon-shaded, inked pawn and the tower), paced at 60 a second and
// each drawn and rasterised to the end, the angle advanced by 16 ms a frame as the window's timer does. The median and the 99th
// percentile frame are reported as counters against the goal of 60 frames a second (16.7 ms) on two cores in software;
// run it pinned (taskset -c 0,1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/file/filenames.h"
#include "core/model/daefile.h"
#include "core/model/modelinstance.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/screens/chesspiece.h"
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
        video_ = host::testing::OpenOffscreenVideo("chess bench", kWidth, kHeight);
        if (!video_) return;
        host_.d3d = video_->Direct3D();
        device_ = static_cast<host::DeviceBase*>(video_->Device());
        host_.device = device_;
        host_.Install();
        finish_ = host::testing::GlFinish(*video_);
        TS50::TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        renderer_ = TS50::testing::StartRenderer(kWidth, kHeight);
        renderer_->SetViewport(TS50::TRect(0, 0, kWidth, kHeight));
        renderer_->SetOption("width", "1024");
        renderer_->SetOption("height", "768");
        assets_ = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterTextureFactories(*assets_);
        TS50::TDaeFile::RegisterFactories(*assets_);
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

    // One frame of the windows, drawn to the end; false when the renderer did not begin it.
    bool Frame(const std::function<void()>& extra = {}) {
        if (!renderer_->BeginDraw()) return false;
        device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        manager_->DrawModals();
        if (extra) {
            renderer_->Begin2d();
            extra();
            renderer_->End2d();
        }
        renderer_->GetData()->GetDrawCache()->Flush();
        renderer_->EndDraw(1);
        finish_();
        return true;
    }

    std::unique_ptr<host::video::VideoHost> video_;
    TS50::testing::DeviceRenderHost host_;
    host::DeviceBase* device_ = nullptr;
    TS50::TRenderer* renderer_ = nullptr;
    std::unique_ptr<TS50::TAssetManager> assets_;
    std::unique_ptr<TS50::TWindowManager> manager_;
    std::unique_ptr<TS50::TWindowScript> script_;
    TS50::TModalWindow* dialog_ = nullptr;
    void (*finish_)() = nullptr;  // waits until the device has rasterised what it was sent
};

constexpr int kFrames = 300;

void BM_ChessPieceFrames(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) {
        Screen screen;
        if (!screen.Ok()) {
            state.SkipWithError("no offscreen GL device");
            return;
        }
        screen.manager_->RunScriptWithWindow(screen.dialog_,
                                             "ChessPiece{ name = 'chess', x = 272, y = 184, w = 480, h = 400 }()");
        auto* chess = TS50::CheckedCast<Brassmoor::TChessPiece>(screen.dialog_->FindChild("chess", -1));
        if (!chess || chess->GetModel1()->GetMeshDataList().Size() == 0) {
            state.SkipWithError("the chess-piece sample has no models (is the sample staged?)");
            return;
        }
        // The first frame uploads the textures and the meshes; the goal is for the frames after it. Frames are
        // paced at 60 a second, as the display's retrace paces them (the renderer refuses a frame begun too soon):
        // the time a frame takes is its work.
        screen.Frame();
        const Clock::time_point start = Clock::now();
        Clock::time_point due = start;
        for (int i = 0; i < kFrames; ++i) {
            due += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(due);
            const Clock::time_point frame = Clock::now();
            chess->SetAngle(chess->GetAngle() + 0.016f * Brassmoor::TChessPiece::kTurnSpeed);
            if (!screen.Frame()) {
                state.SkipWithError("the renderer refused a frame");
                return;
            }
            frames.push_back(Ms(frame, Clock::now()));
        }
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        state.counters["goal_ms"] = 1000.0 / 60.0;
    }
}
BENCHMARK(BM_ChessPieceFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
