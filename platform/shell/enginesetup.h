#pragma once

#include <memory>

#include "core/base/tstring.h"
#include "platform/shell/hostplatformdata.h"

namespace TS50 {

// The start-up steps of EngineMain that stand on their own.

// Offers the command line to the test-harness module "vtHarness.so" (program folder only), whose "TestHook"
// export gets the address of the command-line pointer and may replace the line. Silent when there is none.
void LoadTestHarness(char** commandLine);

// Seeds the C-style generator from the time, then builds the platform data (see THostPlatformData::Create). The
// command line is not kept here: EngineMain keeps it while it runs.
std::unique_ptr<THostPlatformData> CreatePlatformData(void* instance, void* previousInstance, const char* commandLine,
                                                      int showCommand, bool allowMultipleInstances,
                                                      THostPlatformData::TCreateResult* result);

// The user, common and desktop folders ("-pq=" or not embedded), "-wd=", and the settings "userdata",
// "commondata" and "workingdir". Returns why the per-user folder could not be made or written (it is then empty);
// empty when it can be used.
TString SetupDataFolders(TPlatformData* data, const TString& gameName);

// Creates <special folder>/<publisher>/<gameName>/ and writes it (with a trailing "/") to folder: 0 when done,
// -1 when a folder on the way cannot be created or the last one cannot be written (the reason in failure).
int CreateUserDataFolder(bool isCommon, const TString& gameName, TString* folder, TString* failure = nullptr);

}  // namespace TS50
