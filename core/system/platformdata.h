#pragma once

#include <cstdint>
#include <memory>

#include "core/base/random.h"
#include "core/base/task.h"
#include "core/base/tstring.h"
#include "core/system/engineevent.h"

namespace TS50 {

class TTexture;
class TWindowManager;
class TStringTable;
class TAssetManager;

// The game's callbacks, handed to EngineMain.
using TInitCallback = bool (*)(const char* commandLine);
using TEventCallback = bool (*)(TEngineEvent* event);
using TDrawCallback = void (*)();
using TUpdateCallback = void (*)(float elapsedSeconds);
using TShutdownCallback = void (*)();

// The platform implementation behind TPlatform. This part is the platform's record (folders, names, display
// state, the objects the platform owns, the game's callbacks) and the display and sound-pause logic that is the
// same everywhere (defined with the set-up in core/app/displaymode.cpp, as it reaches the renderer, the window
// manager and the sound); the window, the device, the cursor, the clipboard and quitting are the platform's own.
// The start-up code builds the platform's implementation and hands it to TPlatform, which owns it from then on.
// Main thread only.
class TPlatformData {
public:
    virtual ~TPlatformData();
    TPlatformData(const TPlatformData&) = delete;
    TPlatformData& operator=(const TPlatformData&) = delete;

    // ---- Platform work ----

    // Text on the system clipboard; false or empty when the clipboard cannot be opened.
    virtual bool SetClipboardText(const TString& text) = 0;
    virtual TString GetClipboardText() const = 0;
    // Ends the frame loop with the exit code.
    virtual void PostQuit(int exitCode) = 0;
    // Asks the main window to close, as its close button does: the game gets a close request and decides.
    virtual void RequestClose() = 0;

    // Creates the window on first use and (re)creates the device for the mode. False when the window or the
    // device could not be made (a quit with exit code -1 is posted then).
    virtual bool CreateDeviceWindow(int width, int height, bool fullscreen, bool letterbox, int multisample) = 0;
    // The device's real state, whatever the portal switch makes the facade report.
    virtual bool IsWindowedNow() const = 0;
    // True when a window of this client size, frame included, fits the desktop.
    virtual bool SizeFitsDesktop(int width, int height) const = 0;
    // False only while a device exists and cannot be drawn to.
    virtual bool IsDeviceReady() const = 0;
    // The device's back-buffer sample count; 0 without a device or without multisampling.
    virtual int GetDeviceMultisample() const = 0;
    virtual void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // Shows the system's arrow pointer while the engine's cursor stays hidden (cursorVisible is left alone).
    virtual void ShowSystemArrowCursor() = 0;
    // Lets the mouse go when the game's window holds it captured.
    virtual void ReleaseMouseCapture() = 0;
    virtual void SetDialogBoxMode(bool on) = 0;
    // Every change of an engine setting, after it is stored.
    virtual void OnSettingChanged(const TString& key, const TString& value) = 0;
    // Offset of the game picture inside the window while drawing to the back buffer.
    virtual void GetLetterboxOffset(int* x, int* y) { *x = *y = 0; }
    // The scale text is drawn at in a scaled embedded window; false when none is active.
    virtual bool GetTextScale(float* scale) const {
        *scale = 1.0f;
        return false;
    }

    // ---- The same on every platform ----

    // Creates the root screen on the first call, then the window and device for the mode, and tells the renderer
    // the screen size. False when the window or the device could not be made.
    bool SetDisplayMode(int width, int height, bool fullscreen, bool letterbox, int multisample);
    // Switches the current mode between full screen and a window; refused when the window would not fit the
    // desktop (unless the setting "alwaysallowwindowed" is on). False, logged, when the mode did not change (the
    // window system kept the window as it was): the device stays in the mode it has.
    bool SetFullscreen(bool fullscreen);
    bool FitsDesktop() const { return SizeFitsDesktop(width, height); }
    // Sound pauses while the program is inactive or the device is lost.
    void SetDevicePause(bool pause);
    void UpdateSoundPause();

    // ---- State (public as the platform's record) ----

    // True while the facade stands over this data: before it and during its teardown, window and device events
    // are ignored.
    bool facadeAttached = false;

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
    TWindowManager* windowManager = nullptr;  // owned
    TStringTable* stringTable = nullptr;      // owned
    TAssetManager* assetManager = nullptr;    // owned
    TRandom random;
    bool letterbox = false;
    int width = 0, height = 0, backBufferWidth = 0, backBufferHeight = 0;
    TTaskList frameTasks;
    // Run after every device reset, once the assets are restored.
    TTaskList deviceResetTasks;
    TDrawCallback drawCallback = nullptr;
    TUpdateCallback updateCallback = nullptr;
    TEventCallback eventCallback = nullptr;
    TShutdownCallback shutdownCallback = nullptr;
    TString gameName, version, internalName;
    int screenWidth = 0, screenHeight = 0;
    // Set when a window or device could not be made: the program's exit code.
    int failureExitCode = 0;

protected:
    TPlatformData() = default;
};

}  // namespace TS50
