// The sprite texture of bench/spritescene.h as an engine texture over a device texture, for the benchmarks that
// draw the scene through the renderer.
#pragma once

#include <cstring>

#include "bench/spritescene.h"
#include "host/d3d9/interfaces.h"
#include "platform/render/devicetexture.h"
#include "tests/support/stubtexture.h"

namespace spritescene {

// Copies the MakeTexels pattern into a managed device texture once, at construction, then hands
// that texture out through the device-texture interface, with the stub base as its engine side.
class SpriteTexture : public TS50::testing::StubTexture, public TS50::TDeviceTexture {
public:
    explicit SpriteTexture(host::IDirect3DDevice9* device) : StubTexture(kSize, kSize, "sprite", true) {
        device->CreateTexture(kSize, kSize, 1, 0, host::D3DFMT_A8R8G8B8, host::D3DPOOL_MANAGED, &mTexture, nullptr);
        host::D3DLOCKED_RECT locked{};
        // A failed creation leaves mTexture null and a negative lock result means failure; either
        // way the copy is skipped.
        if (mTexture && mTexture->LockRect(0, &locked, nullptr, 0) >= 0) {
            const auto texels = MakeTexels();
            // Goes row by row because the device's pitch may exceed the 64 * 4 = 256 bytes of a
            // row.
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
    // Holds one reference, released in the destructor; GetD3DTexture adds none for its caller.
    host::IDirect3DTexture9* mTexture = nullptr;
};

}  // namespace spritescene
