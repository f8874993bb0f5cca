#include "game/app/startgame.h"

#include <cstdlib>
#include <string>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/settingsfile.h"
#include "core/sound/sound.h"
#include "core/system/engineevent.h"
#include "core/system/platform.h"
#include "core/window/luaconsole.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/screens/windowtypes.h"
#include "platform/shell/enginemain.h"

namespace Brassmoor {

using namespace TS50;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

constexpr int kConsoleWidth = 768;
constexpr int kConsoleHeight = 576;

struct StartGame {
    std::shared_ptr<TSoundInstance> music;
};
StartGame* gGame = nullptr;
WindowTypeTable gAddedWindowTypes;

bool IsHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen") return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

// Starts a sound of the sample data; the instance, or empty with a log line.
std::shared_ptr<TSoundInstance> PlaySound(const char* name, bool loop) {
    std::shared_ptr<TSound> sound = TSound::Get(name, true);
    std::shared_ptr<TSoundInstance> instance = sound ? sound->Play(loop, 0.0f) : nullptr;
    if (!instance) DebugOut(TString::Format("The start-up sound %s could not be played.", name));
    return instance;
}

bool GameInit(const char*) {
    gGame = new StartGame();
    if (!GetPlatform()->SetDisplayMode(kScreenWidth, kScreenHeight, false, false, 0)) return false;
    TWindowManager* manager = GetWindowManager();
    for (const WindowTypeTable& table : {GameWindowTypes(), gAddedWindowTypes}) RegisterWindowTypes(*manager, table);
    if (!manager->GetScript()->RunScript("scripts/mainloop.lua")) DebugOut("scripts/mainloop.lua did not run");
    GetLuaConsole().CreateWindow(kConsoleWidth, kConsoleHeight);
    gGame->music = PlaySound("sounds/music_loop.ogg?group=1", true);
    // The sound manager keeps a one-shot until it has played.
    PlaySound("sounds/click.ogg?group=0?inmemory", false);
    return true;
}

bool GameEvent(TEngineEvent* event) {
    if (GetLuaConsole().OnEvent(*event)) return true;
    if (TWindowManager* manager = GetWindowManager()) manager->HandleEvent(*event);
    if (event->kind == kEventCloseRequest) GetPlatform()->Quit(0);
    return true;
}

void GameUpdate(float elapsedSeconds) {
    if (TWindowManager* manager = GetWindowManager()) manager->Update(elapsedSeconds);
}

void GameDraw() {
    if (TWindowManager* manager = GetWindowManager()) manager->Draw();
}

void GameShutdown() {
    GetLuaConsole().Shutdown();
    delete gGame;
    gGame = nullptr;
}

void SetDefault(const char* key, const char* value) {
    if (GetSetting(key, "\x01") == "\x01") SetSetting(key, value);
}

}  // namespace

int BrassmoorMain(const char* commandLine, WindowTypeTable addedWindowTypes) {
    gAddedWindowTypes = addedWindowTypes;
    if (IsHeadless()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Nobody listens, and a real device could keep the start-up waiting.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    LoadSettingsXml();
    SetDefault("gamename", "Brassmoor");
    SetDefault("publisher", "Vantrell");
    SetDefault("verbosedebug", "0");
    SetDefault("vsyncwinmode", "1");
    SetDefault("vtgamehandle", "brassmoor");
    SetDefault("vtgamemodename1", "Adventure");
    SetDefault("vtgamemodename2", "Casual");
    SetDefault("vtgamemedalname1", "Gold");
    SetDefault("vtgamemedalname2", "Silver");
    if (IsHeadless()) {
        // Nothing is shown headless, so nothing is gained by waiting for a retrace.
        SetSetting("vsyncwinmode", "0");
        SetSetting("headlessscreenshot", "1");
    }
    std::string line = commandLine ? commandLine : "";
    return EngineMain(nullptr, nullptr, line.data(), 1, GameInit, GameEvent, GameDraw, GameUpdate, GameShutdown, false);
}

}  // namespace Brassmoor
