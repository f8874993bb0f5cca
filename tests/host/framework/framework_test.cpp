/*
 * Runs the application framework on two clocks that the tests move by hand, with callbacks that
 * write what happened into one list, and compares that list with the expected order. The callbacks
 * take their behaviour from globals that SetUp puts back, so a test changes them only in its body.
 * CreateDevice, DrainMessages and TakeEvents clear away what setting up caused before the part
 * under test begins. Tests that go through several rounds shut the framework down and call Init
 * again between them.
 */
#include "host/framework/framework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/win/display.h"

namespace host::framework {
namespace {

// The log that callbacks and hooks share. TakeEvents empties it, so each comparison covers only
// what happened since the one before.
std::vector<std::string> events;
std::vector<float> elapsedSeen;
// Seconds here, milliseconds in the message clock below. Both stand still until a test or the
// timer handler moves them.
double frameNow = 10.0;
DWORD messageNow = 1000;

// Message procedure behaviour, set by each test.
bool closeHandled = true;  // like the engine: WM_CLOSE does not destroy the window
// True makes MsgProc switch the mode itself, to see whether the framework then switches a second
// time.
bool appTogglesOnAltEnter = false;
int timersBeforeQuit = 0;  // > 0: the timer handler advances the clock and ends the loop after that many
// Puts another message behind each timer message, so that no two timer messages follow each other
// directly.
bool postBetweenTimers = false;
int timersSeen = 0;
int framesBeforeQuit = 0;  // > 0: the render callback ends the loop after that many frames
int framesSeen = 0;
// The back buffer formats that Acceptable says yes to; an empty list refuses them all.
std::vector<D3DFORMAT> acceptedFormats;

double FakeFrameClock() { return frameNow; }
DWORD FakeMessageClock() { return messageNow; }

// Logs the format before deciding, so that refused ones show up as well. It appears as its number:
// D3DFMT_X8R8G8B8 is 22.
bool Acceptable(D3DCAPS9*, D3DFORMAT, D3DFORMAT backBufferFormat, bool, void*) {
    events.push_back("acceptable " + std::to_string(backBufferFormat));
    for (D3DFORMAT format : acceptedFormats) {
        if (format == backBufferFormat) return true;
    }
    return false;
}
bool Modify(DeviceSettings*, void*) {
    events.push_back("modify");
    return true;
}
HRESULT Created(IDirect3DDevice9* device, const D3DSURFACE_DESC* desc, void*) {
    events.push_back("created " + std::to_string(desc->Width) + "x" + std::to_string(desc->Height));
    return device != nullptr ? D3D_OK : E_FAIL;
}
int resetFailures = 0;  // how many reset callbacks fail from now on
HRESULT Reset(IDirect3DDevice9*, const D3DSURFACE_DESC* desc, void*) {
    events.push_back("reset " + std::to_string(desc->Width) + "x" + std::to_string(desc->Height));
    // Counts down, so the failures end by themselves: 1 fails the next reset and lets the one
    // after it through.
    if (resetFailures > 0) {
        --resetFailures;
        return E_FAIL;
    }
    return D3D_OK;
}
void Lost(void*) { events.push_back("lost"); }
void Destroyed(void*) { events.push_back("destroyed"); }
void FrameMove(double, float elapsed, void*) {
    events.push_back("move");
    elapsedSeen.push_back(elapsed);
}
void FrameRender(IDirect3DDevice9* device, double, float, void*) {
    events.push_back("render");
    // A frame that draws nothing still begins and ends a scene, as the engine's frames do.
    if (SUCCEEDED(device->BeginScene())) device->EndScene();
    // Frames are counted only while a limit is set. The quit is a posted message, so the current
    // frame still finishes.
    if (framesBeforeQuit > 0 && ++framesSeen == framesBeforeQuit) PostQuitMessage(0);
}
LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing, void*) {
    if (message == WM_CLOSE) {
        events.push_back("close");
        *noFurtherProcessing = closeHandled;
    } else if (message >= WM_USER && message < WM_USER + 100) {
        events.push_back("user+" + std::to_string(message - WM_USER));
    } else if (message == WM_TIMER) {
        events.push_back("timer");
        // Moves the clock by the 250 ms period of the test's timer, so that the next timer message
        // is due at once.
        messageNow += 250;
        if (postBetweenTimers) PostMessage(window, WM_USER + 7, 0, 0);
        // The test for equality posts the quit once. With a limit of 0 it does not match, as the
        // count is at least 1 by then.
        if (++timersSeen == timersBeforeQuit) PostQuitMessage(0);
    } else if (message == WM_SYSKEYDOWN && wParam == static_cast<WPARAM>(VK_RETURN) && appTogglesOnAltEnter &&
               (lParam & KEYDATA_ALTDOWN) != 0) {
        ToggleFullScreen();
    }
    return 0;
}
void BeforeMessage() { events.push_back("hook"); }
void DeviceMarkedLost() { events.push_back("marked lost"); }
void BeforeShutdown() { events.push_back("shutdown"); }

// The sample count goes straight into the multisample type, where 0 means none.
DeviceSettings Windowed(std::uint32_t width, std::uint32_t height, std::uint32_t samples = 0) {
    DeviceSettings settings;
    settings.pp.BackBufferWidth = width;
    settings.pp.BackBufferHeight = height;
    settings.pp.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(samples);
    return settings;
}

// Takes whatever the window system has queued, so that a test starts from an empty queue.
void DrainMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
        // A quit belongs to no window, so it is taken but not dispatched. Left in the queue, it
        // would end the next loop before its first frame.
        if (msg.message != WM_QUIT) DispatchMessage(&msg);
    }
}

std::vector<std::string> TakeEvents() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
}

class FrameworkTest : public ::testing::Test {
protected:
    // SDL reads the variable when video starts, so it is set before the first test. The 0 keeps a
    // driver that the environment already names.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override {
        // The globals outlive a test, so what the last one left is put back before anything can
        // call them.
        events.clear();
        elapsedSeen.clear();
        resetFailures = 0;
        frameNow = 10.0;
        messageNow = 1000;
        closeHandled = true;
        appTogglesOnAltEnter = false;
        timersBeforeQuit = timersSeen = 0;
        framesBeforeQuit = framesSeen = 0;
        postBetweenTimers = false;
        acceptedFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
        // Clocks, callbacks and hooks go in before Init, so that whatever it sets off meets them
        // already.
        SetMessageClock(FakeMessageClock);
        SetFrameClock(FakeFrameClock);
        SetCallbackDeviceAcceptable(Acceptable);
        SetCallbackModifyDeviceSettings(Modify);
        SetCallbackDeviceCreated(Created);
        SetCallbackDeviceReset(Reset);
        SetCallbackDeviceLost(Lost);
        SetCallbackDeviceDestroyed(Destroyed);
        SetCallbackFrameMove(FrameMove);
        SetCallbackFrameRender(FrameRender);
        SetCallbackMsgProc(MsgProc);
        Hooks hooks;
        hooks.beforeMessage = BeforeMessage;
        hooks.deviceMarkedLost = DeviceMarkedLost;
        hooks.beforeShutdown = BeforeShutdown;
        SetHooks(hooks);
        ASSERT_EQ(Init(false, false, true), D3D_OK);
        SetHotkeyHandling(true, false, true);
    }

    void TearDown() override {
        // A test may have shut down already; then this only stores the exit code.
        Shutdown(0);
        // Takes what shutting down left in the queue, a quit included, so that it cannot reach the
        // next test.
        DrainMessages();
        SetHooks(Hooks());
        SetCallbackMsgProc(nullptr);
        SetFrameClock(nullptr);
        SetMessageClock(nullptr);
    }

    // A windowed device and its window, with the creation's callbacks and messages taken.
    void CreateDevice(std::uint32_t width = 320, std::uint32_t height = 240) {
        ASSERT_EQ(CreateWindow("framework test", "FrameworkTestClass"), D3D_OK);
        ASSERT_EQ(CreateDeviceFromSettings(Windowed(width, height)), D3D_OK);
        DrainMessages();
        TakeEvents();
    }
};

using Events = std::vector<std::string>;

TEST_F(FrameworkTest, DeviceLifeRunsItsCallbacksInOrder) {
    ASSERT_EQ(CreateWindow("framework test", "FrameworkTestClass"), D3D_OK);
    ASSERT_EQ(CreateDeviceFromSettings(Windowed(320, 240)), D3D_OK);
    // A first creation runs the reset callback too, right after the created one.
    EXPECT_EQ(TakeEvents(), (Events{"modify", "acceptable 22", "created 320x240", "reset 320x240"}));
    ASSERT_NE(GetD3D9Device(), nullptr);
    DrainMessages();
    TakeEvents();

    RenderFrame();
    EXPECT_EQ(TakeEvents(), (Events{"move", "render"}));

    // A loss shows at Present; the next frame resets before it moves.
    ForceDeviceLost();
    RenderFrame();
    EXPECT_EQ(TakeEvents(), (Events{"move", "render", "marked lost"}));
    // The frame that met the loss ran as usual. The lost callback waits for the next frame, just
    // before the reset.
    EXPECT_TRUE(IsDeviceLost());
    RenderFrame();
    EXPECT_EQ(TakeEvents(), (Events{"lost", "reset 320x240", "move", "render"}));
    EXPECT_FALSE(IsDeviceLost());

    // A device that cannot be reset yet waits without frames and without a second lost callback.
    ForceDeviceLost(false);
    // The first of these frames runs in full and meets the loss at its end. The second finds that
    // the device cannot be reset, marks it lost again and calls neither move nor render.
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(TakeEvents(), (Events{"move", "render", "marked lost", "marked lost"}));
    AllowDeviceReset();
    RenderFrame();
    EXPECT_EQ(TakeEvents(), (Events{"lost", "reset 320x240", "move", "render"}));

    // The shutdown hook comes first, then the window gets its close message, and then the device
    // goes: lost before destroyed.
    Shutdown(0);
    EXPECT_EQ(TakeEvents(), (Events{"shutdown", "close", "lost", "destroyed"}));
    EXPECT_EQ(GetD3D9Device(), nullptr);
    EXPECT_EQ(GetHWND(), nullptr);
    EXPECT_EQ(GetExitCode(), 0);
}

// A lost callback answers a reset that worked. The failed reset has run it already, so Shutdown
// must leave it out.
TEST_F(FrameworkTest, ShutdownAfterAFailedResetRunsOnlyDestroyed) {
    CreateDevice();
    // The device refuses two samples, so the reset fails after the lost callback and leaves the
    // device lost.
    EXPECT_TRUE(FAILED(CreateDeviceFromSettings(Windowed(320, 240, 2))));
    EXPECT_EQ(TakeEvents(), (Events{"modify", "acceptable 22", "lost", "marked lost"}));
    // Any code other than 0 would do; it shows that GetExitCode returns what Shutdown was given.
    Shutdown(3);
    EXPECT_EQ(TakeEvents(), (Events{"shutdown", "close", "destroyed"}));
    EXPECT_EQ(GetExitCode(), 3);
    Shutdown(0);  // only stores the code
    EXPECT_EQ(TakeEvents(), Events{});
    EXPECT_EQ(GetExitCode(), 0);
}

// The window shows with the first successful reset, also when the one that came with the device failed.
TEST_F(FrameworkTest, WindowShowsOnceAResetSucceeds) {
    ASSERT_EQ(CreateWindow("framework test", "FrameworkTestClass"), D3D_OK);
    // The failure comes from the reset callback, not from the device. CreateDeviceFromSettings
    // passes it on and the window stays hidden.
    resetFailures = 1;
    EXPECT_TRUE(FAILED(CreateDeviceFromSettings(Windowed(320, 240))));
    EXPECT_FALSE(IsWindowVisible(GetHWND()));
    // The frame tries the reset again by itself. The one failure is used up, so it succeeds and
    // shows the window.
    RenderFrame();
    EXPECT_FALSE(IsDeviceLost());
    EXPECT_TRUE(IsWindowVisible(GetHWND()));
}

TEST_F(FrameworkTest, ClosedWindowTakesTheDeviceWithItAndEndsTheLoop) {
    CreateDevice();
    // Lets the default handling of WM_CLOSE go on, which destroys the window.
    closeHandled = false;
    SendMessage(GetHWND(), WM_CLOSE, 0, 0);
    EXPECT_EQ(TakeEvents(), (Events{"close", "lost", "destroyed"}));
    EXPECT_EQ(GetHWND(), nullptr);
    EXPECT_EQ(GetD3D9Device(), nullptr);
    MSG msg;
    // The quit that ends a running MainLoop has to be waiting once the window is gone.
    ASSERT_NE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(FrameworkTest, MultisampleRequestsFallBackToFewerSamples) {
    ASSERT_EQ(CreateWindow("framework test", "FrameworkTestClass"), D3D_OK);
    // The retry the engine runs: lower the count by 2 until the device takes it.
    auto createWithRetry = [](std::uint32_t width, std::uint32_t samples) {
        std::vector<HRESULT> results;
        // Ends with the first success or after the try with 0 samples. The count has to start
        // even, or steps of 2 would pass over 0.
        for (int count = static_cast<int>(samples);; count -= 2) {
            results.push_back(CreateDeviceFromSettings(Windowed(width, 240, static_cast<std::uint32_t>(count))));
            if (SUCCEEDED(results.back()) || count == 0) break;
        }
        return results;
    };

    // Tries 4, 2 and 0 samples: two failures, then a success.
    std::vector<HRESULT> results = createWithRetry(320, 4);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(FAILED(results[0]) && FAILED(results[1]));
    EXPECT_EQ(results[2], D3D_OK);
    Events created = TakeEvents();
    // The failed tries must not have called the created callback, and the reset has to come last.
    EXPECT_EQ(std::count(created.begin(), created.end(), "created 320x240"), 1);
    EXPECT_EQ(created.back(), "reset 320x240");
    EXPECT_EQ(GetDeviceSettings().pp.MultiSampleType, D3DMULTISAMPLE_NONE);

    // On a device that exists the failed resets leave it lost; lost runs once, before the first try.
    DrainMessages();
    TakeEvents();
    results = createWithRetry(400, 2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], D3D_OK);
    EXPECT_EQ(TakeEvents(),
              (Events{"modify", "acceptable 22", "lost", "marked lost", "modify", "acceptable 22", "reset 400x240"}));
    EXPECT_FALSE(IsDeviceLost());
    EXPECT_EQ(GetBackBufferSurfaceDesc().Width, 400u);
}

TEST_F(FrameworkTest, BackBufferFormatFollowsTheAcceptanceCallback) {
    struct Case {
        const char* name;
        D3DFORMAT asked;
        std::vector<D3DFORMAT> accepted;
        HRESULT result;
        D3DFORMAT chosen;
    };
    // The second row asks for R5G6B5, which is refused, and ends up with X8R8G8B8. In the last row
    // no format passes, so there is no device and the chosen format is not compared.
    const Case cases[] = {
        {"asked format accepted", D3DFMT_A8R8G8B8, {D3DFMT_A8R8G8B8}, D3D_OK, D3DFMT_A8R8G8B8},
        {"16-bit refused, falls back", D3DFMT_R5G6B5, {D3DFMT_X8R8G8B8}, D3D_OK, D3DFMT_X8R8G8B8},
        {"nothing accepted", D3DFMT_X8R8G8B8, {}, D3DERR_NOTAVAILABLE, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row ends with Shutdown, so the next one has to start the framework again.
        Init(false, false, true);
        acceptedFormats = c.accepted;
        DeviceSettings settings = Windowed(320, 240);
        settings.pp.BackBufferFormat = c.asked;
        EXPECT_EQ(CreateDeviceFromSettings(settings), c.result);
        if (c.result == D3D_OK) {
            EXPECT_EQ(GetBackBufferSurfaceDesc().Format, c.chosen);
        } else {
            EXPECT_EQ(GetD3D9Device(), nullptr);
        }
        Shutdown(0);
        DrainMessages();
        TakeEvents();
    }
}

TEST_F(FrameworkTest, DisplayModeChangesRunLostThenReset) {
    CreateDevice();
    // The device exists, so new settings reset it: neither created nor destroyed appears.
    ASSERT_EQ(CreateDeviceFromSettings(Windowed(400, 300)), D3D_OK);
    EXPECT_EQ(TakeEvents(), (Events{"modify", "acceptable 22", "lost", "reset 400x300"}));
    RECT client{};
    // The client area has to follow the back buffer, not keep the size the window had.
    GetClientRect(GetHWND(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);

    // Switching either way keeps the 400 by 300 back buffer and costs one lost and one reset.
    ASSERT_EQ(ToggleFullScreen(), D3D_OK);
    EXPECT_EQ(TakeEvents(), (Events{"modify", "acceptable 22", "lost", "reset 400x300"}));
    EXPECT_FALSE(IsWindowed());
    EXPECT_TRUE(IsWindowFullscreen(GetHWND()));
    ASSERT_EQ(ToggleFullScreen(), D3D_OK);
    EXPECT_EQ(TakeEvents(), (Events{"modify", "acceptable 22", "lost", "reset 400x300"}));
    EXPECT_TRUE(IsWindowed());
    EXPECT_FALSE(IsWindowFullscreen(GetHWND()));
}

TEST_F(FrameworkTest, AltEnterTogglesOnceWhoeverSwitches) {
    for (bool appToggles : {false, true}) {
        SCOPED_TRACE(appToggles ? "the message procedure switches" : "the framework switches");
        CreateDevice();
        appTogglesOnAltEnter = appToggles;
        SendMessage(GetHWND(), WM_SYSKEYDOWN, static_cast<WPARAM>(VK_RETURN), KEYDATA_ALTDOWN);
        // Had both the procedure and the framework switched, the second switch would have brought
        // the window back, with two resets in the log.
        EXPECT_FALSE(IsWindowed());
        Events seen = TakeEvents();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "lost"), 1);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "reset 320x240"), 1);
        Shutdown(0);
        DrainMessages();
        Init(false, false, true);
    }
}

TEST_F(FrameworkTest, PausedTimeStandsStill) {
    CreateDevice();
    RenderFrame();  // the first frame starts the clock
    frameNow = 10.5;
    RenderFrame();
    EXPECT_DOUBLE_EQ(GetTime(), 0.5);

    // Pauses time but not rendering: frames go on with an elapsed time of 0 while the frame clock
    // moves from 10.5 to 11.5.
    Pause(true, false);
    frameNow = 11.5;
    RenderFrame();
    EXPECT_EQ(GetElapsedTime(), 0.0f);
    EXPECT_DOUBLE_EQ(GetTime(), 0.5);

    // The Pause key toggles the time pause off; time goes on from where it stood.
    SendMessage(GetHWND(), WM_KEYDOWN, static_cast<WPARAM>(VK_PAUSE), 0);
    EXPECT_FALSE(IsTimePaused());
    // Half a second after time went on at 11.5, so the time is 0.5 + 0.5 = 1.0 and the second
    // spent paused does not count.
    frameNow = 12.0;
    RenderFrame();
    EXPECT_DOUBLE_EQ(GetTime(), 1.0);
    // One entry for each frame: 0 for the first, 10.5 - 10.0, 0 while paused, and 12.0 - 11.5.
    EXPECT_EQ(elapsedSeen, (std::vector<float>{0.0f, 0.5f, 0.0f, 0.5f}));

    // Paused rendering skips the whole frame.
    TakeEvents();
    Pause(false, true);
    RenderFrame();
    EXPECT_EQ(TakeEvents(), Events{});
    Pause(false, false);
    RenderFrame();
    EXPECT_EQ(TakeEvents(), (Events{"move", "render"}));
}

TEST_F(FrameworkTest, LoopRendersWhenTheQueueRunsEmpty) {
    CreateDevice();
    for (int i = 1; i <= 3; ++i) PostMessage(GetHWND(), WM_USER + i, 0, 0);
    // The one frame posts the quit, which the loop then takes as its last message.
    framesBeforeQuit = 1;
    ASSERT_EQ(MainLoop(), D3D_OK);
    // The hook runs before every message taken, the quit message included.
    EXPECT_EQ(TakeEvents(),
              (Events{"hook", "user+1", "hook", "user+2", "hook", "user+3", "hook", "move", "render", "hook"}));
}

// A quit waiting when the loop starts ends it before any frame, and goes with it: the thread's next loop runs.
TEST_F(FrameworkTest, AQuitWaitingBeforeTheLoopEndsItAtOnceAndOnlyIt) {
    CreateDevice();
    PostQuitMessage(0);
    ASSERT_EQ(MainLoop(), D3D_OK);
    EXPECT_EQ(TakeEvents(), Events{});
    // PM_NOREMOVE only looks. A quit still in the queue would end the second loop before its
    // frame.
    MSG msg;
    EXPECT_EQ(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE), 0) << "the quit is still waiting";
    framesBeforeQuit = 1;
    ASSERT_EQ(MainLoop(), D3D_OK);
    const Events seen = TakeEvents();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "render"), seen.end());
}

TEST_F(FrameworkTest, LoopRendersAfterEverySecondTimerMessageInARow) {
    struct Case {
        const char* name;
        bool postBetweenTimers;
        int timers;
        int frames;
    };
    // Six timer messages in a row give a frame after the second, fourth and sixth. In the other
    // row the message posted behind each timer breaks the run, and the queue does not run empty
    // either, so no frame comes at all.
    const Case cases[] = {
        {"timers only", false, 6, 3},
        {"another message between timers", true, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateDevice();
        postBetweenTimers = c.postBetweenTimers;
        timersBeforeQuit = c.timers;
        // The row before left its own count here, and the quit is posted only when the count
        // equals the limit.
        timersSeen = 0;
        ASSERT_NE(SetTimer(GetHWND(), 1, 250, nullptr), 0u);
        messageNow += 250;  // due at once, so that the queue is never empty
        ASSERT_EQ(MainLoop(), D3D_OK);
        Events seen = TakeEvents();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "timer"), c.timers);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "render"), c.frames);
        Shutdown(0);
        DrainMessages();
        Init(false, false, true);
    }
}

TEST_F(FrameworkTest, LoopStartsOnlyWithAWindowAndADevice) {
    // A device was asked for and refused: no loop, and the exit code tells.
    ASSERT_EQ(CreateWindow("framework test", "FrameworkTestClass"), D3D_OK);
    // Four samples are refused and nothing retries with fewer, so the window stands without a
    // device.
    EXPECT_TRUE(FAILED(CreateDeviceFromSettings(Windowed(320, 240, 4))));
    EXPECT_EQ(MainLoop(), E_FAIL);
    EXPECT_EQ(GetExitCode(), 1);
    Shutdown(0);
    DrainMessages();
    TakeEvents();

    // None was ever asked for: the default windowed device of the window's size is made first.
    Init(false, false, true);
    // Waits in the queue beforehand, so that the loop makes the device and then ends.
    PostQuitMessage(0);
    EXPECT_EQ(MainLoop(), D3D_OK);
    Events seen = TakeEvents();
    // No window was created after this Init either, so the loop makes it as well, at the default
    // size.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "created 640x480"), seen.end());
    EXPECT_NE(GetD3D9Device(), nullptr);
}

}  // namespace
}  // namespace host::framework
