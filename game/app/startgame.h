#pragma once

#include "game/screens/windowtypes.h"

namespace Brassmoor {

// The game's program entry: loads the engine settings, writes the game's start-up settings and runs the engine
// with the start-up game: "scripts/mainloop.lua" runs in the window script and shows the sample dialog on a
// 1024 x 768 screen with the sample music looping and a click played once at start-up; closing the dialog or a
// close request ends the game. The window types of addedWindowTypes (the sample dialog's) are registered beside
// the game's own.
// Without a display it runs on the offscreen video driver with the shell's headless screenshot (setting
// "headlessscreenshot"): after the seconds of "headlessseconds" it saves "user:screenshot.png" and closes itself,
// or with "headlessuntilclosed" at 1 runs on until the dialog is closed. Returns the exit code.
int BrassmoorMain(const char* commandLine, WindowTypeTable addedWindowTypes);

}  // namespace Brassmoor
