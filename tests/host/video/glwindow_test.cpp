#include "host/video/glwindow.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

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

// The raster thread count the software rasteriser is given: what the video start leaves in LP_NUM_THREADS (the
// rasteriser reads it as its library loads; its threads name themselves only once they run, so counting them would
// measure the scheduler). Each case starts video in a process of its own, whose exit code is the count (0: none
// set); it may use the first `cores` of the cores this one may use.
TEST_F(VideoHostTest, TheSoftwareRasteriserLeavesACoreToTheDrawingThreadUnlessTheUserChoseItsThreads) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int cores;
        const char* userSetting;
        int rasterThreads;
    };
    for (const Case& c :
         {Case{1, nullptr, 0}, Case{2, nullptr, 1}, Case{3, nullptr, 2}, Case{2, "2", 2}, Case{3, "1", 1}}) {
        if (CPU_COUNT(&allowed) < c.cores) continue;
        SCOPED_TRACE(std::to_string(c.cores) + " cores, setting " + (c.userSetting ? c.userSetting : "none"));
        EXPECT_EXIT(
            {
                cpu_set_t some;
                CPU_ZERO(&some);
                for (int cpu = 0, taken = 0; taken < c.cores; ++cpu) {
                    if (CPU_ISSET(cpu, &allowed)) {
                        CPU_SET(cpu, &some);
                        ++taken;
                    }
                }
                sched_setaffinity(0, sizeof some, &some);
                if (c.userSetting != nullptr) {
                    setenv("LP_NUM_THREADS", c.userSetting, 1);
                } else {
                    unsetenv("LP_NUM_THREADS");
                }
                auto window = GlWindow::Open("test", 64, 48, true, true);
                const char* threads = getenv("LP_NUM_THREADS");
                _exit(window == nullptr ? 100 : threads != nullptr ? std::atoi(threads) : 0);
            },
            ::testing::ExitedWithCode(c.rasterThreads), "");
    }
}

}  // namespace
}  // namespace host::video
