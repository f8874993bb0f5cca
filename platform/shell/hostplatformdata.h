#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "core/base/tstring.h"
#include "core/system/engineevent.h"
#include "core/system/platformdata.h"
#include "host/os/instance.h"
#include "host/win/types.h"
#include "platform/render/renderhost.h"
#include "platform/shell/headlessshot.h"

namespace TS50 {

class TLoader;
class TWalkDriver;

// The platform data over the window stand-ins and the device framework: program paths, the single-instance lock,
// the main window and its procedure, the engine event queue and the device callbacks. Main thread only. It is
// also the renderer's host: device and window facts come from here.
class THostPlatformData final : public TPlatformData, public TRenderHost {
public:
    enum class TCreateResult { kCreated, kOtherInstanceRunning };

    // Builds the platform data. With another instance holding the instance lock (and several instances not
    // allowed) nothing is built: the result says so and the caller ends the program.
    static std::unique_ptr<THostPlatformData> Create(void* instance, int showCommand, bool allowMultipleInstances,
                                                     TCreateResult* result);
    ~THostPlatformData() override;

    // The id the single-instance lock is taken for: the program's own path, lower-cased.
    static TString GetInstanceName();

    // ---- TPlatformData ----

    bool SetClipboardText(const TString& text) override;
    TString GetClipboardText() const override;
    void PostQuit(int exitCode) override;
    // Posts WM_CLOSE to the main window.
    void RequestClose() override;
    bool CreateDeviceWindow(int width, int height, bool fullscreen, bool letterbox, int multisample) override;
    bool IsWindowedNow() const override;
    bool SizeFitsDesktop(int width, int height) const override;
    bool IsDeviceReady() const override;
    int GetDeviceMultisample() const override;
    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) override;
    void SetCursorVisible(bool visible) override;
    void ShowSystemArrowCursor() override;
    void ReleaseMouseCapture() override;
    void SetDialogBoxMode(bool on) override;
    void OnSettingChanged(const TString& key, const TString& value) override;

    // ---- Events (main window procedure and event queue) ----

    // The device framework's message callback. Nothing happens before the facade exists.
    host::LRESULT WndProc(host::HWND window, host::UINT message, host::WPARAM wParam, host::LPARAM lParam,
                          bool* handled);
    // Modifiers kReadModifiers are read from the keyboard now; position kCurrentCursor is the cursor now.
    static constexpr std::uint32_t kReadModifiers = 0xFFFFFFFFu;
    static constexpr int kCurrentCursor = -10000;
    void PostEvent(int kind, int code, std::uint32_t modifiers, int x, int y, bool queued);
    void PostKeyEvent(int virtualKey, bool down, std::uint32_t modifiers, bool queued);
    void SetActive(bool active);
    // Delivers every queued event, oldest first; events queued meanwhile are delivered in the same drain.
    void DrainEvents();
    std::size_t GetQueuedEventCount() const { return mEventQueue.size(); }

    // ---- Display ----

    void GetLetterboxOffset(int* x, int* y) override;
    // A point of the window's client area in the back buffer's pixels, and back. A full screen shows the back
    // buffer scaled to the window (a window manager makes the window the screen's size); a window shows it as it is.
    void WindowToBackBuffer(int* x, int* y);
    void BackBufferToWindow(int* x, int* y);
    bool GetTextScale(float* scale) const override;
    // Text calibration runs again on every restored device.
    void OnDeviceRestored() override;
    host::HWND GetMainWindow() const;

    // ---- Frame loop binding (hostplatformframe.cpp) ----

    void RegisterFrameworkCallbacks();
    // Runs the frame loop until the quit message; the framework's exit code.
    int RunMainLoop();
    void FrameMove(double time, float elapsedSeconds);
    void FrameRender(double time, float elapsedSeconds);
    void OnDeviceCreated();
    void OnDeviceReset();
    void OnDeviceLost();
    void OnDeviceDestroyed();

    // ---- TRenderHost ----

    host::IDirect3D9* GetDirect3D() override;
    host::IDirect3DDevice9* GetDevice() override;
    void InitFramework() override;
    void ShutdownFramework(int exitCode) override;
    void GetClientSize(int* width, int* height) override;
    void GetClientCursor(int* x, int* y) override;
    std::uint32_t GetMultiSampleCount() override;
    bool ExchangeLoaderEnabled(bool enabled) override;
    void LockLoaderWork() override;
    void UnlockLoaderWork() override;

    // ---- Window state ----

    int showCommand = 0;
    void* instance = nullptr;
    // The embedding program's window ("-wnd="), or the main window itself under "--axtest".
    host::HWND hostWindow = nullptr;
    bool hoverTracking = false, leaveTracking = false;
    // Stepped after the game's update while it stands.
    std::unique_ptr<THeadlessShot> headlessShot;
    // The scripted playthrough, when the options ask for one; stepped around the game's update and draw.
    std::unique_ptr<TWalkDriver> walk;

private:
    THostPlatformData() = default;
    // The game's event callback for an event: false (with a log line when there is no callback) when nothing can
    // take it.
    bool DispatchEvent(TEngineEvent* event);
    // True when the game screen fits a window on this desktop (or the setting "alwaysallowwindowed" is on).
    bool CanRunWindowed() const;
    void CurrentCursor(int* x, int* y);
    std::uint32_t MouseModifiers(host::WPARAM wParam) const;
    void MouseButton(host::HWND window, int kind, int code, host::WPARAM wParam, host::LPARAM lParam, bool press,
                     bool release);
    void KeyMessage(host::WPARAM wParam, host::LPARAM lParam, bool down, bool alt);
    void ToggleFullscreenFromKeyboard();
    // The back buffer of a letterbox: the game's size widened or heightened to the shape of a screen or window of
    // that size.
    void LetterboxToShape(int shapeWidth, int shapeHeight, int* backWidth, int* backHeight) const;
    TLoader* Loader() const;
    void ForgetFrameworkHooks();

    host::InstanceLock mInstanceLock;
    std::deque<TEngineEvent> mEventQueue;
    std::uint32_t mHighSurrogate = 0;
    bool mDrainRunning = false;
};

// The system-specs XML text ("getspecs").
TString CollectSpecs();
// Writes "user:dxdiag.xml" with the system facts that CollectSpecs copies ("collectspecs").
bool WriteSystemReport();

}  // namespace TS50
