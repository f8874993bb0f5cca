#pragma once

namespace Brassmoor {

// The game's program entry: loads the engine settings, writes the game's start-up settings and runs the engine
// with the start-up game: the test picture in the middle of a 1024 x 768 screen and the sample music looping, a
// click played once at start-up, closing on a close request.
// Without a display it runs headless for the seconds of the setting "headlessseconds", saves a screenshot of
// the back buffer as "user:screenshot.png" (printing its path) and closes itself. Returns the exit code.
int BrassmoorMain(const char* commandLine);

}  // namespace Brassmoor
