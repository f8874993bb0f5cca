#pragma once

#include "core/system/platformdata.h"

namespace TS50 {

constexpr int kExitNoUserData = 3;

// The one function through which a game hands control to the engine: builds the platform objects, reads the
// command line, registers with the device framework, calls init, runs the frame loop until the program quits and
// tears everything down. Returns the program's exit code: the framework's, -1 for a bad "-wnd=" handle, 1 when
// another instance is already running, kExitNoUserData when the user data folder cannot be made or written.
int EngineMain(void* instance, void* previousInstance, char* commandLine, int showCommand, TInitCallback init,
               TEventCallback event, TDrawCallback draw, TUpdateCallback update, TShutdownCallback shutdown,
               bool allowMultipleInstances);

// The game's commit of the player's progress when the session ends under the program; null (the start) for none.
// It runs on the main thread, for a quit signal (WM_ENDSESSION) before the program quits without asking, and for the
// loss of the display before the process ends at once: then inside the call that found the loss, which may be in
// the middle of the game's own code, so it only writes what the player would lose (no drawing, no window, sound or
// script call).
using TCommitCallback = void (*)();
void SetSessionEndCommit(TCommitCallback commit);
TCommitCallback GetSessionEndCommit();

}  // namespace TS50
