// What the benchmarks that draw through the renderer share: the sprite texture of bench/spritescene.h as an engine
// texture over a device texture, and a variant that draws a scene on the GL device of an offscreen window.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/spritescene.h"
#include "host/d3d9/interfaces.h"
#include "platform/render/devicetexture.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/stubtexture.h"

namespace spritescene {

class SpriteTexture : public TS50::testing::StubTexture, public TS50::TDeviceTexture {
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

// A scene drawn on the GL device of an offscreen window of its own; the device's Present paces frames itself. The
// scene is made from the window's Direct3D and device and the further arguments given, and draws one frame per
// Frame call.
template <class Scene>
class DeviceVariant final : public Variant {
public:
    template <class... Args>
    explicit DeviceVariant(std::string name, Args&&... args) : Variant(name) {
        video_ = host::testing::OpenOffscreenVideo((name + " bench").c_str(), kWidth, kHeight);
        if (video_) scene_ = std::make_unique<Scene>(video_->Direct3D(), video_->Device(), std::forward<Args>(args)...);
    }
    ~DeviceVariant() override {
        if (!video_) return;
        video_->Window().MakeCurrent();
        scene_.reset();
    }

    bool TimeBlock(Pacing pacing, int frames, std::vector<double>* milliseconds) override {
        if (!scene_ || !video_->Window().MakeCurrent()) return false;
        TimeGlBlock(
            pacing, frames, host::testing::GlFinish(*video_), nullptr, [&] { scene_->Frame(); }, milliseconds);
        return true;
    }
    const Scene* GetScene() const { return scene_.get(); }

private:
    std::unique_ptr<host::video::VideoHost> video_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace spritescene
