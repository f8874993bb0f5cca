#include "platform/shell/enginemain.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/random.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/online/dllgamestate.h"
#include "core/online/gamestate.h"
#include "core/online/portal.h"
#include "core/render/renderer.h"
#include "core/sound/soundmanager.h"
#include "core/system/commandline.h"
#include "core/system/platform.h"
#include "core/text/collate.h"
#include "core/window/windowmanager.h"
#include "host/os/log.h"
#include "host/win/sessionend.h"
#include "host/win/window.h"
#include "platform/online/wininettransport.h"
#include "platform/render/dxrendererimpl.h"
#include "platform/render/renderhost.h"
#include "platform/shell/enginesetup.h"
#include "platform/shell/hostplatformdata.h"
#include "platform/shell/socketportalchannel.h"
#include "platform/shell/walkdriver.h"
#include "platform/sound/dssoundmanagerdata.h"

namespace TS50 {

namespace {

void Step(const char* what) { DebugOut(TString::Format("Start-up: %s", what)); }

std::atomic<TCommitCallback> gSessionEndCommit{nullptr};

void CommitBeforeTheDisplayIsLost() {
    if (TCommitCallback commit = gSessionEndCommit.load()) commit();
}

int Shutdown(TPlatform* platform, TShutdownCallback shutdown) {
    DebugOut("Shutdown: game");
    if (shutdown) shutdown();
    if (TWindowManager* manager = platform->GetWindowManager()) manager->DestroyAll();
    DebugOut("Shutdown: game state");
    DeleteGameState();
    DebugOut("Shutdown: platform");
    delete platform;
    return 0;
}

// Without a writable user data folder nothing can be saved: the reason goes to stderr and, with the lines logged so
// far, to a log in the program folder when that can be written.
int CannotRun(const TPlatformData& data, const TString& folderFailure) {
    const TString reason = TString::Format("%s cannot run: its user data folder %s.",
                                           GetSetting("gamename", "Tessary Application"), folderFailure);
    std::fprintf(stderr, "%s\n", reason.CStr());
    InitDebugLog(data.programFolder.CStr());
    DebugOut(reason);
    return kExitNoUserData;
}

// Keeps the caller's command line for switch tests while EngineMain runs and forgets it on every way out.
class TCommandLineScope {
public:
    explicit TCommandLineScope(const char* commandLine) { SetCommandLineText(commandLine); }
    ~TCommandLineScope() { SetCommandLineText(nullptr); }
    TCommandLineScope(const TCommandLineScope&) = delete;
    TCommandLineScope& operator=(const TCommandLineScope&) = delete;
};

}  // namespace

void SetSessionEndCommit(TCommitCallback commit) { gSessionEndCommit.store(commit); }

TCommitCallback GetSessionEndCommit() { return gSessionEndCommit.load(); }

int EngineMain(void* instance, void* previousInstance, char* commandLine, int showCommand, TInitCallback init,
               TEventCallback event, TDrawCallback draw, TUpdateCallback update, TShutdownCallback shutdown,
               bool allowMultipleInstances) {
    // The host's lines are kept with the engine's until the log is set up, so that a reason given while the
    // platform data is made (video that will not start) reaches the log ahead of the failure it explains.
    RouteHostLogToDebugOut();
    SetCollateLoader(LoadCollationModule);
    InstallDxRenderer();
    InstallWinInetHttpTransport();
    InstallDsSound();
    if (!commandLine) commandLine = const_cast<char*>("");
    LoadTestHarness(&commandLine);
    const TCommandLineScope keptLine(commandLine);
    const TCommandLine line(commandLine);
    const bool hasWnd = line.Has("-wnd=");
    if (hasWnd || line.Has("--multiple")) allowMultipleInstances = true;
    // A walk moves its sound on the main thread, so the output is chosen before the sound manager exists.
    const bool walking = TWalkDriver::IsAsked(line);
    if (walking) TWalkDriver::PrepareSound();

    THostPlatformData::TCreateResult created;
    std::unique_ptr<THostPlatformData> owned =
        CreatePlatformData(instance, previousInstance, commandLine, showCommand, allowMultipleInstances, &created);
    if (!owned) return 1;
    THostPlatformData* data = owned.get();
    data->drawCallback = draw;
    data->updateCallback = update;
    data->eventCallback = event;
    data->shutdownCallback = shutdown;

    if (hasWnd) {
        const auto handle = static_cast<std::uintptr_t>(line.Value("-wnd=").ToULong(0, 16));
        data->embedded = true;
        SetSetting("activex", "1");
        data->hostWindow = reinterpret_cast<host::HWND>(handle);
        if (!handle || !host::IsWindow(data->hostWindow)) {
            DebugOut("-wnd= names no window: ending.");
            return -1;
        }
    }
    if (line.Has("--axtest")) data->axTest = data->embedded = true;

    const TString folderFailure = SetupDataFolders(data, GetSetting("gamename", "Tessary Application"));
    if (folderFailure.IsNotEmpty()) return CannotRun(*data, folderFailure);
    if (!data->embedded || line.Has("-pq=")) {
        InitDebugLog(data->userDataFolder.CStr());
    } else {
        // Without a log the host's lines go to stderr as they come rather than wait for the exit.
        host::SetLogSink(nullptr);
    }
    Step("platform data, data folders and debug log");

    TPlatform* platform = new TPlatform(owned.release());
    Step("platform facade");
    // The editions hand their handler to the game-state store, which stands only with the facade.
    if (line.Has("-qorin")) EnableQorinEdition();
    if (line.Has("-fennix")) EnableFennixEdition();
    if (line.Has("-ubrix")) EnableUbrixEdition();
    if (line.Has("-portal=")) {
        GetPortalBridge().SetChannel(TSocketPortalChannel::Open(line.Value("-portal=")));
    }
    if (line.Has("--axtest")) {
        data->hostWindow = data->GetMainWindow();
        SetSetting("activex", "1");
    }
    SetRenderHost(data);
    TLoader::SetRendererLock(&TRenderer::Instance()->GetData()->GetLock());
    TLoader::SetGraphicsNullQuery([] { return TRenderer::Instance()->GetOption("gfxnull") == "1"; });
    Step("renderer");
    new TSoundManager(!walking);
    Step("sound manager");

    SetSetting("installkey", data->programFolder);
    SetSetting("startupdir", data->startupFolder);
    if (line.Has("--cheat")) SetSetting("cheatcode", line.CheatCode());
    for (const auto& [key, value] : line.OptionPairs()) {
        if (IsCommandLineOptionRefused(key)) {
            DebugOut(TString::Format("Command-line option %s refused: it cannot be set from the command line.", key));
            continue;
        }
        SetSetting(key, value);
    }
    if (line.Has("-pq=")) EnableQorinEdition();
    LoadGameStateHandlerModules(GetGameState());
    if (TGameState* state = GetGameState()) {
        state->SetState("cmdline", commandLine);
        state->SetState("commondatadir", data->commonDataFolder);
        state->SetState("userdatadir", data->userDataFolder);
    }
    Step("settings, handler modules and game state");
    if (walking) data->walk = TWalkDriver::Start(*data, line);

    data->RegisterFrameworkCallbacks();
    host::SetDisplayLostHandler(&CommitBeforeTheDisplayIsLost);
    Step("device framework callbacks");

    int exitCode = 0;
    if (init && init(commandLine)) {
        Step("game init done; frame loop");
        TRenderer* renderer = TRenderer::Instance();
        renderer->PushViewport(renderer->GetViewport());
        // A walk makes its own screenshots and ends the program itself.
        if (!data->walk) data->headlessShot = THeadlessShot::FromSettings();
        exitCode = data->RunMainLoop();
    } else {
        DebugOut("vtInit returned FALSE: going to immediate shutdown.");
    }
    if (data->failureExitCode) exitCode = data->failureExitCode;
    if (data->walk) exitCode = data->walk->Finish(exitCode);
    data->headlessShot.reset();
    // From here on the game's objects go: a display lost now ends the process with nothing to commit.
    host::SetDisplayLostHandler(nullptr);
    Shutdown(platform, shutdown);
    return exitCode;
}

}  // namespace TS50
