// The sprite scene of bench/spritescene.h through TRenderer: on the recording device (the renderer's own CPU
// cost per frame) and on the GL device, interleaved with its yardsticks so that their ratios are measured under
// the same machine load: the plain GL program, the plain GL program on the software renderer's fast path (the
// limit), and LÖVE when it is installed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/devicescene.h"
#include "bench/lovevariant.h"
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

// One frame as the game draws sprites: the 2D effect with the sprite texture and a filter (0 point, 1 linear,
// the 2D default), one quad per sprite of the alpha given.
void DrawSprites(TRenderer* renderer, const std::shared_ptr<TTexture>& texture,
                 const std::vector<std::pair<float, float>>& corners, int filter, float alpha) {
    renderer->BeginDraw();
    renderer->ClearZBuffer(1.0f);
    renderer->Begin2d();
    std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    effect->SetTexture(texture);
    effect->SetTextureFilter(filter);
    const TVec2 uv[2] = {TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f)};
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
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

// The renderer over a device, started on it and torn down with it. The first frame (untimed) compiles the
// device's programs; the second is drawn with the device recording its calls, to count the draws of a frame.
class RendererScene {
public:
    RendererScene(host::IDirect3D9* d3d, host::IDirect3DDevice9* device, int sprites, bool linear, bool clear,
                  std::uint32_t color = kSpriteColor)
        : device_(device),
          renderHost_(d3d, device),
          corners_(SpriteCorners(sprites)),
          filter_(linear ? 1 : 0),
          alpha_(static_cast<float>(color >> 24) / 255.0f),
          clear_(clear) {
        renderHost_.Install();
        renderer_ = testing::StartRenderer(kWidth, kHeight);
        texture_ = std::make_shared<SpriteTexture>(device);
        Frame();
        auto* base = dynamic_cast<host::DeviceBase*>(device);
        base->ClearCalls();
        base->SetRecording(true);
        auto* gl = dynamic_cast<host::GlDevice*>(device);
        const std::uint64_t twoDBefore = gl != nullptr ? gl->TwoDDraws() : 0;
        const std::uint64_t aloneBefore = gl != nullptr ? gl->TextureOnlyDraws() : 0;
        DrawSprites(renderer_, texture_, corners_, filter_, alpha_);
        for (const auto& call : base->Calls()) drawCalls_ += call.name == "DrawPrimitiveUP" ? 1 : 0;
        if (gl != nullptr) {
            twoDDraws_ = static_cast<double>(gl->TwoDDraws() - twoDBefore);
            textureOnlyDraws_ = static_cast<double>(gl->TextureOnlyDraws() - aloneBefore);
            inWindow_ = gl->BackBufferInWindow() ? 1.0 : 0.0;
        }
        base->ClearCalls();
        base->SetRecording(false);
    }
    ~RendererScene() {
        texture_.reset();
        TRenderer::DestroyInstance();
    }

    // A frame as the game draws it; on a device that shows frames, cleared first and presented after.
    void Frame() {
        if (clear_) device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        DrawSprites(renderer_, texture_, corners_, filter_, alpha_);
        if (clear_) device_->Present(nullptr, nullptr, nullptr, nullptr);
    }

    void ReportDraws(benchmark::State& state, bool twoDPath) const {
        state.counters["draw_calls_per_frame"] = drawCalls_;
        if (twoDPath) {
            state.counters["2d_path_draws_per_frame"] = twoDDraws_;
            state.counters["texture_only_draws_per_frame"] = textureOnlyDraws_;
            // 1 when the frames are drawn straight into the window, Present only swapping.
            state.counters["drawn_into_window"] = inWindow_;
        }
    }

private:
    host::IDirect3DDevice9* device_;
    testing::DeviceRenderHost renderHost_;
    TRenderer* renderer_ = nullptr;
    std::shared_ptr<TTexture> texture_;
    std::vector<std::pair<float, float>> corners_;
    int filter_;
    float alpha_;
    bool clear_;
    double drawCalls_ = 0, twoDDraws_ = 0, textureOnlyDraws_ = 0, inWindow_ = 0;
};

void BM_RendererSpritesRecording(benchmark::State& state) {
    host::Direct3D9* d3d = host::Direct3DCreate9();
    host::D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    host::RecordingDevice* device = host::RecordingDevice::Create(d3d->GetAdapter(), params);
    {
        RendererScene scene(d3d, device, Sprites(state), Linear(state), false);
        for (auto _ : state) scene.Frame();
        scene.ReportDraws(state, false);
    }
    device->Release();
    d3d->Release();
}
BENCHMARK(BM_RendererSpritesRecording)->Args({kSprites, kBracketed, 0})->Unit(benchmark::kMillisecond);

// The renderer on the GL device against the plain GL yardstick, the plain GL program on the software renderer's
// fast path (the limit) and, bracketed, LÖVE when it is installed; all in one interleaved run, the sprites of the
// colour given.
void RunRendererSpritesGl(benchmark::State& state, std::uint32_t color) {
    std::vector<std::unique_ptr<Variant>> variants;
    auto renderer =
        std::make_unique<DeviceVariant<RendererScene>>("renderer", Sprites(state), Linear(state), true, color);
    const DeviceVariant<RendererScene>* rendererVariant = renderer.get();
    variants.push_back(std::move(renderer));
    variants.push_back(std::make_unique<PlainGlVariant>("fast_path", kFastPath, Sprites(state), Linear(state), color));
    variants.push_back(std::make_unique<PlainGlVariant>("plain", kYardstick, Sprites(state), Linear(state), color));
    if (PacingOf(state) == kBracketed) {
        auto love = std::make_unique<LoveVariant>(
            "love", std::vector<std::string>{"sprites", std::to_string(Sprites(state)),
                                             Linear(state) ? "linear" : "nearest", std::to_string(color >> 24)});
        if (love->Ready()) variants.push_back(std::move(love));
    }
    // BENCH_ONLY=<variant> times that variant alone, so that a profile of the run is its frames' and not the
    // others'.
    if (const char* only = std::getenv("BENCH_ONLY")) {
        std::vector<std::unique_ptr<Variant>> kept;
        for (auto& v : variants)
            if (v->Name() == only) kept.push_back(std::move(v));
        variants = std::move(kept);
        if (std::string(only) != "renderer") rendererVariant = nullptr;
    }
    RunInterleaved(state, variants);
    if (rendererVariant != nullptr && rendererVariant->GetScene() != nullptr)
        rendererVariant->GetScene()->ReportDraws(state, true);
}

// Translucent sprites: the texture times a colour.
void BM_RendererSpritesGl(benchmark::State& state) { RunRendererSpritesGl(state, kSpriteColor); }
BENCHMARK(BM_RendererSpritesGl)->Apply(SceneArgs);

// White sprites, as the game draws most of its pictures: the texture as it is.
void BM_RendererSpritesGlWhite(benchmark::State& state) { RunRendererSpritesGl(state, kWhite); }
BENCHMARK(BM_RendererSpritesGlWhite)->Apply(SceneArgs);

}  // namespace
