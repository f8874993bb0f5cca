// The sprite scene through the Direct3D stand-in, and through a plain GL program doing the same work, interleaved.
// On Mesa's software renderer both are bound by fill rate; the difference is the device's own cost.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/spritescene.h"
#include "host/video/glwindow.h"
#include "tests/support/offscreenvideo.h"

namespace {

using namespace spritescene;

// Draws the sprites through the Direct3D device of its own offscreen window. The constructor makes
// the window and the texture once; TimeBlock then replays the same frame. A null texture_ marks a
// failed setup: TimeBlock answers false and the destructor has nothing to release.
class DeviceVariant final : public Variant {
public:
    DeviceVariant(int sprites, bool linear) : Variant("device"), vertices_(MakeSprites(sprites)), linear_(linear) {
        video_ = host::testing::OpenOffscreenVideo("bench", kWidth, kHeight);
        if (!video_) return;
        host::IDirect3DDevice9* device = video_->Device();
        device->CreateTexture(kSize, kSize, 1, 0, host::D3DFMT_A8R8G8B8, host::D3DPOOL_MANAGED, &texture_, nullptr);
        host::D3DLOCKED_RECT locked;
        if (texture_ == nullptr || texture_->LockRect(0, &locked, nullptr, 0) < 0) return;
        const auto texels = MakeTexels();
        for (int y = 0; y < kSize; ++y) {
            // Rows are copied one by one, since Pitch, the byte distance between locked rows, may
            // exceed the kSize * 4 bytes of texels.
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * kSize], kSize * 4);
        }
        texture_->UnlockRect(0);
    }
    ~DeviceVariant() override {
        // A texture exists only if the window was opened, so video_ is not null past this check.
        if (texture_ == nullptr) return;
        // Another variant's GL context may be current after interleaved blocks, and the texture
        // belongs to this window's.
        video_->Window().MakeCurrent();
        // Unbound first, so that the device keeps no reference when the texture is released. The
        // window goes later, with the members.
        video_->Device()->SetTexture(0, nullptr);
        texture_->Release();
    }

    bool TimeBlock(Pacing pacing, int frames, std::vector<double>* milliseconds) override {
        if (texture_ == nullptr || !video_->Window().MakeCurrent()) return false;
        host::IDirect3DDevice9* device = video_->Device();
        const auto triangles = static_cast<std::uint32_t>(vertices_.size() / 3);
        auto frame = [&] {
            device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
            device->BeginScene();
            // Without a depth test, later sprites cover earlier ones in the order of vertices_.
            device->SetRenderState(host::D3DRS_ZENABLE, 0);
            device->SetRenderState(host::D3DRS_LIGHTING, 0);
            device->SetRenderState(host::D3DRS_ALPHABLENDENABLE, 1);
            device->SetRenderState(host::D3DRS_SRCBLEND, host::D3DBLEND_SRCALPHA);
            // With the source factor above, a source alpha of 0.25 gives a quarter sprite and
            // three quarters background.
            device->SetRenderState(host::D3DRS_DESTBLEND, host::D3DBLEND_INVSRCALPHA);
            device->SetTextureStageState(0, host::D3DTSS_ALPHAOP, host::D3DTOP_MODULATE);
            device->SetTexture(0, texture_);
            const std::uint32_t filter = linear_ ? host::D3DTEXF_LINEAR : host::D3DTEXF_POINT;
            device->SetSamplerState(0, host::D3DSAMP_MINFILTER, filter);
            device->SetSamplerState(0, host::D3DSAMP_MAGFILTER, filter);
            // Positions are already in screen space, so no transform is set. Vertex must match
            // this layout: 16 bytes of position, 4 of colour and 8 of texture coordinates.
            device->SetFVF(host::D3DFVF_XYZRHW | host::D3DFVF_DIFFUSE | host::D3DFVF_TEX1);
            device->DrawPrimitiveUP(host::D3DPT_TRIANGLELIST, triangles, vertices_.data(), sizeof(Vertex));
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        };
        // The device's Present paces frames itself.
        TimeGlBlock(pacing, frames, host::testing::GlFinish(*video_), nullptr, frame, milliseconds);
        return true;
    }

private:
    std::vector<Vertex> vertices_;
    bool linear_;
    std::unique_ptr<host::video::VideoHost> video_;
    host::IDirect3DTexture9* texture_ = nullptr;
};

// Both variants get the same sprite count and filter from the benchmark's arguments, so that their
// times compare like with like.
void BM_DeviceSprites(benchmark::State& state) {
    std::vector<std::unique_ptr<Variant>> variants;
    variants.push_back(std::make_unique<DeviceVariant>(Sprites(state), Linear(state)));
    variants.push_back(std::make_unique<PlainGlVariant>("plain", kYardstick, Sprites(state), Linear(state)));
    RunInterleaved(state, variants);
}
BENCHMARK(BM_DeviceSprites)->Apply(SceneArgs);

}  // namespace
