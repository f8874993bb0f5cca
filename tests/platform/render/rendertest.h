#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"
#include "host/d3d9/interfaces.h"
#include "host/video/glwindow.h"
#include "platform/render/devicetexture.h"
#include "tests/host/d3d9/readback.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/rgbnear.h"
#include "tests/support/startrenderer.h"
#include "tests/support/stubtexture.h"

namespace TS50::testing {

// A texture over a device texture of its own: plain (managed, lockable) or a render target.
class TestTexture : public StubTexture, public TDeviceTexture {
public:
    TestTexture(host::IDirect3DDevice9* device, std::uint32_t width, std::uint32_t height, bool renderTarget)
        : StubTexture(width, height, "test", true), mRenderTarget(renderTarget) {
        device->CreateTexture(width, height, 1, renderTarget ? host::D3DUSAGE_RENDERTARGET : 0, host::D3DFMT_A8R8G8B8,
                              renderTarget ? host::D3DPOOL_DEFAULT : host::D3DPOOL_MANAGED, &mTexture, nullptr);
    }
    ~TestTexture() override {
        if (mTexture) mTexture->Release();
    }
    // Writes texels row by row (0xAARRGGBB).
    void Fill(const std::vector<std::uint32_t>& texels) {
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(Lock(&pixels, &pitch, 2));
        for (std::uint32_t y = 0; y < mHeight; ++y)
            for (std::uint32_t x = 0; x < mWidth; ++x) pixels[y * pitch + x] = texels[y * mWidth + x];
        Unlock();
    }

    bool IsRenderTarget() const override { return mRenderTarget; }
    bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) override {
        host::D3DLOCKED_RECT locked{};
        if (!mTexture || mTexture->LockRect(0, &locked, nullptr, mode == 1 ? host::D3DLOCK_READONLY : 0) < 0)
            return false;
        *pixels = static_cast<std::uint32_t*>(locked.pBits);
        *pitch = locked.Pitch / 4;
        return true;
    }
    void Unlock() override { mTexture->UnlockRect(0); }

    host::IDirect3DTexture9* GetD3DTexture() override { return mTexture; }
    bool IsRenderTargetStorage() const override { return mRenderTarget; }
    std::uint32_t GetAllocatedWidth() const override { return mWidth; }
    std::uint32_t GetAllocatedHeight() const override { return mHeight; }

private:
    bool mRenderTarget;
    host::IDirect3DTexture9* mTexture = nullptr;
};

// A 2D quad of four kind-2 vertices over (x0, y0)-(x1, y1).
inline void MakeQuad(TVertexColored* out, float x0, float y0, float x1, float y1, const TColor& tint) {
    const TVec2 corners[4] = {TVec2(x0, y0), TVec2(x1, y0), TVec2(x1, y1), TVec2(x0, y1)};
    const TVec2 uv[2] = {TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f)};
    MakeQuadVertices(out, corners, uv, tint.a, tint);
}

// The renderer started on an offscreen GL device of the fixture's size, its viewport the whole back buffer.
class GlRenderTest : public ::testing::Test {
protected:
    GlRenderTest(const char* title, int width, int height)
        : readWidth_(static_cast<std::uint32_t>(width)), mTitle(title), mWidth(width), mHeight(height) {}

    void SetUp() override {
        video_ = host::testing::OpenOffscreenVideo(mTitle, mWidth, mHeight);
        ASSERT_TRUE(video_) << "no offscreen GL device";
        device_ = video_->Device();
        host_.d3d = video_->Direct3D();
        host_.device = device_;
        SetRenderHost(&host_);
        renderer_ = StartRenderer(mWidth, mHeight);
        renderer_->SetViewport(TRect(0, 0, mWidth, mHeight));
    }
    void TearDown() override {
        if (renderer_) TRenderer::DestroyInstance();
        SetRenderHost(nullptr);
        video_.reset();
    }

    // Opens a frame cleared to the colour, with a cleared depth buffer, and a 3D block that sees the z = 0 plane
    // head-on from 5 in front, orthographic over -2..2 both ways (headOnView_, headOnProjection_): -1 and 1 land a
    // quarter of the way in from each edge.
    void BeginHeadOn3d(std::uint32_t background) {
        ASSERT_TRUE(renderer_->BeginDraw());
        ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, background, 1.0f, 0), host::D3D_OK);
        renderer_->ClearZBuffer(1.0f);
        ASSERT_TRUE(renderer_->Begin3d());
        headOnView_ = TMat4();
        headOnView_.Translate(TVec3(0.0f, 0.0f, 5.0f));
        headOnProjection_.SetOrthographic(-2.0f, 2.0f, -2.0f, 2.0f, 0.0f, 10.0f);
        renderer_->SetViewMatrix(headOnView_);
        renderer_->SetProjectionMatrix(headOnProjection_);
    }

    // Closes the block and frame BeginHeadOn3d opened; the back buffer's pixels.
    std::vector<std::uint32_t> EndHeadOn3d() {
        renderer_->End3d();
        std::vector<std::uint32_t> pixels = ReadBackBuffer();
        renderer_->EndDraw(1);
        return pixels;
    }

    struct PixelProbe {
        int x, y;
        std::uint32_t expected;
        const char* what;
    };
    void ExpectPixels(const std::vector<std::uint32_t>& pixels, std::initializer_list<PixelProbe> probes) const {
        for (const PixelProbe& p : probes) EXPECT_TRUE(RgbNear(At(pixels, p.x, p.y), p.expected)) << p.what;
    }

    // The back buffer's pixels as 0xAARRGGBB, rows top first.
    std::vector<std::uint32_t> ReadBackBuffer() { return host::testing::ReadRenderTarget(device_, &readWidth_); }
    std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * readWidth_ + x];
    }

    std::unique_ptr<host::video::VideoHost> video_;
    host::IDirect3DDevice9* device_ = nullptr;
    DeviceRenderHost host_;
    TRenderer* renderer_ = nullptr;
    std::uint32_t readWidth_ = 0;
    TMat4 headOnView_, headOnProjection_;

private:
    const char* mTitle;
    int mWidth, mHeight;
};

}  // namespace TS50::testing
