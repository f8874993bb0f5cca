// The sprite scene of bench/spritescene.h through TRenderer: on the recording device (the renderer's own CPU
// cost per frame) and on the GL device; and in the same run its yardsticks, so their ratios are measured under
// the same machine load: the plain GL program, the plain GL program on the software renderer's fast path (the
// limit), and LÖVE when it is installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/spritescene.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/gldevice.h"
#include "host/d3d9/recordingdevice.h"
#include "platform/render/devicetexture.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"
#include "tests/support/stubtexture.h"

namespace {

using namespace TS50;
using namespace spritescene;

class SpriteTexture : public testing::StubTexture, public TDeviceTexture {
public:
    explicit SpriteTexture(host::IDirect3DDevice9* device) : StubTexture(kSize, kSize, "sprite", true) {
        device->CreateTexture(kSize, kSize, 1, 0, host::D3DFMT_A8R8G8B8, host::D3DPOOL_MANAGED, &mTexture, nullptr);
        host::D3DLOCKED_RECT locked{};
        if (mTexture && mTexture->LockRect(0, &locked, nullptr, 0) >= 0) {
            const auto texels = MakeTexels();
            for (int y = 0; y < kSize; ++y)
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * kSize], kSize * 4);
            mTexture->UnlockRect(0);
        }
    }
    ~SpriteTexture() override {
        if (mTexture) mTexture->Release();
    }
    host::IDirect3DTexture9* GetD3DTexture() override { return mTexture; }
    bool IsRenderTargetStorage() const override { return false; }
    std::uint32_t GetAllocatedWidth() const override { return kSize; }
    std::uint32_t GetAllocatedHeight() const override { return kSize; }

private:
    host::IDirect3DTexture9* mTexture = nullptr;
};

// One frame as the game draws sprites: the 2D effect with the sprite texture and a filter (0 point, 1 linear,
// the 2D default), one quad per sprite.
void DrawSprites(TRenderer* renderer, const std::shared_ptr<TTexture>& texture,
                 const std::vector<std::pair<float, float>>& corners, int filter) {
    renderer->BeginDraw();
    renderer->ClearZBuffer(1.0f);
    renderer->Begin2d();
    std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    effect->SetTexture(texture);
    effect->SetTextureFilter(filter);
    const TVec2 uv[2] = {TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f)};
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    const float alpha = static_cast<float>(kSpriteColor >> 24) / 255.0f;
    for (const auto& corner : corners) {
        const float x = corner.first, y = corner.second;
        const TVec2 quadCorners[4] = {TVec2(x, y), TVec2(x + kSize, y), TVec2(x + kSize, y + kSize),
                                      TVec2(x, y + kSize)};
        TVertexColored quad[4];
        MakeQuadVertices(quad, quadCorners, uv, alpha, white);
        TVertexSet set;
        set.InitKind2(quad, 4);
        renderer->DrawVertices(kPrimTriangleFan, set);
    }
    renderer->End2d();
    renderer->EndDraw(1);
}

// The renderer's start and the frame it draws; the first frame (untimed) compiles the device's programs. The
// draw calls of one frame are counted on the device's call record.
template <typename Timing>
void Run(benchmark::State& state, host::IDirect3D9* d3d, host::IDirect3DDevice9* device, bool present, Timing&& time) {
    testing::DeviceRenderHost renderHost(d3d, device);
    renderHost.Install();
    TRenderer* renderer = testing::StartRenderer(kWidth, kHeight);
    auto texture = std::make_shared<SpriteTexture>(device);
    const auto corners = SpriteCorners(static_cast<int>(state.range(0)));
    const int filter = state.range(2) != 0 ? 1 : 0;
    auto frame = [&] {
        if (present) device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        DrawSprites(renderer, texture, corners, filter);
        if (present) device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    frame();
    auto* base = dynamic_cast<host::DeviceBase*>(device);
    base->ClearCalls();
    base->SetRecording(true);
    auto* gl = dynamic_cast<host::GlDevice*>(device);
    const std::uint64_t twoDBefore = gl != nullptr ? gl->TwoDDraws() : 0;
    DrawSprites(renderer, texture, corners, filter);
    double draws = 0;
    for (const auto& call : base->Calls()) draws += call.name == "DrawPrimitiveUP" ? 1 : 0;
    state.counters["draw_calls_per_frame"] = draws;
    if (gl != nullptr) state.counters["2d_path_draws_per_frame"] = static_cast<double>(gl->TwoDDraws() - twoDBefore);
    base->ClearCalls();
    base->SetRecording(false);
    time(frame);
    texture.reset();
    TRenderer::DestroyInstance();
}

void BM_RendererSpritesRecording(benchmark::State& state) {
    host::Direct3D9* d3d = host::Direct3DCreate9();
    host::D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    host::RecordingDevice* device = host::RecordingDevice::Create(d3d->GetAdapter(), params);
    Run(state, d3d, device, false, [&](auto& frame) {
        for (auto _ : state) frame();
    });
    device->Release();
    d3d->Release();
}
BENCHMARK(BM_RendererSpritesRecording)->Args({kSprites, kBracketed, 0})->Unit(benchmark::kMillisecond);

void BM_RendererSpritesGl(benchmark::State& state) {
    auto video = host::testing::OpenOffscreenVideo("renderer bench", kWidth, kHeight);
    if (!video) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    // The device's Present paces frames itself.
    Run(state, video->Direct3D(), video->Device(), true,
        [&](auto& frame) { TimeFrames(state, host::testing::GlFinish(*video), nullptr, frame); });
}
BENCHMARK(BM_RendererSpritesGl)->Apply(SceneArgs);

void BM_PlainGlSprites(benchmark::State& state) { RunPlainGl(state, kYardstick); }
BENCHMARK(BM_PlainGlSprites)->Apply(SceneArgs);

void BM_FastPathGlSprites(benchmark::State& state) { RunPlainGl(state, kFastPath); }
BENCHMARK(BM_FastPathGlSprites)->Apply(SceneArgs);

// The installed LÖVE on the script in bench/love_sprites, on the same offscreen driver; its frames are bracketed
// by glFinish inside the script. Each iteration reports one frame LÖVE timed.
bool LoveInstalled() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/love").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

constexpr int kLoveFrames = 60;

void BM_LoveSprites(benchmark::State& state) {
    if (!LoveInstalled()) {
        state.SkipWithError("love is not installed");
        return;
    }
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen love '") + BENCH_SOURCE_DIR + "/love_sprites' " +
                                std::to_string(state.range(0)) + " " + std::to_string(kLoveFrames) +
                                (state.range(2) != 0 ? " linear" : " nearest") + " 2>/dev/null";
    std::vector<double> milliseconds;
    if (FILE* output = popen(command.c_str(), "r")) {
        double value = 0.0;
        while (std::fscanf(output, " frame %lf", &value) == 1) milliseconds.push_back(value);
        pclose(output);
    }
    if (milliseconds.size() != kLoveFrames) {
        state.SkipWithError("love did not report its frames");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) state.SetIterationTime(milliseconds[next++] / 1000.0);
    ReportFrameTimes(state, std::move(milliseconds));
}
BENCHMARK(BM_LoveSprites)
    ->ArgNames({"sprites", "paced", "linear"})
    ->Args({kSprites, kBracketed, 0})
    ->Args({10000, kBracketed, 0})
    ->Args({kSprites, kBracketed, 1})
    ->Iterations(kLoveFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
