// 2,000 alpha-blended 64x64 sprites from one texture per frame through TRenderer at 1024x768.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "host/video/glwindow.h"
#include "platform/render/devicetexture.h"
#include "platform/render/rendererimpl.h"
#include "platform/render/renderhost.h"

namespace {

using namespace TS50;

constexpr int kWidth = 1024, kHeight = 768, kSprites = 2000;

class BenchHost : public TRenderHost {
public:
    host::IDirect3D9* GetDirect3D() override { return d3d; }
    host::IDirect3DDevice9* GetDevice() override { return device; }
    host::IDirect3D9* d3d = nullptr;
    host::IDirect3DDevice9* device = nullptr;
};

class SpriteTexture : public TTexture, public TDeviceTexture {
public:
    explicit SpriteTexture(host::IDirect3DDevice9* device) {
        device->CreateTexture(64, 64, 1, 0, host::D3DFMT_A8R8G8B8, host::D3DPOOL_MANAGED, &mTexture, nullptr);
        host::D3DLOCKED_RECT locked{};
        if (mTexture && mTexture->LockRect(0, &locked, nullptr, 0) >= 0) {
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    static_cast<std::uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0x80FF8040u + x;
            mTexture->UnlockRect(0);
        }
    }
    ~SpriteTexture() override {
        if (mTexture) mTexture->Release();
    }
    std::uint32_t GetWidth() const override { return 64; }
    std::uint32_t GetHeight() const override { return 64; }
    TString GetName() const override { return TString("sprite"); }
    bool IsSlow() const override { return false; }
    bool IsRenderTarget() const override { return false; }
    bool HasAlpha() const override { return true; }
    bool Lock(std::uint32_t**, std::int32_t*, int) override { return false; }
    void Unlock() override {}
    void Draw(const TDrawSpec&) override {}
    void CopyPixels(std::int32_t, std::int32_t, const TRect*, const std::shared_ptr<TTexture>&) override {}
    void Clear() override {}
    bool Save(const TString&, float) override { return false; }
    bool GetSourceRect(float[4], bool*) const override { return false; }
    host::IDirect3DTexture9* GetD3DTexture() override { return mTexture; }
    bool IsRenderTargetStorage() const override { return false; }
    std::uint32_t GetAllocatedWidth() const override { return 64; }
    std::uint32_t GetAllocatedHeight() const override { return 64; }

private:
    host::IDirect3DTexture9* mTexture = nullptr;
};

void DrawSprites(TRenderer* renderer, const std::shared_ptr<TTexture>& texture) {
    renderer->BeginDraw();
    renderer->ClearZBuffer(1.0f);
    renderer->Begin2d();
    renderer->Get2dEffect()->SetTexture(texture);
    TRendererImpl* impl = renderer->GetImpl();
    impl->SetBlendMode(kBlendNormal);
    impl->SetCullMode(1);
    impl->SetDepthTest(false);
    impl->SetDepthWrite(false);
    const TVec2 uv[2] = {TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f)};
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < kSprites; ++i) {
        const float x = static_cast<float>((i * 37) % (kWidth - 64)), y = static_cast<float>((i * 53) % (kHeight - 64));
        const TVec2 corners[4] = {TVec2(x, y), TVec2(x + 64, y), TVec2(x + 64, y + 64), TVec2(x, y + 64)};
        TVertexColored quad[4];
        MakeQuadVertices(quad, corners, uv, 0.75f, white);
        TVertexSet set;
        set.InitKind2(quad, 4);
        renderer->DrawVertices(kPrimTriangleFan, set);
    }
    renderer->End2d();
    renderer->EndDraw(1);
}

void Run(benchmark::State& state, host::IDirect3D9* d3d, host::IDirect3DDevice9* device, bool present) {
    BenchHost host;
    host.d3d = d3d;
    host.device = device;
    SetRenderHost(&host);
    TRenderer* renderer = TRenderer::Instance();
    renderer->GetImpl()->SetScreenSize(kWidth, kHeight);
    renderer->SetOption("initcache", "");
    auto texture = std::make_shared<SpriteTexture>(device);
    auto* base = dynamic_cast<host::DeviceBase*>(device);
    base->SetRecording(true);
    DrawSprites(renderer, texture);
    double draws = 0;
    for (const auto& call : base->Calls()) draws += call.name == "DrawPrimitiveUP" ? 1 : 0;
    state.counters["draw_calls_per_frame"] = draws;
    base->ClearCalls();
    base->SetRecording(false);
    for (auto _ : state) {
        DrawSprites(renderer, texture);
        if (present) device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    texture.reset();
    TRenderer::DestroyInstance();
    SetRenderHost(nullptr);
}

void BM_RendererSpritesRecording(benchmark::State& state) {
    host::Direct3D9* d3d = host::Direct3DCreate9();
    host::D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    host::RecordingDevice* device = host::RecordingDevice::Create(d3d->GetAdapter(), params);
    Run(state, d3d, device, false);
    device->Release();
    d3d->Release();
}
BENCHMARK(BM_RendererSpritesRecording)->Unit(benchmark::kMillisecond);

void BM_RendererSpritesGl(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    host::video::PresentationParameters parameters;
    parameters.width = kWidth;
    parameters.height = kHeight;
    parameters.vsync = false;
    auto video = host::video::VideoHost::Create("renderer bench", parameters, true);
    if (!video) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    Run(state, video->Direct3D(), video->Device(), true);
}
BENCHMARK(BM_RendererSpritesGl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
