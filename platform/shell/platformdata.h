#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "core/app/engineevent.h"
#include "core/base/random.h"
#include "core/base/task.h"
#include "core/base/tstring.h"
#include "host/os/instance.h"
#include "host/win/types.h"
#include "platform/render/renderhost.h"

namespace TS50 {

class TTexture;
class TWindowManager;
class TStringTable;
class TAssetManager;
class TLoader;

// The game's callbacks, handed to EngineMain.
using TInitCallback = bool (*)(const char* commandLine);
using TEventCallback = bool (*)(TEngineEvent* event);
using TDrawCallback = void (*)();
using TUpdateCallback = void (*)(float elapsedSeconds);
using TShutdownCallback = void (*)();

// The platform implementation behind TPlatform: program paths, the single-instance lock, the main window and its
// display state, the engine event queue, the game's callbacks, the random generator and the objects the platform
// owns. Main thread only. It is also the renderer's host: device and window facts come from here.
class TPlatformData : public TRenderHost {
public:
    enum class TCreateResult { kCreated, kOtherInstanceRunning };

    // Builds the platform data. With another instance holding the instance lock (and several instances not
    // allowed) nothing is built: the result says so and the caller ends the program.
    static std::unique_ptr<TPlatformData> Create(void* instance, int showCommand, bool allowMultipleInstances,
                                                 TCreateResult* result);
    ~TPlatformData() override;
    TPlatformData(const TPlatformData&) = delete;
    TPlatformData& operator=(const TPlatformData&) = delete;

    // The id the single-instance lock is taken for: the program's own path, lower-cased.
    static TString GetInstanceName();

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

    // Creates the window on first use and (re)creates the device for the mode. False when the window or the
    // device could not be made (a quit with exit code -1 is posted then).
    bool CreateDeviceWindow(int width, int height, bool fullscreen, bool letterbox, int multisample);
    void GetLetterboxOffset(int* x, int* y) override;
    bool GetTextScale(float* scale) const;
    bool SizeFitsDesktop(int width, int height) const;
    bool FitsDesktop() const { return SizeFitsDesktop(width, height); }
    // The device's real state, whatever the portal switch makes the facade report.
    bool IsWindowedNow() const;
    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY);
    void SetCursorVisible(bool visible);
    void SetDialogBoxMode(bool on);

    // ---- Sound pause, settings ----

    void SetDevicePause(bool pause);
    void UpdateSoundPause();
    void OnSettingChanged(const TString& key, const TString& value);

    // ---- Frame loop binding (platformframe.cpp) ----

    void RegisterFrameworkCallbacks();
    // Runs the frame loop until the quit message; the framework's exit code.
    int RunMainLoop();
    void FrameMove(double time, float elapsedSeconds);
    void FrameRender(double time, float elapsedSeconds);
    void OnDeviceCreated();
    void OnDeviceReset();
    void OnDeviceLost();
    void OnDeviceDestroyed();
    host::HWND GetMainWindow() const;

    // ---- TRenderHost ----

    host::IDirect3D9* GetDirect3D() override;
    host::IDirect3DDevice9* GetDevice() override;
    void InitFramework() override;
    void ShutdownFramework(int exitCode) override;
    void GetClientSize(int* width, int* height) override;
    void GetClientCursor(int* x, int* y) override;
    void OnOutOfVideoMemory() override;
    bool ExchangeLoaderEnabled(bool enabled) override;
    void LockLoaderWork() override;
    void UnlockLoaderWork() override;

    // ---- State (public as the platform's record) ----

    int showCommand = 0;
    bool embedded = false;
    bool axTest = false;
    float viewportScale = 1.0f;
    bool cursorVisible = true;
    std::shared_ptr<TTexture> cursorTexture;
    int cursorHotX = 0, cursorHotY = 0;
    bool active = true;
    bool devicePause = false;
    TString assetsFolder, programFolder, exePath, userDataFolder, commonDataFolder, desktopFolder, startupFolder;
    std::uint32_t timeBase = 0;
    bool hoverTracking = false, leaveTracking = false;
    TWindowManager* windowManager = nullptr;  // owned
    TStringTable* stringTable = nullptr;      // owned
    TAssetManager* assetManager = nullptr;    // owned
    TRandom random;
    bool letterbox = false;
    int width = 0, height = 0, backBufferWidth = 0, backBufferHeight = 0;
    TTaskList frameTasks;
    TDrawCallback drawCallback = nullptr;
    TUpdateCallback updateCallback = nullptr;
    TEventCallback eventCallback = nullptr;
    TShutdownCallback shutdownCallback = nullptr;
    void* instance = nullptr;
    host::HWND hostWindow = nullptr;
    TString gameName, version, internalName;
    int screenWidth = 0, screenHeight = 0;
    // Set when a window or device could not be made: the program's exit code.
    int failureExitCode = 0;

private:
    TPlatformData() = default;
    void CurrentCursor(int* x, int* y);
    std::uint32_t MouseModifiers(host::WPARAM wParam) const;
    void MouseButton(host::HWND window, int kind, int code, host::WPARAM wParam, host::LPARAM lParam, bool press,
                     bool release);
    void KeyMessage(host::WPARAM wParam, host::LPARAM lParam, bool down, bool alt);
    void ToggleFullscreenFromKeyboard();
    TLoader* Loader() const;

    host::InstanceLock mInstanceLock;
    std::deque<TEngineEvent> mEventQueue;
    std::uint32_t mHighSurrogate = 0;
    bool mDrainRunning = false;
};

// The game's event callback for an event: false (with a log line when there is no callback) when nothing can
// take it.
bool DispatchEngineEvent(TEventCallback callback, TEngineEvent* event);

// True when the game screen fits a window on this desktop (or the setting "alwaysallowwindowed" is on).
bool CanRunWindowed();

// The system-specs XML text ("getspecs").
TString CollectSpecs();
// Writes "user:dxdiag.xml" with the system facts that CollectSpecs copies ("collectspecs").
bool WriteSystemReport();

}  // namespace TS50
