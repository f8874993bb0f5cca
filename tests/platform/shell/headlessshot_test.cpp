/*
 * Runs the shell through EngineMain on SDL's offscreen driver with a tiny game that clears its
 * screen to one colour, and checks when the headless options save a picture and request a close.
 * The callbacks are plain functions, so they reach the fixture's ShotRun through gShotRun. Each
 * update counts a frame and the frame clock is computed from that count, so the seconds in the
 * options are counted in frames, not real time. A run ends with Quit, called on a close request or
 * by the update's own limit, and the tests then read what ShotRun recorded.
 */
#include "platform/shell/headlessshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/base/settings.h"
#include "core/image/imagefile.h"
#include "core/render/renderer.h"
#include "core/system/engineevent.h"
#include "core/system/platform.h"
#include "host/framework/framework.h"
#include "platform/shell/enginemain.h"
#include "tests/host/os/tempfolder.h"

namespace TS50 {
namespace {

constexpr int kShotWidth = 320, kShotHeight = 240;
constexpr std::uint32_t kColour = 0xFF3366CCu;
// The test ends a run that has not ended by then.
constexpr int kLastFrame = 200;

// One run of the shell with a game that clears its screen to kColour, on a frame clock of 50 ms per frame.
struct ShotRun {
    std::string screenshot;
    int frames = 0;
    int savedAt = -1;  // the first frame that found the screenshot on disk
    bool closeRequested = false;
    bool endedByTest = false;
};
ShotRun* gShotRun = nullptr;

// Frame 10 reads as 0.5 s however long the frames really took.
double FrameClock() { return 0.05 * gShotRun->frames; }

bool ShotInit(const char*) { return GetPlatform()->SetDisplayMode(kShotWidth, kShotHeight, false, false, 0); }
bool ShotEvent(TEngineEvent* event) {
    if (event->kind == kEventCloseRequest) {
        gShotRun->closeRequested = true;
        GetPlatform()->Quit(0);
    }
    return true;
}
void ShotUpdate(float) {
    ShotRun& run = *gShotRun;
    ++run.frames;
    if (run.screenshot.empty()) run.screenshot = (GetSetting("userdata") + "/screenshot.png").CStr();
    if (run.savedAt < 0 && std::filesystem::exists(run.screenshot)) run.savedAt = run.frames;
    // Ten more frames after the file appears leave time for a close request to arrive first. A
    // file found in frame 4 ends the run in frame 14, with endedByTest set.
    if (run.frames == kLastFrame || (run.savedAt >= 0 && run.frames == run.savedAt + 10)) {
        run.endedByTest = true;
        GetPlatform()->Quit(0);
    }
}
void ShotDraw() {
    TRenderer* renderer = TRenderer::Instance();
    if (!renderer->BeginDraw()) return;
    host::framework::GetD3D9Device()->Clear(0, nullptr, host::D3DCLEAR_TARGET, kColour, 1.0f, 0);
    renderer->EndDraw(1);
}

class HeadlessShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_FALSE(folder_.path().empty());
        setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
        // FrameClock dereferences gShotRun, so the pointer is set before the clock is installed,
        // and TearDown removes the clock before it clears the pointer.
        gShotRun = &run_;
        host::framework::SetFrameClock(FrameClock);
    }
    void TearDown() override {
        host::framework::SetFrameClock(nullptr);
        gShotRun = nullptr;
        // Settings are global to the process, so values left by one test would reach the next.
        for (const char* key : {"headlessscreenshot", "headlessseconds", "headlessuntilclosed"}) SetSetting(key, "");
    }

    int Start(const char* options) {
        // The options are appended to an existing setting, which is why callers start theirs with
        // '&'.
        std::string line = std::string("--multiple options=vsyncwinmode=0") + options;
        return EngineMain(nullptr, nullptr, line.data(), 1, ShotInit, ShotEvent, ShotDraw, ShotUpdate, nullptr, true);
    }

    ShotRun run_;
    host_test::TempFolder folder_;
};

TEST_F(HeadlessShotTest, TheScreenIsSavedAfterItsSecondsAndTheProgramAskedToClose) {
    ASSERT_EQ(Start("&headlessscreenshot=1&headlessseconds=0.5"), 0);
    EXPECT_TRUE(run_.closeRequested);
    EXPECT_FALSE(run_.endedByTest);
    // 0.5 s of 50 ms frames, then the frame that is captured and the one that saves it.
    EXPECT_GE(run_.frames, 10);
    EXPECT_LE(run_.frames, 14);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(ReadPng(("::" + run_.screenshot).c_str(), &pixels, &width, &height, nullptr));
    EXPECT_EQ(width, static_cast<std::uint32_t>(kShotWidth));
    EXPECT_EQ(height, static_cast<std::uint32_t>(kShotHeight));
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{kShotWidth - 1, kShotHeight - 1}, std::pair{kShotWidth / 2, 7}}) {
        // Pixels are four bytes each, blue first. For x = 160, y = 7 the offset is (7 * 320 + 160)
        // * 4 = 9600.
        const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
        const std::uint32_t rgb = static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
        EXPECT_EQ(rgb, kColour & 0xFFFFFFu) << std::hex << rgb << " at " << std::dec << x << "," << y;
    }
    FreePngPixels(pixels);
}

TEST_F(HeadlessShotTest, UntilClosedTheProgramRunsOnAfterTheScreenshot) {
    ASSERT_EQ(Start("&headlessscreenshot=1&headlessseconds=0.1&headlessuntilclosed=1"), 0);
    // The clock reaches 0.1 s in frame 2; the upper bound leaves a few frames for capturing and
    // saving.
    EXPECT_GE(run_.savedAt, 2);
    EXPECT_LE(run_.savedAt, 6);
    EXPECT_TRUE(run_.endedByTest);
    EXPECT_FALSE(run_.closeRequested);
}

TEST_F(HeadlessShotTest, WithoutTheSettingNoScreenshotIsTaken) {
    ASSERT_EQ(Start("&headlessseconds=0.1"), 0);
    // No file appears, so savedAt stays -1 and the run goes on to kLastFrame.
    EXPECT_TRUE(run_.endedByTest);
    EXPECT_EQ(run_.savedAt, -1);
    EXPECT_FALSE(std::filesystem::exists(run_.screenshot));
}

}  // namespace
}  // namespace TS50
