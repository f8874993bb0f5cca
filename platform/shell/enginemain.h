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

}  // namespace TS50
