/*
 * Runs an application's window, Direct3D 9 device and frame loop on top of SDL, calling back into
 * the application along the way. One State, reached through S(), holds the registrations, the
 * window, the device and the pause counts. A device request passes through the modify and
 * acceptable callbacks, gets a window if there is none, then creates the device or resets the
 * existing one. MainLoop dispatches messages and calls RenderFrame when the queue is empty, which
 * recovers a lost device, advances time, moves, renders and presents. Shutdown takes down the
 * device, the surface, the window and then the Direct3D object.
 */
#include "host/framework/framework.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "host/d3d9/devicebase.h"
#include "host/d3d9/direct3d.h"
#include "host/framework/windowsurface.h"
#include "host/os/clock.h"
#include "host/os/log.h"
#include "host/os/thread.h"
#include "host/win/cursor.h"
#include "host/win/display.h"

namespace host::framework {
namespace {

template <typename Callback>
struct Registered {
    Callback callback = nullptr;
    void* context = nullptr;
};

struct State {
    // Guards what the getters read; held only for short reads and writes, never across callbacks or messages.
    std::recursive_mutex lock;

    bool initialized = false;
    bool showMsgBoxOnError = true;
    bool threadSafe = true;
    IDirect3D9* d3d = nullptr;

    Registered<IsDeviceAcceptableCallback> acceptable;
    Registered<ModifyDeviceSettingsCallback> modify;
    Registered<DeviceCreatedCallback> created;
    Registered<DeviceResetCallback> reset;
    Registered<DeviceLostCallback> lost;
    Registered<DeviceDestroyedCallback> destroyed;
    Registered<FrameMoveCallback> frameMove;
    Registered<FrameRenderCallback> frameRender;
    Registered<MsgProcCallback> msgProc;
    Hooks hooks;

    bool altEnterToggles = true;
    bool escapeToQuit = true;
    bool pauseTogglesTime = true;
    bool showCursorWhenFullScreen = false;
    bool clipCursorWhenFullScreen = false;
    bool shortcutsInFullScreen = false;
    bool shortcutsInWindow = true;

    HWND window = nullptr;
    // Handed to CreateDevice as a raw pointer while this member keeps ownership, so it has to
    // outlive the device; ForgetWindow cleans up the device before it resets this.
    std::unique_ptr<WindowSurface> surface;
    IDirect3DDevice9* device = nullptr;
    DeviceSettings settings;
    // Set by a request even when that request then fails, so ReadyForLoop makes its default device
    // only if the application never asked for one.
    bool deviceRequested = false;
    bool objectsCreated = false;
    // True from a completed reset until the next lost stage. With objectsCreated it decides which
    // of the lost and destroyed callbacks are still due.
    bool objectsReset = false;
    bool deviceLost = false;
    int insideDeviceCallback = 0;
    bool insideMainLoop = false;
    bool shuttingDown = false;

    int timePauses = 0;
    int renderingPauses = 0;
    bool minimized = false;
    bool active = true;
    double time = 0.0;
    float elapsed = 0.0f;
    double lastClock = -1.0;
    FrameClock clock = nullptr;

    int exitCode = 0;
    bool dialogBoxMode = false;
};

State& S() {
    static State* state = new State();  // reachable from static destructors that still ask for the device
    return *state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Counts nested entries into device callbacks. While the count is above zero,
// CreateDeviceFromSettings and MainLoop refuse to run and RenderFrame returns at once, so the
// device is not reset or drawn under a callback that is using it. The destructor lowers the count
// on early returns too. Frame and message callbacks run without this scope and may request device
// changes.
struct DeviceCallbackScope {
    DeviceCallbackScope() { ++S().insideDeviceCallback; }
    ~DeviceCallbackScope() { --S().insideDeviceCallback; }
};

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The text goes to the log in every case, and to a message box only if Init allowed it and SDL has
// a video driver with a visible screen. Under the offscreen or dummy driver nobody could dismiss a
// modal box.
void ReportFatal(const char* text) {
    Log("Framework: %s", text);
    State& s = S();
    if (!s.showMsgBoxOnError) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
}

// The hook runs after the lock is released, and it can run many times for one loss: RenderFrame
// calls this again each time TestCooperativeLevel still reports the device lost.
void MarkDeviceLost() {
    State& s = S();
    {
        Lock hold(s.lock);
        s.deviceLost = true;
    }
    if (s.hooks.deviceMarkedLost != nullptr) s.hooks.deviceMarkedLost();
}

D3DSURFACE_DESC DescribeBackBuffer(IDirect3DDevice9* device, const DeviceSettings& settings) {
    D3DSURFACE_DESC desc{settings.pp.BackBufferFormat, D3DRTYPE_SURFACE,
                         D3DUSAGE_RENDERTARGET,        D3DPOOL_DEFAULT,
                         settings.pp.MultiSampleType,  settings.pp.MultiSampleQuality,
                         settings.pp.BackBufferWidth,  settings.pp.BackBufferHeight};
    IDirect3DSurface9* backBuffer = nullptr;
    if (device != nullptr && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        backBuffer->GetDesc(&desc);
        backBuffer->Release();  // a reference held across a reset would make it fail
    }
    return desc;
}

// The first back-buffer format the application accepts: the asked one, else X8R8G8B8.
bool ChooseAcceptableFormat(DeviceSettings* settings) {
    State& s = S();
    if (s.acceptable.callback == nullptr) return true;
    D3DCAPS9 caps{};
    s.d3d->GetDeviceCaps(settings->AdapterOrdinal, settings->DeviceType, &caps);
    // Asked for R5G6B5, the callback sees that format and then X8R8G8B8; asked for X8R8G8B8, it
    // sees it once, because the break below stops the second, identical try. The accepted format
    // is written back into the settings, and a refusal leaves them untouched.
    D3DFORMAT candidates[] = {settings->pp.BackBufferFormat, D3DFMT_X8R8G8B8};
    for (D3DFORMAT format : candidates) {
        bool accepted = false;
        {
            DeviceCallbackScope scope;
            accepted = s.acceptable.callback(&caps, settings->AdapterFormat, format, settings->pp.Windowed,
                                             s.acceptable.context);
        }
        if (accepted) {
            settings->pp.BackBufferFormat = format;
            return true;
        }
        if (format == D3DFMT_X8R8G8B8) break;
    }
    return false;
}

void ApplyCursorSettings(SDL_Window* sdl, bool fullScreen) {
    State& s = S();
    SDL_SetWindowGrab(sdl, fullScreen && s.clipCursorWhenFullScreen ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(!fullScreen || s.showCursorWhenFullScreen ? SDL_ENABLE : SDL_DISABLE);
}

// Brings the main window to the settings' mode: full screen at the back-buffer size, or a window of that client size.
// A full screen that the window system does not carry out leaves the window as it was: the answer is whether the
// window is windowed.
bool ApplyWindowMode(const DeviceSettings& settings) {
    State& s = S();
    SDL_Window* sdl = GetSDLWindow(s.window);
    if (sdl == nullptr) return settings.pp.Windowed;
    const int width = static_cast<int>(settings.pp.BackBufferWidth);
    const int height = static_cast<int>(settings.pp.BackBufferHeight);
    const bool fullScreen = IsWindowFullscreen(s.window) != 0;
    if (!settings.pp.Windowed) {
        int currentWidth = 0, currentHeight = 0;
        SDL_GetWindowSize(sdl, &currentWidth, &currentHeight);
        LONG result = DISP_CHANGE_SUCCESSFUL;
        // The switch is skipped when the window is already full screen at the requested size, so a
        // device reset there does not change the display mode again.
        if (!fullScreen || currentWidth != width || currentHeight != height) {
            DEVMODE mode{32, settings.pp.BackBufferWidth, settings.pp.BackBufferHeight,
                         settings.FullScreenRefreshRateInHz};
            result = ChangeWindowDisplaySettings(s.window, &mode);
        }
        if (result == DISP_CHANGE_SUCCESSFUL) {
            ApplyCursorSettings(sdl, true);
            return false;
        }
        // The window stays as the window system left it: resized now, it would only be resized back when the
        // caller asks for a window of its own size.
        Log("Framework: full screen %dx%d could not be set (%d): the window and the device stay windowed", width,
            height, static_cast<int>(result));
        // A refused change can still have left the window in full screen, so its state is asked
        // for again and undone before windowed is reported.
        if (IsWindowFullscreen(s.window) != 0) ChangeWindowDisplaySettings(s.window, nullptr);
        ApplyCursorSettings(sdl, false);
        return true;
    }
    if (fullScreen) ChangeWindowDisplaySettings(s.window, nullptr);
    RECT client{};
    GetClientRect(s.window, &client);
    if (client.right != width || client.bottom != height) {
        // SetWindowPos takes the outer size, so the client rectangle is grown by the border first.
        // If a 640 wide client were adjusted to left -8 and right 648, the window would be 656
        // wide. SWP_NOMOVE makes the zero position irrelevant.
        RECT frame{0, 0, width, height};
        AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtr(s.window, GWL_STYLE)), 0);
        SetWindowPos(s.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyCursorSettings(sdl, false);
    return true;
}

// Lost (when reset), then the window mode and the device reset to the settings, then reset. The settings are kept
// only when the device took them, windowed when the window system did not make the window full screen.
HRESULT Reset3DEnvironment(const DeviceSettings& asked) {
    State& s = S();
    // The lost callback comes before the reset because Direct3D 9 refuses to reset a device while
    // default-pool resources are still held. Clearing objectsReset first means that a failed
    // reset, retried later, does not call it a second time.
    if (s.objectsReset) {
        s.objectsReset = false;
        if (s.lost.callback != nullptr) {
            DeviceCallbackScope scope;
            s.lost.callback(s.lost.context);
        }
    }
    DeviceSettings wanted = asked;
    wanted.pp.Windowed = ApplyWindowMode(asked);
    D3DPRESENT_PARAMETERS pp = wanted.pp;
    HRESULT hr = s.device->Reset(&pp);
    if (FAILED(hr)) {
        Log("Framework: device reset to %ux%u (multisample %u) failed: %s", wanted.pp.BackBufferWidth,
            wanted.pp.BackBufferHeight, static_cast<unsigned>(wanted.pp.MultiSampleType),
            ResultName(hr) != nullptr ? ResultName(hr) : "?");
        // s.settings still holds the last values the device accepted. RenderFrame sees the lost
        // flag and retries with those, which also asks for their window mode and size again.
        MarkDeviceLost();
        return hr;
    }
    {
        Lock hold(s.lock);
        s.settings = wanted;
        s.deviceLost = false;
    }
    if (s.reset.callback != nullptr) {
        D3DSURFACE_DESC desc = DescribeBackBuffer(s.device, wanted);
        DeviceCallbackScope scope;
        hr = s.reset.callback(s.device, &desc, s.reset.context);
        // The device itself has been reset at this point, but objectsReset stays false and the
        // lost mark makes RenderFrame go through another reset, with no lost callback in between.
        if (FAILED(hr)) {
            Log("Framework: the device reset callback failed (0x%x)", static_cast<unsigned>(hr));
            MarkDeviceLost();
            return hr;
        }
    }
    s.objectsReset = true;
    // The window waits for the first working reset, which need not be the one that came with the device.
    if (!IsWindowVisible(s.window)) ShowWindow(s.window, SW_SHOW);
    return D3D_OK;
}

// The pointer is cleared under the lock before the release, so a getter called meanwhile returns
// null and not a device being destroyed. The surface is made current first so that GL calls during
// the teardown have a context. References left over are only logged.
void ReleaseDevice() {
    State& s = S();
    IDirect3DDevice9* device = nullptr;
    {
        Lock hold(s.lock);
        device = s.device;
        s.device = nullptr;
        s.deviceLost = false;
    }
    if (device == nullptr) return;
    if (s.surface) s.surface->MakeCurrent();
    std::uint32_t left = device->Release();
    if (left != 0) Log("Framework: the device still has %u references after it was destroyed", left);
}

// Opens the surface once per window, then creates the device and runs the created and reset
// callbacks in that order. The two callbacks fail differently: after a failed created callback the
// device is released, while after a failed reset callback it stays, marked lost, and RenderFrame
// tries the reset again.
HRESULT Create3DEnvironment(const DeviceSettings& asked) {
    State& s = S();
    if (!s.surface) {
        s.surface = WindowSurface::Open(s.window);
        if (!s.surface) return E_FAIL;
    }
    DeviceSettings wanted = asked;
    wanted.pp.Windowed = ApplyWindowMode(asked);
    D3DPRESENT_PARAMETERS pp = wanted.pp;
    IDirect3DDevice9* device = nullptr;
    HRESULT hr = s.d3d->CreateDevice(wanted.AdapterOrdinal, wanted.DeviceType, s.surface.get(), wanted.BehaviorFlags,
                                     &pp, &device);
    if (FAILED(hr)) {
        Log("Framework: device %ux%u (multisample %u) could not be made: %s", wanted.pp.BackBufferWidth,
            wanted.pp.BackBufferHeight, static_cast<unsigned>(wanted.pp.MultiSampleType),
            ResultName(hr) != nullptr ? ResultName(hr) : "?");
        return hr;
    }
    {
        // Published before the callbacks run, so that GetD3D9Device and GetDeviceSettings already
        // answer for the new device inside them.
        Lock hold(s.lock);
        s.device = device;
        s.settings = wanted;
        s.deviceLost = false;
    }
    D3DSURFACE_DESC desc = DescribeBackBuffer(device, wanted);
    if (s.created.callback != nullptr) {
        DeviceCallbackScope scope;
        hr = s.created.callback(device, &desc, s.created.context);
    }
    s.objectsCreated = true;
    if (FAILED(hr)) {
        Log("Framework: the device created callback failed (0x%x)", static_cast<unsigned>(hr));
        s.objectsCreated = false;
        // The destroyed callback runs even though the created callback failed, which lets the
        // application drop whatever it had made before the failure.
        if (s.destroyed.callback != nullptr) {
            DeviceCallbackScope scope;
            s.destroyed.callback(s.destroyed.context);
        }
        ReleaseDevice();
        return hr;
    }
    if (s.reset.callback != nullptr) {
        DeviceCallbackScope scope;
        hr = s.reset.callback(device, &desc, s.reset.context);
    }
    if (FAILED(hr)) {
        Log("Framework: the device reset callback failed (0x%x)", static_cast<unsigned>(hr));
        MarkDeviceLost();
        return hr;
    }
    s.objectsReset = true;
    ShowWindow(s.window, SW_SHOW);
    return D3D_OK;
}

// Lost and destroyed as due, then the device goes.
void Cleanup3DEnvironment() {
    State& s = S();
    if (s.device == nullptr) return;
    if (s.objectsReset) {
        // Each flag is cleared before its callback, so a cleanup entered again from inside the
        // callback does not call it twice.
        s.objectsReset = false;
        if (s.lost.callback != nullptr) {
            DeviceCallbackScope scope;
            s.lost.callback(s.lost.context);
        }
    }
    if (s.objectsCreated) {
        s.objectsCreated = false;
        if (s.destroyed.callback != nullptr) {
            DeviceCallbackScope scope;
            s.destroyed.callback(s.destroyed.context);
        }
    }
    ReleaseDevice();
}

// Reached from WM_DESTROY and again from Shutdown; a second call finds no device, an empty surface
// and a null window, and changes nothing.
void ForgetWindow() {
    State& s = S();
    Cleanup3DEnvironment();
    s.surface.reset();
    Lock hold(s.lock);
    s.window = nullptr;
}

// The Pause key works on the time pause alone, leaving a rendering pause (a minimised window) as it is.
void ToggleTimePause() {
    State& s = S();
    Lock hold(s.lock);
    // The key clears nested pauses in one press: a count of 3 goes to 0, and 0 goes to 1. Later
    // releases of the cleared pauses stay at 0, because Pause clamps.
    s.timePauses = s.timePauses > 0 ? 0 : 1;
}

// Gives each message to the application's callback first, which can end the handling by setting
// its flag. The window mode is read before that call so that the Alt+Enter case can notice a
// switch the application made itself.
LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    const bool windowedBefore = IsWindowed();
    if (s.msgProc.callback != nullptr) {
        bool noFurtherProcessing = false;
        LRESULT result = s.msgProc.callback(window, message, wParam, lParam, &noFurtherProcessing, s.msgProc.context);
        if (noFurtherProcessing) return result;
    }
    switch (message) {
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                // Repeated size messages in the same state must not pause twice, since Pause
                // counts; the flag gives one pause per minimise and one release per restore.
                if (!s.minimized) {
                    s.minimized = true;
                    Pause(true, true);
                }
            } else if (s.minimized) {
                s.minimized = false;
                Pause(false, false);
            }
            break;
        case WM_ACTIVATEAPP: {
            Lock hold(s.lock);
            s.active = wParam != 0;
            break;
        }
        case WM_KEYDOWN:
            if ((lParam & KEYDATA_PREVIOUS) != 0) break;  // auto-repeat
            if (wParam == static_cast<WPARAM>(VK_ESCAPE) && s.escapeToQuit) {
                // Sent as a message and not turned into a quit directly, so the message callback
                // sees the close and can stop it.
                SendMessage(window, WM_CLOSE, 0, 0);
                return 0;
            }
            if (wParam == static_cast<WPARAM>(VK_PAUSE) && s.pauseTogglesTime) {
                ToggleTimePause();
                return 0;
            }
            break;
        case WM_SYSKEYDOWN:
            if (wParam == static_cast<WPARAM>(VK_RETURN) && (lParam & KEYDATA_ALTDOWN) != 0 && s.altEnterToggles) {
                // The application may have switched the mode while handling the key; a second switch would undo it.
                if (IsWindowed() == windowedBefore && (lParam & KEYDATA_PREVIOUS) == 0) ToggleFullScreen();
                return 0;
            }
            break;
        case WM_DESTROY:
            // Windows of the same class share this procedure, and only the main window's
            // destruction posts a quit. While Shutdown is running, none is posted.
            if (window == s.window) {
                ForgetWindow();
                if (!s.shuttingDown) PostQuitMessage(0);
            }
            break;
        default:
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Returns false so that a check can return its result directly. The exit code becomes 1 only from
// 0 or 10; a different code set earlier is kept.
bool FailLoop(const char* why) {
    State& s = S();
    Log("Framework: main loop not started: %s", why);
    Lock hold(s.lock);
    if (s.exitCode == 0 || s.exitCode == 10) s.exitCode = 1;
    return false;
}

// The loop's entry checks, with the default windowed device made when none was ever asked for.
bool ReadyForLoop() {
    State& s = S();
    if (s.insideDeviceCallback > 0) return FailLoop("called from a device callback");
    if (s.insideMainLoop) return FailLoop("the loop is already running");
    // The outcome of this attempt is not tested here: if the window or the device could not be
    // made, the checks below find none and report that.
    if (s.initialized && s.device == nullptr && !s.deviceRequested) {
        if (s.window == nullptr) CreateWindow("Application", "FrameworkWindowClass");
        if (s.window != nullptr) {
            RECT client{0, 0, 640, 480};
            GetClientRect(s.window, &client);
            DeviceSettings defaults;
            // CreateDeviceFromSettings reads a zero size as a request for the client size, so an
            // empty client area is raised to 1.
            defaults.pp.BackBufferWidth = static_cast<std::uint32_t>(std::max<LONG>(client.right, 1));
            defaults.pp.BackBufferHeight = static_cast<std::uint32_t>(std::max<LONG>(client.bottom, 1));
            CreateDeviceFromSettings(defaults);
        }
    }
    if (!s.initialized) return FailLoop("the framework is not initialised");
    if (s.window == nullptr) return FailLoop("there is no window");
    if (s.device == nullptr) return FailLoop("there is no device");
    return true;
}

}  // namespace

// Function and context are replaced as a pair without taking the lock, so registration belongs on
// the thread that runs the loop. Passing null unregisters, for this setter and the callback
// setters that follow.
void SetCallbackDeviceAcceptable(IsDeviceAcceptableCallback callback, void* userContext) {
    S().acceptable = {callback, userContext};
}
void SetCallbackModifyDeviceSettings(ModifyDeviceSettingsCallback callback, void* userContext) {
    S().modify = {callback, userContext};
}
void SetCallbackDeviceCreated(DeviceCreatedCallback callback, void* userContext) {
    S().created = {callback, userContext};
}
void SetCallbackDeviceReset(DeviceResetCallback callback, void* userContext) { S().reset = {callback, userContext}; }
void SetCallbackDeviceLost(DeviceLostCallback callback, void* userContext) { S().lost = {callback, userContext}; }
void SetCallbackDeviceDestroyed(DeviceDestroyedCallback callback, void* userContext) {
    S().destroyed = {callback, userContext};
}
void SetCallbackFrameMove(FrameMoveCallback callback, void* userContext) { S().frameMove = {callback, userContext}; }
void SetCallbackFrameRender(FrameRenderCallback callback, void* userContext) {
    S().frameRender = {callback, userContext};
}
void SetCallbackMsgProc(MsgProcCallback callback, void* userContext) { S().msgProc = {callback, userContext}; }

void SetHooks(const Hooks& hooks) { S().hooks = hooks; }

// A repeated call changes only the message box and threading flags and leaves the Direct3D object
// and the clock alone. After Shutdown a call starts afresh, with time at zero.
HRESULT Init(bool parseCommandLine, bool showMsgBoxOnError, bool threadSafe) {
    State& s = S();
    Lock hold(s.lock);
    s.showMsgBoxOnError = showMsgBoxOnError;
    s.threadSafe = threadSafe;
    if (s.initialized) return D3D_OK;
    s.d3d = Direct3DCreate9();
    s.initialized = true;
    s.shuttingDown = false;
    s.time = 0.0;
    s.elapsed = 0.0f;
    s.lastClock = -1.0;
    return D3D_OK;
}

void SetHotkeyHandling(bool altEnterToToggleFullScreen, bool escapeToQuit, bool pauseToToggleTimePause) {
    State& s = S();
    s.altEnterToggles = altEnterToToggleFullScreen;
    s.escapeToQuit = escapeToQuit;
    s.pauseTogglesTime = pauseToToggleTimePause;
}

void SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) {
    State& s = S();
    s.showCursorWhenFullScreen = showCursorWhenFullScreen;
    s.clipCursorWhenFullScreen = clipCursorWhenFullScreen;
    if (SDL_Window* sdl = GetSDLWindow(s.window)) ApplyCursorSettings(sdl, IsWindowFullscreen(s.window) != 0);
}

void SetShortcutKeySettings(bool allowWhenFullScreen, bool allowWhenWindowed) {
    State& s = S();
    Lock hold(s.lock);
    s.shortcutsInFullScreen = allowWhenFullScreen;
    s.shortcutsInWindow = allowWhenWindowed;
}

bool GetShortcutKeysAllowed(bool fullScreen) {
    State& s = S();
    Lock hold(s.lock);
    return fullScreen ? s.shortcutsInFullScreen : s.shortcutsInWindow;
}

// Makes the one main window without showing it; the first working reset does that. Initialises the
// framework if needed, and fails if a main window exists or the class name is null or empty.
HRESULT CreateWindow(const char* windowTitle, const char* className, HINSTANCE instance, HICON icon, int x, int y,
                     int width, int height) {
    State& s = S();
    if (!s.initialized) Init();
    if (s.window != nullptr) {
        Log("Framework: the main window exists already");
        return E_FAIL;
    }
    if (className == nullptr || *className == '\0') return E_INVALIDARG;
    // No background brush: GL paints the whole client area.
    WNDCLASSEX windowClass{
        sizeof(WNDCLASSEX), CS_DBLCLKS, WndProc, instance, icon, LoadCursor(nullptr, IDC_ARROW), nullptr, className};
    // A class that is already registered is accepted, so a window can be made again after an
    // earlier one was destroyed.
    if (RegisterClassEx(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        ReportFatal("the window class could not be registered");
        return E_FAIL;
    }
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    RECT frame{0, 0, 640, 480};
    // An explicit size counts only if both values are positive. Otherwise the back-buffer size in
    // the settings is used, which CreateDeviceFromSettings fills in beforehand, and if either of
    // those is zero, 640x480.
    if (width > 0 && height > 0) {
        frame.right = width;
        frame.bottom = height;
    } else if (s.settings.pp.BackBufferWidth != 0 && s.settings.pp.BackBufferHeight != 0) {
        frame.right = static_cast<LONG>(s.settings.pp.BackBufferWidth);
        frame.bottom = static_cast<LONG>(s.settings.pp.BackBufferHeight);
    }
    AdjustWindowRect(&frame, style, 0);
    std::string title = windowTitle != nullptr ? windowTitle : "";
    if (title.size() > 255) title.resize(255);
    // SDL applies the GL attributes when a window is created, so they must be set before
    // CreateWindowEx.
    SdlGlSurface::SetContextAttributes();
    HWND window = CreateWindowEx(0, className, title.c_str(), style, x, y, frame.right - frame.left,
                                 frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        ReportFatal("the main window could not be made");
        return E_FAIL;
    }
    Lock hold(s.lock);
    s.window = window;
    return D3D_OK;
}

// Common entry for making or changing the device, used by ToggleFullScreen and ReadyForLoop too.
// It works on a copy, so a refusal by the modify callback or the format check leaves the current
// settings and device as they were. An existing device is reset, and then only the presentation
// values and the refresh rate are put to use.
HRESULT CreateDeviceFromSettings(const DeviceSettings& settings) {
    State& s = S();
    if (!s.initialized) Init();
    if (s.insideDeviceCallback > 0) {
        Log("Framework: a device cannot be made or changed from inside a device callback");
        return E_FAIL;
    }
    s.deviceRequested = true;
    DeviceSettings wanted = settings;
    if (s.modify.callback != nullptr) {
        DeviceCallbackScope scope;
        if (!s.modify.callback(&wanted, s.modify.context)) return E_FAIL;
    }
    if (!ChooseAcceptableFormat(&wanted)) {
        ReportFatal("no device settings are acceptable to the application");
        return D3DERR_NOTAVAILABLE;
    }
    if (s.window == nullptr) {
        {
            Lock hold(s.lock);
            s.settings.pp.BackBufferWidth = wanted.pp.BackBufferWidth;
            s.settings.pp.BackBufferHeight = wanted.pp.BackBufferHeight;
        }
        HRESULT hr = CreateWindow("Application", "FrameworkWindowClass");
        if (FAILED(hr)) return hr;
    }
    if (wanted.pp.BackBufferWidth == 0 || wanted.pp.BackBufferHeight == 0) {
        RECT client{0, 0, 640, 480};
        GetClientRect(s.window, &client);
        // Each zero is filled in separately. With no window yet, a windowed request for 800x0
        // makes CreateWindow fall back to 640x480; with that client size the height becomes 480,
        // and ApplyWindowMode then sizes the window to 800x480.
        if (wanted.pp.BackBufferWidth == 0) wanted.pp.BackBufferWidth = static_cast<std::uint32_t>(client.right);
        if (wanted.pp.BackBufferHeight == 0) wanted.pp.BackBufferHeight = static_cast<std::uint32_t>(client.bottom);
    }
    return s.device == nullptr ? Create3DEnvironment(wanted) : Reset3DEnvironment(wanted);
}

HRESULT MainLoop() {
    State& s = S();
    if (!ReadyForLoop()) return E_FAIL;
    s.insideMainLoop = true;
    MSG msg{};
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0 && msg.message == WM_QUIT) {
        // The quit ends this loop, so it is taken with it: left waiting, it would end the thread's next loop before
        // its first frame.
        PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        s.insideMainLoop = false;
        return D3D_OK;
    }
    msg.message = WM_NULL;
    int timerCount = 0;
    while (msg.message != WM_QUIT) {
        if (s.hooks.beforeMessage != nullptr) s.hooks.beforeMessage();
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) == 0) {
            RenderFrame();
            timerCount = 0;
            continue;
        }
        // Alt+Enter belongs to the main window, whichever window had the focus.
        if (msg.message == WM_SYSKEYDOWN && msg.wParam == static_cast<WPARAM>(VK_RETURN) &&
            (msg.lParam & KEYDATA_ALTDOWN) != 0) {
            if (HWND root = GetAncestor(msg.hwnd, GA_ROOT)) msg.hwnd = root;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.message == WM_TIMER) {
            // Timer messages arriving back to back could keep the queue from being empty. Every
            // second one in a row therefore draws a frame: the first raises the count to 1, the
            // next to 2, which renders and starts again from 0.
            if (++timerCount >= 2) {
                RenderFrame();
                timerCount = 0;
            }
        } else {
            timerCount = 0;
        }
    }
    s.insideMainLoop = false;
    return D3D_OK;
}

void RenderFrame() {
    State& s = S();
    if (s.device == nullptr || s.insideDeviceCallback > 0) return;
    if (IsRenderingPaused()) {
        SleepMs(10);  // nothing to draw; do not spin the loop
        return;
    }
    if (s.deviceLost) {
        // Only D3DERR_DEVICELOST means waiting longer. With a different answer a reset is tried,
        // including the case where the device is well but a reset callback failed earlier. If it
        // succeeds, the same call goes on to draw a frame.
        HRESULT hr = s.device->TestCooperativeLevel();
        if (hr == D3DERR_DEVICELOST) {
            MarkDeviceLost();
            SleepMs(10);
            return;
        }
        if (FAILED(Reset3DEnvironment(s.settings))) return;
    }

    const double now = s.clock != nullptr ? s.clock() : SteadySeconds();
    {
        Lock hold(s.lock);
        // The first frame after Init or SetFrameClock gets 0, and a clock that runs backwards is
        // clamped to 0. From a previous reading of 10.0 and a current one of 10.5, time grows by
        // 0.5.
        const double delta = s.lastClock < 0.0 ? 0.0 : std::max(0.0, now - s.lastClock);
        // Moves on during a time pause as well, so frames drawn in the pause use up its length and
        // it is not added afterwards.
        s.lastClock = now;
        if (s.timePauses > 0) {
            s.elapsed = 0.0f;
        } else {
            s.time += delta;
            s.elapsed = static_cast<float>(delta);
        }
    }
    const double time = GetTime();
    const float elapsed = GetElapsedTime();
    if (s.frameMove.callback != nullptr) s.frameMove.callback(time, elapsed, s.frameMove.context);
    // The move may have changed or lost the device.
    if (s.device == nullptr || s.deviceLost) return;
    if (s.frameRender.callback != nullptr) s.frameRender.callback(s.device, time, elapsed, s.frameRender.context);
    if (s.device == nullptr || s.deviceLost) return;
    HRESULT hr = s.device->Present(nullptr, nullptr, nullptr, nullptr);
    if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR) MarkDeviceLost();
}

// The exit code is stored even when the rest is skipped, which happens before Init and on a call
// made from within a running shutdown. Registered callbacks, hooks and hotkey settings survive;
// window, device, settings and pause counts go back to their defaults, so Init can be called
// again.
void Shutdown(int exitCode) {
    State& s = S();
    {
        Lock hold(s.lock);
        s.exitCode = exitCode;
    }
    if (!s.initialized || s.shuttingDown) return;
    s.shuttingDown = true;
    if (s.hooks.beforeShutdown != nullptr) s.hooks.beforeShutdown();
    // The message callback may keep the window open on this message; in that case the device is
    // still cleaned up and the window destroyed below.
    if (s.window != nullptr && IsWindow(s.window)) SendMessage(s.window, WM_CLOSE, 0, 0);
    Cleanup3DEnvironment();
    if (s.window != nullptr && IsWindow(s.window)) {
        if (SDL_Window* sdl = GetSDLWindow(s.window)) ApplyCursorSettings(sdl, false);
        DestroyWindow(s.window);  // forgets the window and its surface through WM_DESTROY
    }
    ForgetWindow();
    Lock hold(s.lock);
    if (s.d3d != nullptr) s.d3d->Release();
    s.d3d = nullptr;
    s.initialized = false;
    s.deviceRequested = false;
    s.settings = DeviceSettings();
    s.timePauses = 0;
    s.renderingPauses = 0;
    s.minimized = false;
    s.active = true;
    s.dialogBoxMode = false;
    s.shuttingDown = false;
}

int GetExitCode() {
    State& s = S();
    Lock hold(s.lock);
    return s.exitCode;
}

// Returned without an added reference, so the caller must not release it, and the pointer is good
// only until Shutdown.
IDirect3D9* GetD3D9Object() {
    State& s = S();
    Lock hold(s.lock);
    return s.d3d;
}

IDirect3DDevice9* GetD3D9Device() {
    State& s = S();
    Lock hold(s.lock);
    return s.device;
}

DeviceSettings GetDeviceSettings() {
    State& s = S();
    Lock hold(s.lock);
    return s.settings;
}

// Holds the lock across the device query, so ReleaseDevice cannot take the device away in the
// middle of it.
D3DSURFACE_DESC GetBackBufferSurfaceDesc() {
    State& s = S();
    Lock hold(s.lock);
    return DescribeBackBuffer(s.device, s.settings);
}

HWND GetHWND() {
    State& s = S();
    Lock hold(s.lock);
    return s.window;
}

bool IsWindowed() {
    State& s = S();
    Lock hold(s.lock);
    // Without a device the answer is windowed, whatever the settings hold.
    return s.device == nullptr || s.settings.pp.Windowed;
}

bool IsActive() {
    State& s = S();
    Lock hold(s.lock);
    return s.active;
}

bool IsDeviceLost() {
    State& s = S();
    Lock hold(s.lock);
    return s.deviceLost;
}

void GetDesktopResolution(std::uint32_t adapterOrdinal, std::uint32_t* width, std::uint32_t* height) {
    DEVMODE mode{};
    // If the mode cannot be read, the screen metrics stand in. Either output pointer may be null.
    if (EnumDisplaySettings(nullptr, ENUM_REGISTRY_SETTINGS, &mode) == 0) {
        mode.dmPelsWidth = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
        mode.dmPelsHeight = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
    }
    if (width != nullptr) *width = mode.dmPelsWidth;
    if (height != nullptr) *height = mode.dmPelsHeight;
}

// Flips the mode in a copy and sends it as a new request, so the modify and acceptable callbacks
// have their say and the back-buffer size is kept unless they change it. D3D_OK does not prove
// that full screen was reached, for ApplyWindowMode may have fallen back to a window.
HRESULT ToggleFullScreen() {
    State& s = S();
    if (s.device == nullptr) return E_FAIL;
    DeviceSettings settings = GetDeviceSettings();
    settings.pp.Windowed = !settings.pp.Windowed;
    return CreateDeviceFromSettings(settings);
}

double GetTime() {
    State& s = S();
    Lock hold(s.lock);
    return s.time;
}

float GetElapsedTime() {
    State& s = S();
    Lock hold(s.lock);
    return s.elapsed;
}

// False releases one pause and does not mean unchanged: from counts of 1 and 1, Pause(true, false)
// gives 2 and 0. A release with nothing paused stays at 0.
void Pause(bool pauseTime, bool pauseRendering) {
    State& s = S();
    Lock hold(s.lock);
    s.timePauses = pauseTime ? s.timePauses + 1 : std::max(0, s.timePauses - 1);
    s.renderingPauses = pauseRendering ? s.renderingPauses + 1 : std::max(0, s.renderingPauses - 1);
}

bool IsTimePaused() {
    State& s = S();
    Lock hold(s.lock);
    return s.timePauses > 0;
}

bool IsRenderingPaused() {
    State& s = S();
    Lock hold(s.lock);
    return s.renderingPauses > 0;
}

void SetFrameClock(FrameClock clock) {
    State& s = S();
    Lock hold(s.lock);
    s.clock = clock;
    // Two clocks need not share an origin, so the old reading is dropped and the next frame
    // measures 0 and not a meaningless jump. A null clock selects SteadySeconds.
    s.lastClock = -1.0;
}

void SetDialogBoxMode(bool on) {
    State& s = S();
    Lock hold(s.lock);
    s.dialogBoxMode = on;
}

bool GetDialogBoxMode() {
    State& s = S();
    Lock hold(s.lock);
    return s.dialogBoxMode;
}

void ForceDeviceLost(bool resettable) {
    // Does nothing when there is no device or when it is not a DeviceBase, since the cast then
    // yields null; AllowDeviceReset works the same way.
    if (auto* device = dynamic_cast<DeviceBase*>(GetD3D9Device())) device->InjectDeviceLost(resettable);
}

void AllowDeviceReset() {
    if (auto* device = dynamic_cast<DeviceBase*>(GetD3D9Device())) device->AllowReset();
}

}  // namespace host::framework
