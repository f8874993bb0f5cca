#pragma once

#include <cstdint>
#include <memory>

#include "core/base/task.h"
#include "core/base/tstring.h"

namespace TS50 {

class TPlatformData;
class TTexture;
class TWindowManager;
class TStringTable;

// The engine's single point of contact with the operating system and the device framework, reached through
// GetPlatform. Built by EngineMain over the platform's implementation of TPlatformData (which it owns from then
// on) and deleted last; its destructor tears the engine's services down in a fixed order. The construction, the
// teardown and the display-mode changes reach every service, so they are the set-up's (core/app/platformsetup.cpp);
// what the services themselves call is here.
class TPlatform {
public:
    explicit TPlatform(TPlatformData* data);
    ~TPlatform();
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

    TPlatformData* GetData() const { return mData; }

    // Milliseconds since the platform started, less the time a portal host kept the game paused.
    std::uint32_t GetTime() const;
    void Sleep(std::uint32_t ms) const;
    // Opens http, https and mailto addresses in the user's programs; anything else is refused with a log line.
    bool OpenURL(const TString& url) const;
    bool SetClipboardText(const TString& text) const;
    TString GetClipboardText() const;

    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY);
    void SetCursorVisible(bool visible);
    // The system's arrow pointer in place of the hidden engine cursor, until the cursor is set again.
    void ShowSystemArrowCursor();
    void ReleaseMouseCapture();

    // Creates the root screen, the window and the device on the first call; changes the mode afterwards.
    // False when the window or the device could not be made.
    bool SetDisplayMode(int width, int height, bool fullscreen, bool letterbox, int multisample);
    bool SetFullscreen(bool fullscreen);
    // Always false with the portal switch "-pq=".
    bool IsFullscreen() const;
    bool SetLetterbox(bool letterbox);
    bool GetLetterbox() const;
    void GetDisplayState(int* width, int* height, bool* fullscreen, bool* letterbox, int* multisample) const;

    TWindowManager* GetWindowManager() const;
    TStringTable* GetStringTable() const;
    TTaskList* GetFrameTaskList() const;
    void AddFrameTask(TTask* task);
    bool RemoveFrameTask(TTask* task);
    void AddDeviceResetTask(TTask* task);
    bool RemoveDeviceResetTask(TTask* task);
    TTaskList* GetDeviceResetTaskList();

    int GetMouseMode() const { return 0; }
    void SetDialogBoxMode(bool on);

    std::uint32_t Random();
    // low + uniform * (high - low + 1), truncated toward zero.
    int RandRange(int low, int high);
    // Uniform in [0, 1).
    float RandFloat();

    // Ends the frame loop with the exit code.
    void Quit(int exitCode);
    // Asks the main window to close, as its close button does: the game's event callback gets a close request.
    void RequestClose();
    void OnOutOfVideoMemory() {}
    bool IsDeviceReady() const;

private:
    friend TPlatform* GetPlatform();
    static TPlatform* sCurrent;

    TPlatformData* mData;
    // The time the engine clock leaves out (a portal host's pauses); set by the construction.
    std::uint32_t (*mHostPauseTime)() = nullptr;
};

// The facade; null before EngineMain builds it and from the middle of its destruction on.
TPlatform* GetPlatform();
// "-pq=" occurs in the command line.
bool HasPqSwitch();
bool IsDeviceReady();
void PlatformSleep(std::uint32_t ms);
void SleepShort();

}  // namespace TS50
