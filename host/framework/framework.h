#pragma once

#include <cstdint>

#include "host/d3d9/interfaces.h"
#include "host/win/window.h"

// The device framework: one main window, one Direct3D device on it, the message loop that moves and renders frames,
// frame timing with a time pause, full-screen switching, and the device's life told to the application through
// callbacks, always in this order:
//
//     created -> reset -> (lost -> reset)* -> lost -> destroyed
//
// GL devices are never lost by the system, so every display-mode change made through the framework (size, full
// screen, vsync, multisample) runs lost -> reset; ForceDeviceLost makes the device answer as a lost one, as a driver
// would, so that tests can walk the lost path.
//
// Everything runs on the thread that calls Init (the main thread); the getters may be read from other threads.
// There is one framework per process.
namespace host::framework {

// Creation and presentation flags that the settings record carries beside the device's presentation record.
constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x4;
constexpr std::uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
enum D3DSWAPEFFECT : std::uint32_t {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

// Everything a device is made from. pp.MultiSampleType holds the sample count (0, 2, 4, ...); the device accepts
// only the counts its adapter offers, so a request for another fails and the caller retries with fewer.
struct DeviceSettings {
    std::uint32_t AdapterOrdinal = 0;
    D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
    D3DFORMAT AdapterFormat = D3DFMT_X8R8G8B8;
    std::uint32_t BehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    D3DPRESENT_PARAMETERS pp;
    D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
    std::uint32_t Flags = 0;  // D3DPRESENTFLAG_*
    std::uint32_t FullScreenRefreshRateInHz = 0;
};

// ---- Callbacks ----
// Each is registered with a user context that is handed back on every call (null when none was given).

// Asked once per back-buffer format tried; false makes the framework try the next format.
using IsDeviceAcceptableCallback = bool (*)(D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                            bool windowed, void* userContext);
// May change the settings before a device is created or reset; false abandons the change (E_FAIL).
using ModifyDeviceSettingsCallback = bool (*)(DeviceSettings* settings, void* userContext);
// After the device was made. A failure releases the device again (destroyed is called).
using DeviceCreatedCallback = HRESULT (*)(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer,
                                          void* userContext);
// After creation and after every reset. A failure leaves the device lost; the next frame tries again.
using DeviceResetCallback = HRESULT (*)(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBuffer, void* userContext);
// Before a reset and before the device is destroyed, once per successful reset.
using DeviceLostCallback = void (*)(void* userContext);
// Before the device is released, once per successful creation.
using DeviceDestroyedCallback = void (*)(void* userContext);
// Once per frame before rendering; elapsedTime is 0 while time is paused.
using FrameMoveCallback = void (*)(double time, float elapsedTime, void* userContext);
// Once per frame after the move; the framework presents afterwards.
using FrameRenderCallback = void (*)(IDirect3DDevice9* device, double time, float elapsedTime, void* userContext);
// Every message of the main window, first; setting *noFurtherProcessing returns the result at once, skipping the
// framework's own handling (hot keys, minimising, the default procedure).
using MsgProcCallback = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing,
                                    void* userContext);

void SetCallbackDeviceAcceptable(IsDeviceAcceptableCallback callback, void* userContext = nullptr);
void SetCallbackModifyDeviceSettings(ModifyDeviceSettingsCallback callback, void* userContext = nullptr);
void SetCallbackDeviceCreated(DeviceCreatedCallback callback, void* userContext = nullptr);
void SetCallbackDeviceReset(DeviceResetCallback callback, void* userContext = nullptr);
void SetCallbackDeviceLost(DeviceLostCallback callback, void* userContext = nullptr);
void SetCallbackDeviceDestroyed(DeviceDestroyedCallback callback, void* userContext = nullptr);
void SetCallbackFrameMove(FrameMoveCallback callback, void* userContext = nullptr);
void SetCallbackFrameRender(FrameRenderCallback callback, void* userContext = nullptr);
void SetCallbackMsgProc(MsgProcCallback callback, void* userContext = nullptr);

// Points where the application extends the framework's own steps (null: nothing).
struct Hooks {
    // Run by the main loop before every message it takes.
    void (*beforeMessage)() = nullptr;
    // Run whenever the framework marks the device lost (a lost answer from Present or from the device check).
    void (*deviceMarkedLost)() = nullptr;
    // Run first thing in Shutdown, before the main window is sent WM_CLOSE.
    void (*beforeShutdown)() = nullptr;
};
void SetHooks(const Hooks& hooks);

// ---- Set-up ----

// Readies the framework: the Direct3D object and the frame clock. The framework reads no command line:
// parseCommandLine is accepted and ignored. With showMsgBoxOnError, fatal errors (no window, no acceptable device)
// also show a message box when a display is available; they are always logged. The state that the getters read is
// always guarded, so threadSafe changes nothing. Calling it again changes only the flags.
HRESULT Init(bool parseCommandLine = true, bool showMsgBoxOnError = true, bool threadSafe = true);

// Alt+Enter toggles full screen (unless the message procedure switched the mode itself while handling the same
// key), Escape closes the main window, Pause toggles the time pause (clearing every nested time pause).
void SetHotkeyHandling(bool altEnterToToggleFullScreen = true, bool escapeToQuit = true,
                       bool pauseToToggleTimePause = true);
// In full screen: whether the mouse cursor is shown, and whether it is kept inside the window.
void SetCursorSettings(bool showCursorWhenFullScreen = false, bool clipCursorWhenFullScreen = false);
// The system's accessibility shortcut keys. Kept for the application to read: the desktop owns them on Linux.
void SetShortcutKeySettings(bool allowWhenFullScreen = false, bool allowWhenWindowed = true);
bool GetShortcutKeysAllowed(bool fullScreen);

// Makes the main window: window class className (registered with double clicks, the framework's window procedure,
// the arrow cursor; a class that already exists is reused), caption, system menu, sizing frame and minimise box but
// no maximise box, a client area of width x height (0 x 0: the stored back-buffer size, 640 x 480 before any), the
// title cut to 255 characters. A window made at the size its first device takes opens there whole: at the default
// position it is centred for that size, not grown later from a smaller window's corner. Fails when a main window
// already exists or the window cannot be made.
HRESULT CreateWindow(const char* windowTitle, const char* className, HINSTANCE instance = nullptr, HICON icon = nullptr,
                     int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int width = 0, int height = 0);

// Creates the device from the settings, or changes the existing device to them: the modify-settings callback runs
// first, then the acceptance callback for the back-buffer format (the settings' format, else X8R8G8B8). With no
// device: create, then created and reset. With a device: lost (when reset), the window's mode and size follow the
// settings, the device is reset, then reset. Makes the main window first when there is none. Failures come back as
// the device's result; a failed reset leaves the device lost, to be reset by the next call or the next frame. A full
// screen that the window system does not carry out (X without a window manager leaves the window as it was) is no
// failure: the window stays as it was, the device is windowed at the settings' size (shown scaled to the window),
// the settings say windowed, and IsWindowed tells.
HRESULT CreateDeviceFromSettings(const DeviceSettings& settings);

// The loop, until WM_QUIT. Before every message it takes it runs the beforeMessage hook; it renders a frame
// whenever the queue is empty, and after every second WM_TIMER in a row. A WM_QUIT already waiting ends it at once
// (and is taken). Alt+Enter goes to the top-level window.
// Returns E_FAIL without running when called from a device callback or a running loop, or when there is no window
// or no device (a windowed device of the window's size is made first when none was ever asked for); the exit code
// then becomes 1 when it was 0 or 10.
HRESULT MainLoop();

// One frame: resets a device that can be reset, moves, renders and presents. Nothing while rendering is paused.
void RenderFrame();

// Shutdown: the beforeShutdown hook, WM_CLOSE sent to the main window, then lost and destroyed, the device and the
// main window released. Stores the exit code; calling it again only stores the code.
void Shutdown(int exitCode = 0);
int GetExitCode();

// ---- State ----

IDirect3D9* GetD3D9Object();        // no reference is added; null before Init
IDirect3DDevice9* GetD3D9Device();  // no reference is added; null without a device
DeviceSettings GetDeviceSettings();
D3DSURFACE_DESC GetBackBufferSurfaceDesc();
HWND GetHWND();
bool IsWindowed();  // true without a device
bool IsActive();
bool IsDeviceLost();
// The size of the desktop that the adapter shows.
void GetDesktopResolution(std::uint32_t adapterOrdinal, std::uint32_t* width, std::uint32_t* height);

// Switches between windowed and full screen at the current back-buffer size (lost -> reset).
HRESULT ToggleFullScreen();

// Frame timing. Time starts at 0 with the first frame; while time is paused it stands still and frames get 0
// elapsed seconds.
double GetTime();
float GetElapsedTime();
// Nesting pauses: each true is undone by one false.
void Pause(bool pauseTime, bool pauseRendering);
bool IsTimePaused();
bool IsRenderingPaused();
// Seconds of the frame clock; null restores the monotonic clock. Tests install their own.
using FrameClock = double (*)();
void SetFrameClock(FrameClock clock);

// The application's dialog-box mode, kept for it to read.
void SetDialogBoxMode(bool on);
bool GetDialogBoxMode();

// Makes the device answer as lost from now on (Present and BeginScene fail, the next frames reset it); with
// resettable false it stays lost until AllowDeviceReset.
void ForceDeviceLost(bool resettable = true);
void AllowDeviceReset();

}  // namespace host::framework
