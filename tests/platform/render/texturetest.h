/*
 * Test fixture that draws textures on an offscreen GL device and hands the resulting pixels back
 * as plain arrays for comparison. A test writes its image files, calls Mount, and gets textures
 * through the asset manager. It can then read or fill their texels under a lock, or pass them to
 * DrawAt, which wraps one draw between BeginFrame and EndFrame. At looks up single pixels in the
 * last frame read. SetUp and TearDown bracket each test, so the render host, renderer and adapter
 * caps are restored afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "core/render/drawcache.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "host/d3d9/devicebase.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/gldevice.h"
#include "host/video/glwindow.h"
#include "platform/render/dxrendererimpl.h"
#include "platform/render/dxtexturedata.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/host/d3d9/readback.h"
#include "tests/platform/render/rendertest.h"
#include "tests/support/offscreenvideo.h"

namespace TS50::testing {

// A GL device in an offscreen window, the renderer, the file layer on a fresh folder and an asset manager that
// makes textures. Image files are written under "assets/" by the tests before they call Mount.
class TextureGlTest : public file_test::FileLayerTest {
protected:
    static constexpr int kWidth = 128, kHeight = 96;
    // Opaque grey in 0xAARRGGBB order, alpha 0xFF and 0x40 in each colour channel. BeginFrame
    // clears to it, so pixels a draw leaves untouched keep this value.
    static constexpr std::uint32_t kBackground = 0xFF404040u;

    void SetUp() override {
        FileLayerTest::SetUp();
        video_ = host::testing::OpenOffscreenVideo("texture test", kWidth, kHeight);
        // A failure here leaves SetUp early and GoogleTest skips the test body but still runs
        // TearDown, so the members below may still be null there.
        ASSERT_TRUE(video_) << "no offscreen GL device";
        params_ = host::video::VideoHost::ToDeviceParameters(host::testing::OffscreenParameters(kWidth, kHeight));
        device_ = static_cast<host::DeviceBase*>(video_->Device());
        adapter_ = device_->GetAdapter();
        // Kept before any test changes the caps: SetTextureCaps builds on this copy and TearDown
        // puts it back.
        savedCaps_ = adapter_->Caps();
        host_.d3d = video_->Direct3D();
        host_.device = device_;
        // The address of the member is handed over, so both of its pointers are filled in first
        // and TearDown clears the registration before the fixture goes away.
        SetRenderHost(&host_);
        TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        renderer_ = StartRenderer(kWidth, kHeight);
        impl_ = DxImpl(renderer_);
        renderer_->SetViewport(TRect(0, 0, kWidth, kHeight));
        manager_ = std::make_unique<TAssetManager>();
        RegisterTextureFactories(*manager_);
    }
    void TearDown() override {
        // Teardown runs roughly in reverse of SetUp: the manager goes before the renderer, and the
        // video host goes last of the three because the device belongs to it.
        manager_.reset();
        if (renderer_) TRenderer::DestroyInstance();
        SetRenderHost(nullptr);
        if (adapter_) adapter_->SetCaps(savedCaps_);
        video_.reset();
        ClearSettings();
        FileLayerTest::TearDown();
    }

    // Registers the files written so far.
    void Mount() { InitFileSystem(); }

    // Writes a PNG of 0xAARRGGBB texels (rows top first) below the working folder.
    void WritePngFile(const std::string& relative, std::uint32_t width, std::uint32_t height,
                      const std::vector<std::uint32_t>& texels) {
        TMemoryImageSink sink;
        ASSERT_TRUE(EncodePng(sink, relative.c_str(), width, height, width * 4,
                              reinterpret_cast<const std::uint8_t*>(texels.data())));
        // Building the string from an iterator range keeps zero bytes, which a C string conversion
        // would cut off at.
        Write(relative, std::string(sink.Bytes().begin(), sink.Bytes().end()));
    }
    void WriteJpegFile(const std::string& relative, std::uint32_t width, std::uint32_t height, std::uint32_t color) {
        // Widening to size_t first keeps the product from wrapping in 32 bits.
        const std::vector<std::uint32_t> texels(std::size_t{width} * height, color);
        TMemoryImageSink sink;
        ASSERT_TRUE(EncodeJpeg(sink, relative.c_str(), 1.0f, width, height, width * 4,
                               reinterpret_cast<const std::uint8_t*>(texels.data())));
        Write(relative, std::string(sink.Bytes().begin(), sink.Bytes().end()));
    }

    // The texture's image pixels through a read-only lock (empty when it does not lock).
    static std::vector<std::uint32_t> ReadTexels(TTexture& texture) {
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        if (!texture.Lock(&pixels, &pitch, 1)) return {};
        std::vector<std::uint32_t> out;
        // The pitch counts texels, not bytes, because it indexes a 32-bit pointer. With a pitch of
        // 8, texel (3, 2) is element 2 * 8 + 3 = 19. The copy drops row padding, so the result is
        // tightly packed.
        for (std::uint32_t y = 0; y < texture.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < texture.GetWidth(); ++x) out.push_back(pixels[y * pitch + x]);
        texture.Unlock();
        return out;
    }
    // Takes the same packed layout ReadTexels returns; texels must hold at least width * height
    // entries.
    static void FillTexels(TTexture& texture, const std::vector<std::uint32_t>& texels) {
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(texture.Lock(&pixels, &pitch, 2));
        for (std::uint32_t y = 0; y < texture.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < texture.GetWidth(); ++x)
                pixels[y * pitch + x] = texels[y * texture.GetWidth() + x];
        texture.Unlock();
    }

    // Replaces the three size-restriction bits with the given ones and leaves the other caps
    // alone. Starting from savedCaps_ means repeated calls do not accumulate; passing 0 lifts all
    // three restrictions.
    void SetTextureCaps(std::uint32_t textureCaps) {
        host::D3DCAPS9 caps = savedCaps_;
        caps.TextureCaps = (caps.TextureCaps & ~(host::D3DPTEXTURECAPS_POW2 | host::D3DPTEXTURECAPS_SQUAREONLY |
                                                 host::D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) |
                           textureCaps;
        adapter_->SetCaps(caps);
    }

    void BeginFrame() {
        ASSERT_TRUE(renderer_->BeginDraw());
        ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kBackground, 1.0f, 0), host::D3D_OK);
        ASSERT_TRUE(renderer_->Begin2d());
        renderer_->Get2dEffect()->SetBlendMode(kBlendOpaque);
    }
    // Ends the frame, answering the back buffer's pixels as drawn.
    std::vector<std::uint32_t> EndFrame() {
        renderer_->End2d();
        // Flushed before the read so that draws still held in the cache reach the back buffer, and
        // read before EndDraw closes the frame.
        renderer_->GetData()->GetDrawCache()->Flush();
        std::vector<std::uint32_t> pixels = ReadBackBuffer();
        renderer_->EndDraw(1);
        return pixels;
    }
    // Draws the texture scaled by the factor with its top-left corner at (x, y), then reads the frame.
    std::vector<std::uint32_t> DrawAt(TTexture& texture, float x, float y, float scale) {
        BeginFrame();
        TDrawSpec spec(TVec2(x, y), 1.0f, scale, TDrawSpec::kAnchor);
        texture.Draw(spec);
        return EndFrame();
    }

    // Also updates readWidth_, which At needs to find a row.
    std::vector<std::uint32_t> ReadBackBuffer() { return host::testing::ReadRenderTarget(device_, &readWidth_); }
    // Rows are readWidth_ pixels apart: at width 128, (3, 2) is element 259. Coordinates are not
    // range-checked.
    std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) const {
        return pixels[std::size_t(y) * readWidth_ + x];
    }

    std::unique_ptr<host::video::VideoHost> video_;
    host::D3DPRESENT_PARAMETERS params_{};
    host::DeviceBase* device_ = nullptr;
    std::shared_ptr<host::Adapter> adapter_;
    host::D3DCAPS9 savedCaps_{};
    DeviceRenderHost host_;
    TRenderer* renderer_ = nullptr;
    TDxRendererImpl* impl_ = nullptr;
    std::unique_ptr<TAssetManager> manager_;
    std::uint32_t readWidth_ = kWidth;
};

}  // namespace TS50::testing
