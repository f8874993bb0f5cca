// SDL's offscreen driver draws into an EGL pbuffer made at the window's first size; a resize leaves it so.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/d3d9/gldevice.h"
#include "host/gl/functions.h"
#include "host/video/glwindow.h"
#include "tests/support/offscreenvideo.h"

namespace host::video {
namespace {

TEST(OffscreenWindowSize, ResizedWindowReportsThePbufferItDrawsIntoAndItsDevicePresentsScaled) {
    auto host = testing::OpenOffscreenVideo("test", 64, 48);
    ASSERT_TRUE(host);
    auto* device = dynamic_cast<GlDevice*>(host->Device());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->BackBufferInWindow());

    SDL_SetWindowSize(host->Window().Window(), 96, 72);
    int width = 0, height = 0;
    host->Window().GetDrawableSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    // A back buffer of the window's new size is drawn into its texture and presented scaled into the pbuffer.
    D3DPRESENT_PARAMETERS params = VideoHost::ToDeviceParameters(testing::OffscreenParameters(96, 72));
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_FALSE(device->BackBufferInWindow());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    const D3DRECT top{0, 0, 96, 36};
    device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    gl::Functions gl;
    ASSERT_TRUE(gl.Load([](void* w, const char* name) { return static_cast<DeviceWindow*>(w)->GetProcAddress(name); },
                        &host->Window()));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.ReadBuffer(GL_BACK);
    std::uint32_t topRight = 0, bottomRight = 0;
    gl.ReadPixels(63, 47, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &topRight);
    gl.ReadPixels(63, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &bottomRight);
    EXPECT_EQ(topRight & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bottomRight & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
}  // namespace host::video
