#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace TS50::testing {

// A stand-alone window manager with its window script over a screen on the offscreen GL device, in a temp folder
// with a debug log, and a full-screen dialog for the test's windows. Draw renders the modal windows, then the
// top-level windows, as a frame and reads it back.
class WindowDrawTest : public file_test::FileLayerTest {
protected:
    WindowDrawTest(int width, int height) : mWidth(width), mHeight(height) {}

    void SetUp() override {
        FileLayerTest::SetUp();
        video_ = host::testing::OpenOffscreenVideo("windows", mWidth, mHeight);
        ASSERT_TRUE(video_) << "no offscreen GL device";
        renderHost_.d3d = video_->Direct3D();
        renderHost_.device = video_->Device();
        renderHost_.Install();
        renderer_ = StartRenderer(mWidth, mHeight);
        manager_ = std::make_unique<TWindowManager>();
        manager_->SetScreen(mWidth, mHeight);
        script_ = std::make_unique<TWindowScript>();
        manager_->SetScript(script_.get());
        dialog_ = new TModalWindow();
        dialog_->SetSize(mWidth, mHeight);
        manager_->PushModal(dialog_);
    }
    void TearDown() override {
        manager_.reset();
        script_.reset();
        if (renderer_) TRenderer::DestroyInstance();
        FileLayerTest::TearDown();
    }

    void Draw() {
        std::shared_ptr<TTexture> target = TTexture::Create(mWidth, mHeight, true, 1);
        ASSERT_TRUE(target);
        ASSERT_TRUE(renderer_->BeginRenderTarget(target));
        renderer_->FillRect(TRect(0, 0, mWidth, mHeight), TColor(0.0f, 0.0f, 0.0f, 1.0f), nullptr);
        renderer_->PushClipRect(TRect(0, 0, mWidth, mHeight));
        manager_->DrawModals();
        for (auto it = manager_->GetTopLevelWindows().Begin(); it != manager_->GetTopLevelWindows().End(); ++it) {
            (*it)->DrawTree();
        }
        renderer_->PopClipRect();
        renderer_->EndRenderTarget();
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(target->Lock(&pixels, &pitch, 1));
        pixels_.assign(static_cast<std::size_t>(mWidth) * mHeight, 0);
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x) pixels_[y * mWidth + x] = pixels[y * pitch + x];
        target->Unlock();
    }
    // 0xAARRGGBB of the last frame drawn.
    std::uint32_t At(int x, int y) const { return pixels_[y * mWidth + x]; }
    // The pixels of the last frame inside the rectangle that pass the test.
    template <class Test>
    int Count(const TRect& r, Test test) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) count += test(At(x, y)) ? 1 : 0;
        return count;
    }

    static std::string Log() { return ReadFile(GetLogFileName().CStr()); }

    const int mWidth, mHeight;
    std::unique_ptr<host::video::VideoHost> video_;
    DeviceRenderHost renderHost_;
    TRenderer* renderer_ = nullptr;
    std::unique_ptr<TWindowManager> manager_;
    std::unique_ptr<TWindowScript> script_;
    TModalWindow* dialog_ = nullptr;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace TS50::testing
