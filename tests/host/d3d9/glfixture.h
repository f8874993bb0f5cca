#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/d3d9/devicebase.h"
#include "host/video/glwindow.h"
#include "tests/host/d3d9/readback.h"
#include "tests/support/offscreenvideo.h"

namespace host::testing {

// A hidden window and GL device on a small back buffer, with helpers to draw and read pixels back.
class GlDeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 96;

    void SetUp() override {
        host_ = OpenOffscreenVideo("test", kWidth, kHeight);
        ASSERT_TRUE(host_) << "no offscreen GL device";
        device_ = host_->Device();
        base_ = dynamic_cast<DeviceBase*>(device_);
    }
    void TearDown() override { host_.reset(); }

    // The current render target's pixels as 0xAARRGGBB, rows top first.
    std::vector<std::uint32_t> ReadTarget() { return ReadRenderTarget(device_, &readWidth_); }

    // A render-target texture of the given size and format, made the render target.
    IDirect3DTexture9* UseTextureTarget(int width, int height, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
            device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        EXPECT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        surface->Release();
        return texture;
    }

    // Makes the back buffer the render target again.
    void UseBackBuffer() {
        IDirect3DSurface9* back = nullptr;
        device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        device_->SetRenderTarget(0, back);
        back->Release();
    }

    std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * readWidth_ + x];
    }

    std::unique_ptr<video::VideoHost> host_;
    IDirect3DDevice9* device_ = nullptr;
    DeviceBase* base_ = nullptr;
    std::uint32_t readWidth_ = kWidth;
};

// Channels of two colours differ by at most the tolerance.
inline ::testing::AssertionResult ColorNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace host::testing
