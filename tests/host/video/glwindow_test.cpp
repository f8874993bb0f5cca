#include "host/video/glwindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/gl/functions.h"
#include "host/os/log.h"
#include "host/video/sdlsurface.h"

namespace host::video {
namespace {

void* Load(void* window, const char* name) { return static_cast<GlWindow*>(window)->GetProcAddress(name); }

std::vector<std::string> gLogLines;
void KeepLogLine(const char* line) { gLogLines.emplace_back(line); }

class VideoHostTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

TEST_F(VideoHostTest, OpensAWindowWithACompatibilityContextAndReportsGlErrorsWithTheirPlace) {
    auto window = GlWindow::Open("test", 64, 48, true, true);
    ASSERT_TRUE(window) << "no offscreen GL context: check SDL_VIDEODRIVER=offscreen, EGL and Mesa's drivers";
    gl::Functions gl;
    ASSERT_TRUE(gl.Load(&Load, window.get()));
    const std::string version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
    int width = 0, height = 0;
    window->GetDrawableSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

#ifndef NDEBUG
    gLogLines.clear();
    SetLogSink(&KeepLogLine);
    gl.Enable(0xFFFF);  // not a capability
    const int line = __LINE__ + 1;
    EXPECT_FALSE(HOST_GL_CHECK(gl));
    SetLogSink(nullptr);
    const std::vector<std::string> lines = gLogLines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("GL error 0x500"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("glwindow_test.cpp, Line " + std::to_string(line)), std::string::npos) << lines[0];
#endif
}

TEST_F(VideoHostTest, MakesADeviceFromThePresentationRecordAndPresentsUpright) {
    PresentationParameters parameters;
    parameters.width = 64;
    parameters.height = 48;
    parameters.vsync = false;
    auto host = VideoHost::Create("test", parameters, true);
    ASSERT_TRUE(host);
    const D3DPRESENT_PARAMETERS device = VideoHost::ToDeviceParameters(parameters);
    EXPECT_EQ(device.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(host->Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    back->Release();
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 48u);

    // Top rows red, the rest blue; after Present the window's top row (GL's last) is red.
    host->Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    D3DRECT top{0, 0, 64, 8};
    host->Device()->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    ASSERT_EQ(host->Device()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    gl::Functions gl;
    ASSERT_TRUE(gl.Load(&Load, &host->Window()));
    // The offscreen driver draws into a single pbuffer, so the presented picture can still be read.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.ReadBuffer(GL_BACK);
    std::uint32_t topRow = 0, bottomRow = 0;
    gl.ReadPixels(5, 47, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &topRow);
    gl.ReadPixels(5, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &bottomRow);
    EXPECT_EQ(topRow & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bottomRow & 0xFFFFFF, 0x0000FFu);
}

TEST_F(VideoHostTest, TellsTheStringsOfTheCurrentContextAndNoneWithoutOne) {
    auto window = GlWindow::Open("test", 64, 48, true, true);
    ASSERT_TRUE(window) << "no offscreen GL context";
    gl::Functions gl;
    ASSERT_TRUE(gl.Load(&Load, window.get()));
    for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const std::string text = CurrentGlString(name);
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_EQ(text, reinterpret_cast<const char*>(gl.GetString(name))) << name;
    }
    window.reset();
    EXPECT_EQ(CurrentGlString(GL_RENDERER), "");
}

}  // namespace
}  // namespace host::video
