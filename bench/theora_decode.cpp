// The sample movie's pattern with grain and a walking band at 640 x 480: decoding a frame and converting it into
// the movie texture (CPU), the same with the texture drawn on the GL device, which uploads it, and a movie window's
// whole frame (its tick, then drawing the window tree). The frame budget at 25 frames a second is 40 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/video/theorastream.h"
#include "core/video/videowindow.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "platform/render/dxtexturedata.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"
#include "tests/support/stubtexture.h"
#include "tools/samplemovie/samplemovie.h"

namespace {

using namespace TS50;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 50;
constexpr double kFrameBudgetMs = 40.0;

// The movie, made once and registered as a memory file.
const char* MovieName() {
    static const std::string movie = [] {
        samplemovie::Options options;
        options.pictureWidth = kWidth;
        options.pictureHeight = kHeight;
        options.frames = kFrames;
        options.moving = true;
        options.grain = true;
        return samplemovie::Make(options);
    }();
    RegisterMemoryFile("bench/sample.ogv", movie.data(), static_cast<std::uint32_t>(movie.size()));
    return "bench/sample.ogv";
}

class CpuTexture final : public testing::StubTexture {
public:
    CpuTexture() : StubTexture(kWidth, kHeight), mPixels(kWidth * kHeight) {}
    bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int) override {
        *pixels = mPixels.data();
        *pitch = kWidth;
        return true;
    }

private:
    std::vector<std::uint32_t> mPixels;
};

// The share of the frame budget one iteration takes.
void CountBudgetShare(benchmark::State& state) {
    state.counters["frame_budget_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetMs * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs frames through the stream, reopening it at the end; fn(texture) follows each decoded frame.
template <typename AfterFrame>
void PlayFrames(benchmark::State& state, TTexture& texture, AfterFrame afterFrame) {
    auto stream = std::make_unique<TTheoraStream>();
    if (!stream->Open(MovieName())) {
        state.SkipWithError("the sample movie does not open");
        return;
    }
    for (auto _ : state) {
        if (stream->DecodeNextFrame() != TTheoraStream::TStep::kPicture) {
            state.PauseTiming();
            stream = std::make_unique<TTheoraStream>();
            stream->Open(MovieName());
            stream->DecodeNextFrame();
            state.ResumeTiming();
        }
        stream->CopyToTexture(texture);
        afterFrame();
    }
    CountBudgetShare(state);
}

void BM_DecodeAndConvert(benchmark::State& state) {
    CpuTexture texture;
    PlayFrames(state, texture, [] {});
}
BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The renderer on an offscreen GL device of the movie's size; null (the benchmark skipped) when none can be made.
class BenchDevice {
public:
    explicit BenchDevice(benchmark::State& state) {
        mVideo = host::testing::OpenOffscreenVideo("theora bench", kWidth, kHeight);
        finish = mVideo ? host::testing::GlFinish(*mVideo) : nullptr;
        if (!mVideo || !finish) {
            state.SkipWithError("no offscreen GL device");
            return;
        }
        mRenderHost = std::make_unique<testing::DeviceRenderHost>(mVideo->Direct3D(), mVideo->Device());
        mRenderHost->Install();
        TDxTextureData::ChooseFormats(mVideo->Direct3D(), 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        renderer = testing::StartRenderer(kWidth, kHeight);
        renderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    }
    ~BenchDevice() {
        if (renderer) TRenderer::DestroyInstance();
    }

    TRenderer* renderer = nullptr;
    void (*finish)() = nullptr;

private:
    std::unique_ptr<host::video::VideoHost> mVideo;
    std::unique_ptr<testing::DeviceRenderHost> mRenderHost;
};

void BM_DecodeConvertAndUpload(benchmark::State& state) {
    BenchDevice device(state);
    if (!device.renderer) return;
    TRenderer* renderer = device.renderer;
    std::shared_ptr<TTexture> texture = TTexture::Create(kWidth, kHeight, false, 2);
    PlayFrames(state, *texture, [&] {
        renderer->BeginDraw();
        renderer->Begin2d();
        texture->Draw(TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, TDrawSpec::kAnchor));
        renderer->End2d();
        renderer->EndDraw(1);
        device.finish();
    });
}
BENCHMARK(BM_DecodeConvertAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

// A movie window filling a 640 x 480 screen: its timer tick (decode, convert, write the texture) and the frame
// that draws the window tree (upload and draw).
void BM_MovieWindowFrame(benchmark::State& state) {
    BenchDevice device(state);
    if (!device.renderer) return;
    TRenderer* renderer = device.renderer;
    TWindowManager manager;
    manager.SetScreen(kWidth, kHeight);
    auto* dialog = new TModalWindow();
    dialog->SetSize(kWidth, kHeight);
    manager.PushModal(dialog);
    const auto openWindow = [&] {
        auto* window = new TVideoWindow();
        window->SetSize(kWidth, kHeight);
        dialog->AddChild(window, false);
        window->OpenMovie(MovieName(), false);
        return window;
    };
    TVideoWindow* window = openWindow();
    for (auto _ : state) {
        if (!window->OnTimer()) {
            state.PauseTiming();
            dialog->RemoveChild(window);
            delete window;
            window = openWindow();
            window->OnTimer();
            state.ResumeTiming();
        }
        renderer->BeginDraw();
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        manager.DrawModals();
        renderer->PopClipRect();
        renderer->EndDraw(1);
        device.finish();
    }
    CountBudgetShare(state);
}
BENCHMARK(BM_MovieWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
