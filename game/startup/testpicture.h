#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/render/texture.h"
#include "platform/render/devicetexture.h"

namespace Brassmoor {

// A picture decoded from an image file into a device texture of its own, for the start-up game until the
// engine's texture assets take over.
class TestPicture : public TS50::TTexture, public TS50::TDeviceTexture {
public:
    // Null, with a log line, when the file cannot be read or there is no device.
    static std::shared_ptr<TestPicture> Load(const TS50::TString& fileName);
    // An empty picture of that size, for back-buffer captures.
    static std::shared_ptr<TestPicture> Create(std::uint32_t width, std::uint32_t height);
    ~TestPicture() override;

    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    TS50::TString GetName() const override { return mName; }
    bool IsSlow() const override { return false; }
    bool IsRenderTarget() const override { return false; }
    bool HasAlpha() const override { return true; }
    bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) override;
    void Unlock() override;
    bool GetSourceRect(float[4], bool*) const override { return false; }

    host::IDirect3DTexture9* GetD3DTexture() override { return mTexture; }
    bool IsRenderTargetStorage() const override { return false; }
    std::uint32_t GetAllocatedWidth() const override { return mWidth; }
    std::uint32_t GetAllocatedHeight() const override { return mHeight; }

    // Writes the pixels as a PNG file through the file layer.
    bool Save(const TS50::TString& fileName);

private:
    TestPicture() = default;
    TS50::TString mName;
    std::uint32_t mWidth = 0, mHeight = 0;
    host::IDirect3DTexture9* mTexture = nullptr;
};

}  // namespace Brassmoor
