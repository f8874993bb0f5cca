#pragma once

#include "platform/shell/platformdata.h"

namespace TS50 {

// The one function through which a game hands control to the engine: builds the platform objects, reads the
// command line, registers with the device framework, calls init, runs the frame loop until the program quits and
// tears everything down. Returns the program's exit code: the framework's, -1 for a bad "-wnd=" handle, 1 when
// another instance is already running.
int EngineMain(void* instance, void* previousInstance, char* commandLine, int showCommand, TInitCallback init,
               TEventCallback event, TDrawCallback draw, TUpdateCallback update, TShutdownCallback shutdown,
               bool allowMultipleInstances);

// Offers the command line to the test-harness module "vtHarness.so" (program folder only), whose "TestHook"
// export gets the address of the command-line pointer and may replace the line. Silent when there is none.
void LoadTestHarness(char** commandLine);

// Seeds the C-style generator from the time, then builds the platform data (see TPlatformData::Create). The
// command line is not kept here: EngineMain keeps it while it runs.
std::unique_ptr<TPlatformData> CreatePlatformData(void* instance, void* previousInstance, const char* commandLine,
                                                  int showCommand, bool allowMultipleInstances,
                                                  TPlatformData::TCreateResult* result);

// The user, common and desktop folders ("-pq=" or not embedded), "-wd=", and the settings "userdata",
// "commondata" and "workingdir".
void SetupDataFolders(TPlatformData* data, const TString& gameName);

// Creates <special folder>/<publisher>/<gameName>/ and writes it (with a trailing "/") to folder: 0 when done,
// -1 on failure.
int CreateUserDataFolder(bool isCommon, const TString& gameName, TString* folder);

}  // namespace TS50
