/*
 * Checks the full-screen switches that must finish without touching the device, and the device
 * query when no platform exists. A fake platform answers from two flags that each case sets, and
 * counts the requests for a new device window. A case passes only if the result is right, the
 * count is still 0 and the back-buffer size has not moved.
 */
#include "core/system/platformdata.h"

#include <gtest/gtest.h>

#include "core/base/settings.h"
#include "core/system/platform.h"

namespace platformdata_test {

using namespace TS50;

// A platform whose window state and desktop the test sets; it records mode changes instead of making them.
class FakePlatformData final : public TPlatformData {
public:
    bool SetClipboardText(const TString&) override { return false; }
    TString GetClipboardText() const override { return TString(); }
    void PostQuit(int) override {}
    void RequestClose() override {}
    // Makes no window and reports failure; the count shows that a switch got this far.
    bool CreateDeviceWindow(int, int, bool, bool, int) override {
        ++modeChanges;
        return false;
    }
    bool IsWindowedNow() const override { return windowed; }
    bool SizeFitsDesktop(int, int) const override { return fits; }
    bool IsDeviceReady() const override { return true; }
    int GetDeviceMultisample() const override { return 0; }
    void SetCursor(const std::shared_ptr<TTexture>&, int, int) override {}
    void SetCursorVisible(bool) override {}
    void ShowSystemArrowCursor() override {}
    void ReleaseMouseCapture() override {}
    void SetDialogBoxMode(bool) override {}
    void OnSettingChanged(const TString&, const TString&) override {}

    bool windowed = false;
    bool fits = false;
    int modeChanges = 0;
};

// Switches that need no mode change, or must be refused, leave the device and the back-buffer size alone.
TEST(PlatformData, FullscreenSwitchesThatChangeNothing) {
    struct Case {
        const char* name;
        // The first two cases already have the wanted state and succeed even though fits is false,
        // so the desktop size must not decide them. The third leaves full screen for an 800 by 600
        // window that does not fit, and is refused.
        bool windowedNow;
        bool fits;
        bool wantFullscreen;
        bool result;
    } cases[] = {
        {"already full screen", false, false, true, true},
        {"already windowed", true, false, false, true},
        {"window larger than the desktop", false, false, false, false},
    };
    // Starts from empty settings, so values left by another test cannot affect the switch.
    ClearSettings();
    for (const Case& c : cases) {
        FakePlatformData data;
        data.windowed = c.windowedNow;
        data.fits = c.fits;
        data.width = 800;
        data.height = 600;
        // Deliberately unlike the 800 by 600 window size, so a switch that copied one to the other
        // would show.
        data.backBufferWidth = 1024;
        data.backBufferHeight = 640;
        EXPECT_EQ(data.SetFullscreen(c.wantFullscreen), c.result) << c.name;
        EXPECT_EQ(data.modeChanges, 0) << c.name;
        EXPECT_EQ(data.backBufferWidth, 1024) << c.name;
        EXPECT_EQ(data.backBufferHeight, 640) << c.name;
    }
}

TEST(PlatformData, DeviceCountsAsReadyWithoutAPlatform) {
    // The premise of the test: if a platform were present, the next line would be checking
    // something else.
    ASSERT_EQ(GetPlatform(), nullptr);
    EXPECT_TRUE(IsDeviceReady());
}

}  // namespace platformdata_test
