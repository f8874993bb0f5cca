#pragma once

namespace Brassmoor {

// The game's program entry: loads the engine settings, writes the game's start-up settings and runs the engine
// with the start-up game: "scripts/mainloop.lua" runs in the window script and shows the sample dialog on a
// 1024 x 768 screen with the sample music looping and a click played once at start-up; closing the dialog or a
// close request ends the game.
// Without a display it runs headless for the seconds of the setting "headlessseconds", saves a screenshot of
// the back buffer as "user:screenshot.png" (printing its path) and closes itself; with the setting
// "headlessuntilclosed" set to 1 it runs on after the screenshot until the dialog is closed. Returns the exit code.
int BrassmoorMain(const char* commandLine);

}  // namespace Brassmoor
