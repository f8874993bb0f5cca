/*
 * Builds and tears down the platform's shared state and answers the engine's requests about
 * clipboard, cursor, window size and loader. Create fills in the engine managers, registers the
 * asset factories and takes the single-instance lock; EngineMain then adds callbacks and folders
 * and hands the object to TPlatform. Calls that need the loader or the renderer look it up each
 * time and have an answer ready for when there is none. The destructor detaches the object from
 * the renderer host before the window goes.
 */
#include "platform/shell/hostplatformdata.h"

#include <unistd.h>

#include <string>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/model/daefile.h"
#include "core/model/p3dfile.h"
#include "core/render/animatedtexture.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/render/surfacetexture.h"
#include "core/render/texture.h"
#include "core/render/textureatlas.h"
#include "core/script/script.h"
#include "core/sound/sound.h"
#include "core/system/platform.h"
#include "core/text/stringtable.h"
#include "core/window/windowmanager.h"
#include "host/os/clock.h"
#include "host/os/files.h"
#include "host/os/folders.h"
#include "host/os/program.h"
#include "host/win/clipboard.h"
#include "host/win/cursor.h"
#include "host/win/display.h"
#include "host/win/messages.h"
#include "host/win/window.h"
#include "platform/shell/walkdriver.h"

namespace TS50 {

TString THostPlatformData::GetInstanceName() {
    TString name(host::GetProgramPath().c_str());
    // The name is the whole path, so copies in different folders can run side by side, while paths
    // that differ only in case share one lock.
    name.ToLower();
    return name;
}

std::unique_ptr<THostPlatformData> THostPlatformData::Create(void* instance, int showCommand,
                                                             bool allowMultipleInstances, TCreateResult* result) {
    *result = TCreateResult::kCreated;
    // The constructor is private, which rules out make_unique. Owning the object from the start
    // also means the early return below runs the destructor and leaves nothing behind.
    std::unique_ptr<THostPlatformData> data(new THostPlatformData());
    data->instance = instance;
    data->showCommand = showCommand;
    data->screenWidth = host::GetSystemMetrics(host::SM_CXSCREEN);
    data->screenHeight = host::GetSystemMetrics(host::SM_CYSCREEN);

    // The managers must exist before the registrations below, which are handed the asset manager.
    data->windowManager = new TWindowManager();
    data->stringTable = new TStringTable();
    data->assetManager = new TAssetManager();
    RegisterScriptCodeFactory(*data->assetManager);
    RegisterTextureFactories(*data->assetManager);
    RegisterSoundFactories(*data->assetManager);
    RegisterAtlasBuilder();
    TAnimatedTexture::RegisterFactories(*data->assetManager);
    TP3dFile::RegisterFactories(*data->assetManager);
    TDaeFile::RegisterFactories(*data->assetManager);

    data->programFolder = GetSetting("programdir");
    data->exePath = GetSetting("exepath");
    data->startupFolder = GetSetting("startupdir");

    if (!allowMultipleInstances) {
        const TString name = GetInstanceName();
        switch (data->mInstanceLock.Acquire(name.CStr())) {
            case host::InstanceLock::Status::kAcquired:
                break;
            case host::InstanceLock::Status::kHeldElsewhere:
                // Windows of another process cannot be reached from here, so the first one is not brought forward.
                DebugOut(
                    TString::Format("Another instance of %s is already running; it cannot be brought to the "
                                    "front from here, so this one ends.",
                                    name));
                *result = TCreateResult::kOtherInstanceRunning;
                return nullptr;
            // Failing to make the lock is not proof of another instance, so the start goes on
            // without one.
            case host::InstanceLock::Status::kFailed:
                DebugOut(TString::Format("Single-instance lock for %s could not be made; running anyway.", name));
                break;
        }
    }

    // No separator is added, so programFolder has to end in "/".
    data->assetsFolder = data->programFolder + "assets/";
    data->timeBase = GetEngineTime();
    // These are starting values: SetupDataFolders replaces them, except in an embedded run without
    // "-pq=", which keeps the program folder.
    data->userDataFolder = data->commonDataFolder = data->desktopFolder = data->programFolder;
    data->version = host::GetProgramVersionString().c_str();
    data->internalName = GetSetting("internalname", "TessaryGame");
    data->gameName = GetSetting("gamename", "Tessary Application");
    return data;
}

// The owned engine objects go in the base destructor, after the window.
THostPlatformData::~THostPlatformData() {
    // Another host may have been installed since, and that one must stay.
    if (GetRenderHost() == this) SetRenderHost(nullptr);
    ForgetFrameworkHooks();
    cursorTexture.reset();
    mInstanceLock.Release();
    if (host::HWND window = GetMainWindow()) host::DestroyWindow(window);
    mEventQueue.clear();
}

TLoader* THostPlatformData::Loader() const { return assetManager ? assetManager->GetLoader() : nullptr; }

bool THostPlatformData::ExchangeLoaderEnabled(bool enabled) {
    TLoader* loader = Loader();
    // With no loader the answer is the opposite of the request, as if the flag had just changed.
    return loader ? loader->ExchangeEnabled(enabled) : !enabled;
}

void THostPlatformData::LockLoaderWork() {
    if (TLoader* loader = Loader()) loader->LockWork();
}

void THostPlatformData::UnlockLoaderWork() {
    if (TLoader* loader = Loader()) loader->UnlockWork();
}

void THostPlatformData::GetLetterboxOffset(int* x, int* y) {
    *x = (backBufferWidth - width) / 2;
    *y = (backBufferHeight - height) / 2;
    // A back buffer of 1920x1080 with a 1440x1080 game gives 240 and 0. If either offset is
    // negative the game is larger than the back buffer, and both are dropped rather than one.
    if (*x < 0 || *y < 0) *x = *y = 0;
}

bool THostPlatformData::GetTextScale(float* scale) const {
    *scale = viewportScale;
    // The scale is written in either case; the result says whether it applies, which is only when
    // embedded.
    return embedded;
}

bool THostPlatformData::SetClipboardText(const TString& text) {
    if (!host::OpenClipboard(GetMainWindow())) return false;
    host::EmptyClipboard();
    // The result is kept until after the close, so that a failed write also closes the clipboard.
    const bool set = host::SetClipboardData(host::CF_TEXT, text.CStr());
    host::CloseClipboard();
    return set;
}

TString THostPlatformData::GetClipboardText() const {
    if (!host::OpenClipboard(GetMainWindow())) return TString();
    std::string text;
    // Unicode text is preferred, with plain text as the second choice; when neither can be read
    // the result is empty.
    if (!host::GetClipboardData(host::CF_UNICODETEXT, &text) && !host::GetClipboardData(host::CF_TEXT, &text))
        text.clear();
    host::CloseClipboard();
    return TString(text.c_str());
}

void THostPlatformData::PostQuit(int exitCode) { host::PostQuitMessage(exitCode); }

// Unlike PostQuit, this goes through the window procedure as a close message, and being posted it
// returns before the message is handled.
void THostPlatformData::RequestClose() { host::PostMessage(GetMainWindow(), host::WM_CLOSE, 0, 0); }

bool THostPlatformData::IsDeviceReady() const {
    TRendererImpl* impl = TRendererImpl::GetCurrent();
    // Without a renderer implementation there is no device to wait for, so the answer is ready.
    return !impl || impl->IsDeviceOk();
}

bool THostPlatformData::SizeFitsDesktop(int w, int h) const {
    std::uint32_t desktopWidth = 0, desktopHeight = 0;
    host::DEVMODE mode{};
    // This asks for the stored desktop mode, not the current one, which a full-screen game may
    // have changed. If the query fails the size stays 0 and nothing fits.
    if (host::EnumDisplaySettings(nullptr, host::ENUM_REGISTRY_SETTINGS, &mode)) {
        desktopWidth = mode.dmPelsWidth;
        desktopHeight = mode.dmPelsHeight;
    }
    using host::GetSystemMetrics;
    // With an edge of 2, a frame of 4 and a caption of 20, the borders take 12 by 32. A 1024x768
    // desktop then fits at most 1011x735, since the comparison is strict. A negative size turns
    // into a huge unsigned one and does not fit.
    const std::uint32_t frameX = 2 * (GetSystemMetrics(host::SM_CXEDGE) + GetSystemMetrics(host::SM_CXFRAME));
    const std::uint32_t frameY = 2 * (GetSystemMetrics(host::SM_CYEDGE) + GetSystemMetrics(host::SM_CYFRAME)) +
                                 GetSystemMetrics(host::SM_CYCAPTION);
    // Unsigned on purpose: a desktop smaller than the frame fits nothing.
    return desktopWidth > frameX && desktopHeight > frameY && static_cast<std::uint32_t>(w) < desktopWidth - frameX &&
           static_cast<std::uint32_t>(h) < desktopHeight - frameY;
}

void THostPlatformData::SetCursorVisible(bool visible) {
    cursorVisible = visible;
    // ShowCursor moves a counter by one and the cursor shows while it is 0 or more, so one call
    // may not be enough: hiding from 2 takes three calls, through 1 and 0 to -1. The first call is
    // made even if the state is already right, so hiding twice leaves -2 and the next show needs
    // two steps.
    int count = host::ShowCursor(visible);
    while (visible ? count < 0 : count >= 0) count = host::ShowCursor(visible);
}

void THostPlatformData::ShowSystemArrowCursor() {
    host::SetCursor(host::LoadCursor(nullptr, host::IDC_ARROW));
    // cursorVisible is left alone, so the next SetCursor brings back the visibility the game asked
    // for.
    int count = host::ShowCursor(1);
    while (count < 0) count = host::ShowCursor(1);
}

void THostPlatformData::ReleaseMouseCapture() {
    if (host::GetCapture()) host::ReleaseCapture();
}

void THostPlatformData::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) {
    // The texture and hot spot are remembered even when no renderer can take them yet.
    cursorTexture = texture;
    cursorHotX = hotX;
    cursorHotY = hotY;
    TRendererImpl* impl = TRendererImpl::GetCurrent();
    if (texture && impl) {
        impl->SetCursorTexture(texture, hotX, hotY);
    } else {
        host::SetCursor(host::LoadCursor(nullptr, host::IDC_ARROW));
    }
    SetCursorVisible(cursorVisible);
}

void THostPlatformData::OnSettingChanged(const TString& key, const TString& value) {
    if (key == "memorymax") {
        // The limit travels through the log's set-up call as marked text: a value of 512 is passed
        // as "__MEMORYMAX__=512".
        InitDebugLog(TString::Format("__MEMORYMAX__=%d", value.ToInt()).CStr());
    } else if (key == "viewportscale") {
        viewportScale = value.ToFloat();
    } else if (key == "collectspecs") {
        WriteSystemReport();
    } else if (key == "getspecs") {
        // The result is stored under "specs", a key this method does not handle, so storing it
        // cannot start another collection.
        SetSetting("specs", CollectSpecs());
    } else if (key == "collectdxspecs" || key == "stopdxspecs") {
        // One branch serves both keys: "collectdxspecs" turns the statistics on and "stopdxspecs"
        // turns them off.
        if (TRendererImpl* impl = TRendererImpl::GetCurrent()) impl->EnableResourceStats(key == "collectdxspecs");
    } else if (key == "dumpdxspecs") {
        if (TRendererImpl* impl = TRendererImpl::GetCurrent()) impl->ReportResourceStats();
    }
}

}  // namespace TS50
