#include "core/system/platform.h"

#include <cmath>
#include <cstdint>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/base/guid.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/file/settingsfile.h"
#include "core/online/gamestate.h"
#include "core/online/metrics.h"
#include "core/online/metricshandler.h"
#include "core/online/portal.h"
#include "core/online/simplehttp.h"
#include "core/render/renderer.h"
#include "core/render/silhouette.h"
#include "core/render/texture.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/soundmanager.h"
#include "core/sprite/instance2d.h"
#include "core/system/commandline.h"
#include "core/system/platformdata.h"
#include "core/system/systemcursor.h"
#include "core/text/fontcache.h"
#include "core/text/stringtable.h"
#include "core/text/vecdraw.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "host/os/clock.h"
#include "host/os/launch.h"

namespace TS50 {

namespace {
TPlatform* gPlatform = nullptr;
// How long the teardown waits for HTTP requests that are still running.
constexpr std::uint32_t kHttpShutdownBudgetMs = 2000;

// The script Lua keyframes run in: the window manager's, while the facade and the manager stand.
TScript* WindowManagerScript() {
    TWindowManager* manager = gPlatform ? gPlatform->GetWindowManager() : nullptr;
    return manager ? manager->GetScript() : nullptr;
}

bool CommandLineHas(const char* name) { return TCommandLine(GetCommandLineText()).Has(name); }

void SettingChanged(const TString& key, const TString& value) {
    if (gPlatform && gPlatform->GetData()) gPlatform->GetData()->OnSettingChanged(key, value);
}
}  // namespace

TPlatform* GetPlatform() { return gPlatform; }

bool HasPqSwitch() { return CommandLineHas("-pq="); }

TPlatform::TPlatform(TPlatformData* data) : mData(data) {
    EvaluateCheatMode();
    gPlatform = this;
    AllowGameState();
    mData->facadeAttached = true;
    SetSettingChangedHook(SettingChanged);
    SetSetting("memorymax", "536870912");
    SetSetting("virtualvram", "54525952");
    if (CommandLineHas("--stringtest")) SetSetting("stringtest", "1");

    std::uint32_t key[12];
    for (int i = 0; i < 3; ++i) {
        const TGuid guid;
        for (int j = 0; j < 4; ++j) key[i * 4 + j] = guid.words[j];
    }
    mData->random.InitByArray(key, 12);

    SetSetting("computerid", MakeComputerId());
    SetFileDataFolders(mData->userDataFolder, mData->commonDataFolder, mData->desktopFolder);
    SetFilePreviewMode(GetSettingBool("glimpsa"));
    RegisterSystemCursorImage();
    InitFileSystem();
    if (GetSettingBool("glimpsa") || IsMetricsPostAllowed(false)) AddGameStateHandler(new TGlimpsaHandler());

    if (mData->stringTable->Load("strings.xml")) {
        mData->windowManager->SetStringTablePresent(true);
        for (const char* prefix : {"user:", "common:"}) {
            TString name;
            while (GetNextRegisteredFile(prefix, name, false)) {
                TString lower = name;
                lower.ToLower();
                const TString leaf = lower.Substring(lower.FindChar(':') + 1);
                if (leaf.Find("string") == 0 && leaf.Find(".xml", TStringFlags::kBackwards) == leaf.Length() - 4)
                    mData->stringTable->LoadFile(name);
            }
        }
    }

    SetSetting("buildtag", mData->internalName);
    DebugOut(TString::Format("%s, version %s.", mData->gameName, mData->version));
    SetSetting("gamename", mData->gameName);
    SetSetting("version", mData->version);
    RegisterOggDataSource();
    mData->assetManager->ServiceLoader();
    TTexture::EnableNoFlipCenter(GetSettingBool("noflipcenter"));
    mData->windowManager->SetScript(new TWindowScript());
    SetAnimationScriptSource(WindowManagerScript);
}

TPlatform::~TPlatform() {
    TSilhouette::ReleaseBuffers();
    delete mData->windowManager;
    mData->windowManager = nullptr;
    mData->frameTasks.DeleteAll();
    if (TLoader* loader = mData->assetManager->GetLoader()) {
        loader->Stop();
        loader->ReleaseFinished();
    }
    TVtMiniVecDraw::DestroyInstance();
    ClearFontCache();
    TRenderer::DestroyInstance();
    delete TSoundManager::Instance();
    gPlatform = nullptr;
    SetAnimationScriptSource(nullptr);
    mData->facadeAttached = false;
    SetSettingChangedHook(nullptr);
    delete mData->stringTable;
    mData->stringTable = nullptr;
    delete mData->assetManager;
    mData->assetManager = nullptr;
    delete mData;
    mData = nullptr;
    if (IsMetricsPostAllowed(true)) PostExitStats();
    ShutdownSimpleHttp(kHttpShutdownBudgetMs);
    ClearSettings();
    ClearFileTable();
}

std::uint32_t TPlatform::GetTime() const { return GetEngineTime() - mData->timeBase - GetHostPauseTime(); }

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
    if (visible != mData->cursorVisible) mData->SetCursorVisible(visible);
}

bool TPlatform::SetDisplayMode(int width, int height, bool fullscreen, bool letterbox, int multisample) {
    return mData->SetDisplayMode(width, height, fullscreen, letterbox, multisample);
}

bool TPlatform::SetFullscreen(bool fullscreen) { return mData->SetFullscreen(fullscreen); }

bool TPlatform::IsFullscreen() const { return !HasPqSwitch() && !mData->IsWindowedNow(); }

bool TPlatform::SetLetterbox(bool letterbox) {
    mData->letterbox = letterbox;
    if (IsFullscreen()) SetDisplayMode(mData->width, mData->height, true, letterbox, 0);
    return true;
}

bool TPlatform::GetLetterbox() const { return mData->letterbox; }

void TPlatform::GetDisplayState(int* width, int* height, bool* fullscreen, bool* letterbox, int* multisample) const {
    if (width) *width = mData->width;
    if (height) *height = mData->height;
    if (fullscreen) *fullscreen = IsFullscreen();
    if (letterbox) *letterbox = mData->letterbox;
    if (multisample) {
        const int samples = mData->GetDeviceMultisample();
        *multisample = (samples == 2 || samples == 4 || samples == 6) ? samples : 0;
    }
}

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
    return !platform || platform->IsDeviceReady();
}

void PlatformSleep(std::uint32_t ms) { host::SleepMs(ms); }
void SleepShort() { host::SleepMs(50); }

}  // namespace TS50
