#pragma once

#include "game/app/windowtypes.h"

namespace TS50 {
struct TEngineEvent;
}

namespace Brassmoor {

// The game's side of program start and end: the start-up settings, the play-statistics sessions and the five
// engine callbacks. The init callback makes the program's objects (gPlayerManager, gGameSound, gPlayClock), sets
// the display mode, registers the window types and runs "scripts/mainloop.lua", which opens the first window; the
// shutdown callback saves the play time and deletes them again. Main thread only.

// The exit code of a run whose GameInit failed.
constexpr int kExitInitFailed = 2;
// The exit code of a run whose main loop could not go on (the main menu could not be built, or the loop failed).
constexpr int kExitMainLoopFailed = 3;

// Writes the game's engine settings (name, publisher, data key, high-score identities) in a fixed order, over the
// same keys from "settings.xml".
void ApplyStartupSettings();
// Sends the play-statistics session definitions to the game-state store.
void DefineMetricsSessions();

// The engine callbacks. GameInit answers false, with a log line naming the step, when the display mode cannot be
// set or "scripts/mainloop.lua" is missing or fails: the program then ends with kExitInitFailed. The main loop's
// "_MainLoopFailed" (reason) says in the log and on stderr that the game cannot go on and ends the program with
// kExitMainLoopFailed.
bool GameInit(const char* commandLine);
// A close request commits the player's progress, then runs "scripts/quitverify.lua" (which asks before quitting)
// and still reaches the window manager; a full-screen change is stored as the global "fullscreen" at once.
bool GameEventFilter(TS50::TEngineEvent* event);
void GameFrameMove(float elapsedSeconds);
void GameRender();
void GameShutdown();

// The program entry: loads the engine settings, writes the start-up settings and runs the engine with the game's
// callbacks. The window types of addedWindowTypes (the sample dialog's) are registered after the game's own.
// On the offscreen video driver, which the shell chooses without a display (SDL_VIDEODRIVER), it runs with the
// engine shell's headless screenshot (setting "headlessscreenshot"): after the seconds of "headlessseconds" it saves
// "user:screenshot.png" and closes itself, or with "headlessuntilclosed" at 1 runs on until the game ends. Returns the
// exit code (kExitInitFailed when GameInit failed). A session that ends under the game (a quit signal, the display
// lost) commits the player's progress before the program ends.
int BrassmoorMain(const char* commandLine, WindowTypeTable addedWindowTypes);

}  // namespace Brassmoor
