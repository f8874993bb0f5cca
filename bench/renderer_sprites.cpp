// The sprite scene of bench/spritescene.h through TRenderer: on the recording device (the renderer's own CPU
// cost per frame), on the GL device, and through the plain GL program in the same run, so the ratio of the two
// GL figures is measured under the same machine load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/spritescene.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "host/d3d9/direct3d.h"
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

// With finish (the GL device) each frame is cleared before and presented after, as the frame loop does, and
// then finished. The first frame is not timed: it compiles the device's programs.
void Run(benchmark::State& state, host::IDirect3D9* d3d, host::IDirect3DDevice9* device, void (*finish)()) {
    testing::DeviceRenderHost renderHost(d3d, device);
    renderHost.Install();
    TRenderer* renderer = testing::StartRenderer(kWidth, kHeight);
    auto texture = std::make_shared<SpriteTexture>(device);
    const auto corners = SpriteCorners();
    const int filter = static_cast<int>(state.range(0));
    auto frame = [&] {
        if (finish) device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        DrawSprites(renderer, texture, corners, filter);
        if (finish) {
            device->Present(nullptr, nullptr, nullptr, nullptr);
            finish();
        }
    };
    frame();
    auto* base = dynamic_cast<host::DeviceBase*>(device);
    base->ClearCalls();
    base->SetRecording(true);
    DrawSprites(renderer, texture, corners, filter);
    double draws = 0;
    for (const auto& call : base->Calls()) draws += call.name == "DrawPrimitiveUP" ? 1 : 0;
    state.counters["draw_calls_per_frame"] = draws;
    base->ClearCalls();
    base->SetRecording(false);
    for (auto _ : state) frame();
    texture.reset();
    TRenderer::DestroyInstance();
}

void BM_RendererSpritesRecording(benchmark::State& state) {
    host::Direct3D9* d3d = host::Direct3DCreate9();
    host::D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    host::RecordingDevice* device = host::RecordingDevice::Create(d3d->GetAdapter(), params);
    Run(state, d3d, device, nullptr);
    device->Release();
    d3d->Release();
}
BENCHMARK(BM_RendererSpritesRecording)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RendererSpritesGl(benchmark::State& state) {
    auto video = host::testing::OpenOffscreenVideo("renderer bench", kWidth, kHeight);
    if (!video) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    Run(state, video->Direct3D(), video->Device(), host::testing::GlFinish(*video));
}
// Argument: the texture filter, 0 point (the sprites sit texel on pixel) or 1 linear.
BENCHMARK(BM_RendererSpritesGl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK(RunPlainGl)
    ->Name("BM_PlainGlSprites")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
