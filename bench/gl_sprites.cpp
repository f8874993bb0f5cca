// The sprite scene through the Direct3D stand-in, and through a plain GL program doing the same work. On Mesa's
// software renderer both are bound by fill rate; the difference is the device's own cost.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/spritescene.h"
#include "host/video/glwindow.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"

namespace {

using namespace spritescene;

void BM_DeviceSprites(benchmark::State& state) {
    auto host = host::testing::OpenOffscreenVideo("bench", kWidth, kHeight);
    if (!host) {
        state.SkipWithError("no GL device");
        return;
    }
    host::IDirect3DDevice9* device = host->Device();
    auto finish = host::testing::GlFinish(*host);
    host::IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(kSize, kSize, 1, 0, host::D3DFMT_A8R8G8B8, host::D3DPOOL_MANAGED, &texture, nullptr);
    host::D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    const auto texels = MakeTexels();
    for (int y = 0; y < kSize; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * kSize], kSize * 4);
    }
    texture->UnlockRect(0);
    const auto vertices = MakeSprites(Sprites(state));
    const std::uint32_t triangles = static_cast<std::uint32_t>(vertices.size() / 3);
    auto frame = [&] {
        device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(host::D3DRS_ZENABLE, 0);
        device->SetRenderState(host::D3DRS_LIGHTING, 0);
        device->SetRenderState(host::D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(host::D3DRS_SRCBLEND, host::D3DBLEND_SRCALPHA);
        device->SetRenderState(host::D3DRS_DESTBLEND, host::D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, host::D3DTSS_ALPHAOP, host::D3DTOP_MODULATE);
        device->SetTexture(0, texture);
        const std::uint32_t filter = Linear(state) ? host::D3DTEXF_LINEAR : host::D3DTEXF_POINT;
        device->SetSamplerState(0, host::D3DSAMP_MINFILTER, filter);
        device->SetSamplerState(0, host::D3DSAMP_MAGFILTER, filter);
        device->SetFVF(host::D3DFVF_XYZRHW | host::D3DFVF_DIFFUSE | host::D3DFVF_TEX1);
        device->DrawPrimitiveUP(host::D3DPT_TRIANGLELIST, triangles, vertices.data(), sizeof(Vertex));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    TimeFrames(state, finish, nullptr, frame);  // Present paces frames itself
    device->SetTexture(0, nullptr);
    texture->Release();
}
BENCHMARK(BM_DeviceSprites)->Apply(SceneArgs);

void BM_PlainGlSprites(benchmark::State& state) { RunPlainGl(state, kYardstick); }
BENCHMARK(BM_PlainGlSprites)->Apply(SceneArgs);

}  // namespace
