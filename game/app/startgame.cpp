#include "game/app/startgame.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/file/settingsfile.h"
#include "core/online/gamestate.h"
#include "core/prefs/prefsdb.h"
#include "core/script/luabind.h"
#include "core/system/engineevent.h"
#include "core/system/platform.h"
#include "core/text/stringtable.h"
#include "core/window/luaconsole.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/player/playclock.h"
#include "game/player/playermanager.h"
#include "game/scene/scenename.h"
#include "game/sound/gamesound.h"
#include "game/walk/gamewalk.h"
#include "platform/shell/enginemain.h"

#ifndef BRASSMOOR_DATA_KEY
#error "BRASSMOOR_DATA_KEY comes from the build configuration"
#endif

namespace Brassmoor {

using TS50::CheckedCast;
using TS50::DebugOut;
using TS50::FileExists;
using TS50::GetGameState;
using TS50::GetLuaConsole;
using TS50::GetPlatform;
using TS50::GetSetting;
using TS50::GetWindowManager;
using TS50::kEventCloseRequest;
using TS50::kEventFullscreen;
using TS50::LoadSettingsXml;
using TS50::MakeClock;
using TS50::SetSessionEndCommit;
using TS50::SetSetting;
using TS50::TEngineEvent;
using TS50::TGameState;
using TS50::TLuaBindings;
using TS50::TModalWindow;
using TS50::TPlatform;
using TS50::TPrefsDB;
using TS50::TString;
using TS50::TStringTable;
using TS50::TWindow;
using TS50::TWindowManager;
using TS50::TWindowScript;
using TS50::TWindowSpider;

namespace {

constexpr const char* kMainLoopScript = "scripts/mainloop.lua";
constexpr const char* kQuitVerifyScript = "scripts/quitverify.lua";
constexpr int kConsoleWidth = 768;
constexpr int kConsoleHeight = 576;

WindowTypeTable gAddedWindowTypes;
bool gInitFailed = false;
bool gMainLoopFailed = false;
TLuaBindings gMainLoopBindings;

// The shell that starts the program chooses the video and audio drivers (scripts/run.sh: the offscreen one and the
// dummy one without a display); the game only follows the choice.
bool IsHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::string(driver) == "offscreen";
}

// Runs the script in the window script; what went wrong when it did not run.
const char* RunWindowScript(const char* name) {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!script || !FileExists(name)) return "is missing";
    return script->RunScript(name) ? nullptr : "did not run";
}

// Finds a game window among a window's descendants.
class TGameWindowFinder : public TWindowSpider {
public:
    bool Visit(TWindow* window) override {
        if (CheckedCast<TGame>(window)) found = true;
        if (!found) window->ForEachChild(*this);
        return !found;
    }
    bool found = false;
};

// "_HasGameWindow" (file) of the main loop: whether the dialog just read from the file holds the game window. An
// empty or broken game dialog would leave a blank screen that nothing closes; it is logged here, and the main loop
// closes it.
bool HasGameWindow(TString file) {
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    TGameWindowFinder finder;
    if (top) top->ForEachChild(finder);
    if (!finder.found) {
        DebugOut(
            TString::Format("Game: the dialog %s made no game window; it is closed, and the game goes back "
                            "to the menu",
                            file));
    }
    return finder.found;
}

// "_MainLoopFailed" (reason) of the main loop: nothing is left for the player to do, so the program ends rather
// than wait for ever on a screen that takes no input.
void MainLoopFailed(TString reason) {
    const TString line = TString::Format("%s cannot go on: %s", GetSetting("gamename", "The game"), reason);
    DebugOut(line);
    std::fprintf(stderr, "%s\n", line.CStr());
    gMainLoopFailed = true;
    if (TPlatform* platform = GetPlatform()) platform->Quit(kExitMainLoopFailed);
}

// Makes the player's progress durable, the game going on: the scene's values and tasks, the play time and whatever
// else waits uncommitted. A close may be followed by a kill at any moment (a logout kills a few seconds after asking),
// so nothing waits for the player's answer or for the game's shutdown. Everything is written first and committed
// once: on a full disk each commit tries the whole file again.
void CommitPlayerProgress() {
    if (TGame* game = TGame::Current()) game->WriteProgress();
    if (!gPlayerManager) return;
    gPlayerManager->SavePlayTime(false);
    gPlayerManager->prefs->Commit();
}

}  // namespace

void ApplyStartupSettings() {
    SetSetting("gamename", "Brassmoor");
    SetSetting("publisher", "Wrenfield Games");
    SetSetting("verbosedebug", "1");
    SetSetting("vsyncwinmode", "1");
    SetSetting("encryptionkey", BRASSMOOR_DATA_KEY);
    SetSetting("vtgamehandle", "tessary-skeleton");
    for (int n = 1; n <= 2; ++n)
        SetSetting(TString::Format("%s%d", "vtgamemodename", n), PlayerManager::kGameModeMedalNames[n - 1]);
    for (int n = 1; n <= 2; ++n)
        SetSetting(TString::Format("%s%d", "vtgamemedalname", n), PlayerManager::kGameModeMedalNames[n + 1]);
}

void DefineMetricsSessions() {
    TGameState* state = GetGameState();
    if (!state) return;
    state->SetStateInt("SessionTime", 1);
    state->SetState("begin-session", "SessionData");
    state->SetState("add-value", GetSetting("version"));
    state->SetState("add-timer", "SessionTime");
    state->SetState("add-state", "LastGameHiScore");
    state->SetState("add-state", "HighestSwarmLevel");
    state->SetState("end-session", "SessionData");
    for (const char* minutes : {"15", "30", "45", "59"}) {
        const TString progress = TString("Progress-") + minutes;
        state->SetState(TString::Format("begin-elapsed(%s)", minutes), progress);
        state->SetState("add-state", "PlayedSimpleGame");
        state->SetState(TString::Format("end-elapsed(%s)", minutes), progress);
    }
}

bool GameInit(const char*) {
    // Only this run's clock may be saved by the shutdown that follows, also when this init fails.
    gPlayClock.reset();
    gInitFailed = true;
    TPlatform* platform = GetPlatform();
    if (TStringTable* strings = platform ? platform->GetStringTable() : nullptr)
        SetSetting("windowtitle", strings->GetString("windowtitle"));
    DefineMetricsSessions();
    PlayerManager::Create();
    if (!gPlayerManager->ApplyUserSettings()) {
        DebugOut("Game init: the display mode could not be set; the game cannot start.");
        return false;
    }
    TWindowManager* manager = GetWindowManager();
    for (const WindowTypeTable& table : {GameWindowTypes(), gAddedWindowTypes}) RegisterWindowTypes(*manager, table);
    if (TWindowScript* script = manager->GetScript()) {
        gMainLoopBindings.Bind(*script, "_HasGameWindow", &HasGameWindow);
        gMainLoopBindings.Bind(*script, "GetPlayerScene", &GetPlayerScene);
        gMainLoopBindings.Bind(*script, "_MainLoopFailed", &MainLoopFailed);
    }
    if (const char* failure = RunWindowScript(kMainLoopScript)) {
        DebugOut(TString::Format("Game init: %s %s; the game cannot start.", kMainLoopScript, failure));
        return false;
    }
    GetLuaConsole().CreateWindow(kConsoleWidth, kConsoleHeight);
    gPlayClock = MakeClock();
    gPlayClock->Start();
    gPlayerManager->LoadPlayTime();
    delete gGameSound;
    gGameSound = new GameSound();
    gInitFailed = false;
    return true;
}

bool GameEventFilter(TEngineEvent* event) {
    if (event->kind == kEventCloseRequest) {
        CommitPlayerProgress();
        // Without the question the window could never be closed, so a close then quits at once.
        if (const char* failure = RunWindowScript(kQuitVerifyScript)) {
            DebugOut(TString::Format("%s %s: quitting without asking.", kQuitVerifyScript, failure));
            if (TPlatform* platform = GetPlatform()) platform->Quit(0);
        }
    } else if (event->kind == kEventFullscreen) {
        TPlatform* platform = GetPlatform();
        if (platform && gPlayerManager)
            gPlayerManager->prefs->SetInt("fullscreen", platform->IsFullscreen() ? 1 : 0, TPrefsDB::kGlobal, true);
    }
    if (GetLuaConsole().OnEvent(*event)) return true;
    if (TWindowManager* manager = GetWindowManager()) manager->HandleEvent(*event);
    return true;
}

void GameFrameMove(float elapsedSeconds) {
    if (TWindowManager* manager = GetWindowManager()) manager->Update(elapsedSeconds);
}

void GameRender() {
    if (TWindowManager* manager = GetWindowManager()) manager->Draw();
}

void GameShutdown() {
    // The scene's parts hold the player's values and sounds: it goes, committed, before they do.
    if (TGame* game = TGame::Current()) game->EndScene();
    delete gGameSound;
    gGameSound = nullptr;
    if (gPlayerManager) gPlayerManager->SavePlayTime();
    GetLuaConsole().Shutdown();
    gMainLoopBindings.Unbind();
    delete gPlayerManager;
    gPlayerManager = nullptr;
}

int BrassmoorMain(const char* commandLine, WindowTypeTable addedWindowTypes) {
    gAddedWindowTypes = addedWindowTypes;
    RegisterWalkCalls();
    const bool headless = IsHeadless();
    LoadSettingsXml();
    ApplyStartupSettings();
    if (headless) {
        // Nothing is shown headless, so nothing is gained by waiting for a retrace.
        SetSetting("vsyncwinmode", "0");
        SetSetting("headlessscreenshot", "1");
    }
    std::string line = commandLine ? commandLine : "";
    gInitFailed = false;
    gMainLoopFailed = false;
    SetSessionEndCommit(&CommitPlayerProgress);
    const int exitCode = EngineMain(nullptr, nullptr, line.data(), 1, GameInit, GameEventFilter, GameRender,
                                    GameFrameMove, GameShutdown, false);
    // The engine ends a refused init, and a quit whatever its code, as a normal run; the game's failed start or main
    // loop is not one.
    if (exitCode == 0 && gInitFailed) return kExitInitFailed;
    return exitCode == 0 && gMainLoopFailed ? kExitMainLoopFailed : exitCode;
}

}  // namespace Brassmoor
