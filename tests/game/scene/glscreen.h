#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "host/d3d9/devicebase.h"
#include "host/video/glwindow.h"
#include "platform/render/dxtexturedata.h"
#include "tests/host/d3d9/readback.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace game_test {

// An offscreen GL device of the game's width (or less) with the renderer and an asset manager that makes
// textures, for drawing game objects and reading the pixels back. Open it in SetUp, close it in TearDown.
class GlScreen {
public:
    static constexpr std::uint32_t kBackground = 0xFF000000u;

    void Open(const char* title, int width, int height) {
        width_ = width;
        video_ = host::testing::OpenOffscreenVideo(title, width, height);
        ASSERT_TRUE(video_) << "no offscreen GL device";
        device_ = static_cast<host::DeviceBase*>(video_->Device());
        host_.d3d = video_->Direct3D();
        host_.device = device_;
        host_.Install();
        TS50::TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        renderer_ = TS50::testing::StartRenderer(width, height);
        assets_ = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterTextureFactories(*assets_);
    }
    void Close() {
        assets_.reset();
        if (renderer_) TS50::TRenderer::DestroyInstance();
        renderer_ = nullptr;
        video_.reset();
    }

    // One frame on the background colour inside a 2D block; answers the pixels, rows top first.
    std::vector<std::uint32_t> Frame(const std::function<void()>& draw) {
        EXPECT_TRUE(renderer_->BeginDraw());
        EXPECT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kBackground, 1.0f, 0), host::D3D_OK);
        EXPECT_TRUE(renderer_->Begin2d());
        draw();
        renderer_->End2d();
        renderer_->GetData()->GetDrawCache()->Flush();
        std::uint32_t width = 0;
        std::vector<std::uint32_t> pixels = host::testing::ReadRenderTarget(device_, &width);
        renderer_->EndDraw(1);
        EXPECT_EQ(width, static_cast<std::uint32_t>(width_));
        return pixels;
    }
    std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width_ + x];
    }

    // PNG bytes of 0xAARRGGBB texels, rows top first.
    static std::string Png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& texels) {
        TS50::TMemoryImageSink sink;
        EXPECT_TRUE(TS50::EncodePng(sink, "t.png", width, height, width * 4,
                                    reinterpret_cast<const std::uint8_t*>(texels.data())));
        return std::string(sink.Bytes().begin(), sink.Bytes().end());
    }

private:
    int width_ = 0;
    std::unique_ptr<host::video::VideoHost> video_;
    host::DeviceBase* device_ = nullptr;
    TS50::testing::DeviceRenderHost host_;
    TS50::TRenderer* renderer_ = nullptr;
    std::unique_ptr<TS50::TAssetManager> assets_;
};

}  // namespace game_test
