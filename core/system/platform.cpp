/*
 * Passes the engine's requests on to the TPlatformData object it holds, adding small rules on the
 * way: which addresses may open, when the cursor call is needed, how time and random ranges are
 * computed. Callers reach the object through GetPlatform, which can return null. The free
 * functions at the end also work without a platform.
 */
#include "core/system/platform.h"

#include <cmath>
#include <cstdint>

#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/system/commandline.h"
#include "core/system/platformdata.h"
#include "host/os/clock.h"
#include "host/os/launch.h"

namespace TS50 {

TPlatform* TPlatform::sCurrent = nullptr;

TPlatform* GetPlatform() { return TPlatform::sCurrent; }

// Parses the current command line anew on each call, so the answer follows SetCommandLineText.
bool HasPqSwitch() { return TCommandLine(GetCommandLineText()).Has("-pq="); }

std::uint32_t TPlatform::GetTime() const {
    // With an engine time of 10000, a base of 2000 and 500 ms of host pauses the result is 7500.
    // The 32-bit count wraps after about 49.7 days, so compare times by unsigned subtraction.
    return GetEngineTime() - mData->timeBase - (mHostPauseTime ? mHostPauseTime() : 0);
}

void TPlatform::Sleep(std::uint32_t ms) const { host::SleepMs(ms); }

bool TPlatform::OpenURL(const TString& url) const {
    // Only web and mail addresses open, always through the address launcher: no other program is run, and
    // "-host=" names none.
    if (!host::IsOpenableAddress(url.CStr())) {
        DebugOut(TString::Format("OpenURL refused '%s': only http, https and mailto addresses open.", url));
        return false;
    }
    return host::OpenAddress(url.CStr());
}

bool TPlatform::SetClipboardText(const TString& text) const { return mData->SetClipboardText(text); }

TString TPlatform::GetClipboardText() const { return mData->GetClipboardText(); }

void TPlatform::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) {
    mData->SetCursor(texture, hotX, hotY);
}

void TPlatform::SetCursorVisible(bool visible) {
    // Only a change reaches the platform; repeated calls with the same state do nothing.
    if (visible != mData->cursorVisible) mData->SetCursorVisible(visible);
}

// The switch overrules the window's real state, and GetDisplayState reports the same answer
// because it asks here.
bool TPlatform::IsFullscreen() const { return !HasPqSwitch() && !mData->IsWindowedNow(); }

bool TPlatform::GetLetterbox() const { return mData->letterbox; }

void TPlatform::GetDisplayState(int* width, int* height, bool* fullscreen, bool* letterbox, int* multisample) const {
    // Each output is optional: a null pointer skips it.
    if (width) *width = mData->width;
    if (height) *height = mData->height;
    if (fullscreen) *fullscreen = IsFullscreen();
    if (letterbox) *letterbox = mData->letterbox;
    if (multisample) {
        // Only 2, 4 and 6 samples are reported as they are; 1 or 8, for example, reads as 0,
        // meaning none.
        const int samples = mData->GetDeviceMultisample();
        *multisample = (samples == 2 || samples == 4 || samples == 6) ? samples : 0;
    }
}

// Can be asked while mData is null; the accessors below need it set.
TWindowManager* TPlatform::GetWindowManager() const { return mData ? mData->windowManager : nullptr; }
TStringTable* TPlatform::GetStringTable() const { return mData->stringTable; }
TTaskList* TPlatform::GetFrameTaskList() const { return &mData->frameTasks; }
void TPlatform::AddFrameTask(TTask* task) { mData->frameTasks.AddTask(task); }
bool TPlatform::RemoveFrameTask(TTask* task) { return mData->frameTasks.RemoveTask(task); }
TTaskList* TPlatform::GetDeviceResetTaskList() { return &mData->deviceResetTasks; }
void TPlatform::AddDeviceResetTask(TTask* task) { mData->deviceResetTasks.AddTask(task); }
bool TPlatform::RemoveDeviceResetTask(TTask* task) { return mData->deviceResetTasks.RemoveTask(task); }

void TPlatform::SetDialogBoxMode(bool on) { mData->SetDialogBoxMode(on); }

void TPlatform::ShowSystemArrowCursor() { mData->ShowSystemArrowCursor(); }

void TPlatform::ReleaseMouseCapture() { mData->ReleaseMouseCapture(); }

std::uint32_t TPlatform::Random() { return mData->random.GenRandInt32(); }

int TPlatform::RandRange(int low, int high) {
    // Computed in double because high - low can overflow an int. For 1 to 6 the span is 6, and a
    // uniform 0.99 gives 5.94, cut to 5, so the result is 6. The uniform stays below 1, so high is
    // never passed.
    const double span = static_cast<double>(high) - static_cast<double>(low) + 1.0;
    // The offset alone can pass the int range (up to 2^32 - 1); the sum lies between the bounds.
    const auto offset = static_cast<std::int64_t>(std::trunc(mData->random.GenRandRes53() * span));
    return static_cast<int>(low + offset);
}

float TPlatform::RandFloat() { return mData->random.GenRandFloat(); }

void TPlatform::Quit(int exitCode) { mData->PostQuit(exitCode); }

void TPlatform::RequestClose() { mData->RequestClose(); }

bool TPlatform::IsDeviceReady() const { return mData->IsDeviceReady(); }

bool IsDeviceReady() {
    const TPlatform* platform = GetPlatform();
    // Without a platform the device counts as ready, so code that checks first is not held up.
    return !platform || platform->IsDeviceReady();
}

// Needs no platform object, so it works before one is built and after it is gone.
void PlatformSleep(std::uint32_t ms) { host::SleepMs(ms); }
void SleepShort() { host::SleepMs(50); }

}  // namespace TS50
