// The sample movie's pattern with grain and a walking band at 640 x 480: decoding a frame and converting it into
// the movie texture (CPU), and the same with the texture drawn on the GL device, which uploads it (the frame a
// movie window costs). The frame budget at 25 frames a second is 40 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/video/theorastream.h"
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
    state.counters["frame_budget_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetMs * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DecodeAndConvert(benchmark::State& state) {
    CpuTexture texture;
    PlayFrames(state, texture, [] {});
}
BENCHMARK(BM_DecodeAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeConvertAndUpload(benchmark::State& state) {
    auto video = host::testing::OpenOffscreenVideo("theora bench", kWidth, kHeight);
    auto finish = video ? host::testing::GlFinish(*video) : nullptr;
    if (!video || !finish) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    testing::DeviceRenderHost renderHost(video->Direct3D(), video->Device());
    renderHost.Install();
    TDxTextureData::ChooseFormats(video->Direct3D(), 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
    TRenderer* renderer = testing::StartRenderer(kWidth, kHeight);
    renderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    {
        std::shared_ptr<TTexture> texture = TTexture::Create(kWidth, kHeight, false, 2);
        PlayFrames(state, *texture, [&] {
            renderer->BeginDraw();
            renderer->Begin2d();
            texture->Draw(TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, TDrawSpec::kAnchor));
            renderer->End2d();
            renderer->EndDraw(1);
            finish();
        });
    }
    TRenderer::DestroyInstance();
}
BENCHMARK(BM_DecodeConvertAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
