/*
 * Assembles the running application around an existing TPlatformData and takes it apart again. The
 * constructor installs the setting hook, seeds the random generator, prepares the file system and
 * loads strings, then gives the window manager its script. The destructor owns the data and frees
 * its parts in a fixed order, windows first, string table and asset manager near the end. Mode
 * changes are passed on to the data object.
 */
#include <cstdint>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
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
#include "core/system/platform.h"
#include "core/system/platformdata.h"
#include "core/system/systemcursor.h"
#include "core/text/fontcache.h"
#include "core/text/stringtable.h"
#include "core/text/vecdraw.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"

namespace TS50 {

namespace {
// How long the teardown waits for HTTP requests that are still running.
constexpr std::uint32_t kHttpShutdownBudgetMs = 2000;

// The script Lua keyframes run in: the window manager's, while the facade and the manager stand.
TScript* WindowManagerScript() {
    // Looked up afresh on each call, so no pointer kept here can outlive the window manager.
    TPlatform* platform = GetPlatform();
    TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
    return manager ? manager->GetScript() : nullptr;
}

bool CommandLineHas(const char* name) { return TCommandLine(GetCommandLineText()).Has(name); }

void SettingChanged(const TString& key, const TString& value) {
    TPlatform* platform = GetPlatform();
    if (platform && platform->GetData()) platform->GetData()->OnSettingChanged(key, value);
}
}  // namespace

TPlatform::TPlatform(TPlatformData* data) : mData(data) {
    EvaluateCheatMode();
    sCurrent = this;
    mHostPauseTime = GetHostPauseTime;
    AllowGameState();
    mData->facadeAttached = true;
    SetSettingChangedHook(SettingChanged);
    SetSetting("memorymax", "536870912");
    SetSetting("virtualvram", "54525952");
    if (CommandLineHas("--stringtest")) SetSetting("stringtest", "1");

    std::uint32_t key[12];
    for (int i = 0; i < 3; ++i) {
        // A new GUID on each pass supplies four words, so three passes fill the twelve slots; word
        // 2 of the second GUID lands in key[1 * 4 + 2], slot 6.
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
                // The test uses the lowered text after the ":", the load the name as registered.
                // "user:Strings_DE.xml" gives the leaf "strings_de.xml", 14 characters with ".xml"
                // at 10, and is loaded; "user:lang/strings.xml" is skipped, as its leaf starts
                // with "lang/".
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
    // ~TPlatformData deletes this pointer too, as it does the string table and the asset manager.
    // Each is nulled after its delete here, or deleting mData would free it twice.
    mData->windowManager = nullptr;
    mData->frameTasks.DeleteAll();
    if (TLoader* loader = mData->assetManager->GetLoader()) {
        // Stopped before the release, so references parked up to that moment are dropped here,
        // while the renderer and the sound manager still exist.
        loader->Stop();
        loader->ReleaseFinished();
    }
    TVtMiniVecDraw::DestroyInstance();
    ClearFontCache();
    TRenderer::DestroyInstance();
    delete TSoundManager::Instance();
    sCurrent = nullptr;
    SetAnimationScriptSource(nullptr);
    mData->facadeAttached = false;
    SetSettingChangedHook(nullptr);
    delete mData->stringTable;
    mData->stringTable = nullptr;
    delete mData->assetManager;
    mData->assetManager = nullptr;
    delete mData;
    mData = nullptr;
    // Comes before the HTTP shutdown, so that an exit post could still use the waiting time
    // granted there.
    if (IsMetricsPostAllowed(true)) PostExitStats();
    ShutdownSimpleHttp(kHttpShutdownBudgetMs);
    ClearSettings();
    ClearFileTable();
}

bool TPlatform::SetDisplayMode(int width, int height, bool fullscreen, bool letterbox, int multisample) {
    return mData->SetDisplayMode(width, height, fullscreen, letterbox, multisample);
}

bool TPlatform::SetFullscreen(bool fullscreen) { return mData->SetFullscreen(fullscreen); }

bool TPlatform::SetLetterbox(bool letterbox) {
    mData->letterbox = letterbox;
    // In a window only the flag is stored, and TPlatformData::SetFullscreen passes it on with its
    // next mode change. In full screen the mode is set again at once, at the same size.
    if (IsFullscreen()) SetDisplayMode(mData->width, mData->height, true, letterbox, 0);
    return true;
}

}  // namespace TS50
