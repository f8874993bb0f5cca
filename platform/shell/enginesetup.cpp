/*
 * Holds the start-up steps that EngineMain runs before the engine facade exists. The test harness
 * may swap the command line first, then the platform data is built, then the data folders are made
 * and published as settings. SetupDataFolders reads the line through GetCommandLineText, so the
 * line must be stored with SetCommandLineText, and the embedded flag decided, before it is called.
 */
#include "platform/shell/enginesetup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/system/commandline.h"
#include "host/os/clock.h"
#include "host/os/files.h"
#include "host/os/folders.h"
#include "host/os/module.h"

namespace TS50 {

namespace {
using THarnessHook = void (*)(char** commandLine);
}  // namespace

void LoadTestHarness(char** commandLine) {
    host::ModuleHandle module = host::LoadModule("vtHarness.so");
    if (!module) return;
    // The module is not unloaded here, so a replacement line that lives in its memory stays
    // readable.
    if (auto hook = reinterpret_cast<THarnessHook>(host::GetModuleExport(module, "TestHook"))) hook(commandLine);
}

std::unique_ptr<THostPlatformData> CreatePlatformData(void* instance, void*, const char* /*commandLine*/,
                                                      int showCommand, bool allowMultipleInstances,
                                                      THostPlatformData::TCreateResult* result) {
    // The seed lies between 0 and 104728: a time of 1000 ms gives 8627000 % 104729 = 39222.
    srand((host::GetTimeMs() * 8627u) % 104729u);
    return THostPlatformData::Create(instance, showCommand, allowMultipleInstances, result);
}

int CreateUserDataFolder(bool isCommon, const TString& gameName, TString* folder, TString* failure) {
    // The "\x01" default tells an unset publisher from an empty one: unset takes the built-in
    // folder, empty leaves that level out, and "Acme" becomes "Acme/".
    TString publisher = GetSetting("publisher", "\x01");
    if (publisher == "\x01")
        publisher = "Vantrell/";
    else if (publisher.IsNotEmpty())
        publisher += "/";
    const std::string base = isCommon ? host::GetCommonDataFolder() : host::GetUserDataFolder();
    auto fail = [failure](const TString& why) {
        if (failure) *failure = why;
        return -1;
    };
    if (base.empty()) return fail("no data folder is known (neither XDG_DATA_HOME nor HOME is set)");
    // The reason comes from errno, so call this straight after the step that failed.
    auto cannot = [&fail](const TString& path, const char* what) {
        return fail(TString::Format("%s cannot be %s (%s)", path, what, std::strerror(errno)));
    };
    if (!host::CreateFolders(base)) return cannot(TString(base.c_str()), "created");
    TString path(base.c_str());
    if (path.GetChar(-1) != '/') path += "/";
    if (publisher.IsNotEmpty()) {
        path += publisher;
        if (!host::CreateFolder(path.CStr())) return cannot(path, "created");
    }
    path += gameName + "/";
    if (!host::CreateFolder(path.CStr())) return cannot(path, "created");
    // A folder that already exists may be read-only, so having it is not enough. The output is
    // assigned only after this check.
    if (!host::IsFileAccessible(path.CStr(), host::kAccessReadWrite)) return cannot(path, "written");
    *folder = path;
    return 0;
}

TString SetupDataFolders(TPlatformData* data, const TString& gameName) {
    const TCommandLine line(GetCommandLineText());
    TString failure;
    if (!data->embedded || line.Has("-pq=")) {
        TString user, common;
        data->userDataFolder = CreateUserDataFolder(false, gameName, &user, &failure) == 0 ? user : TString();
        // Only the per-user folder's failure is reported; a missing common folder falls back to
        // the user folder.
        data->commonDataFolder = CreateUserDataFolder(true, gameName, &common) == 0 ? common : data->userDataFolder;
        const std::string desktop = host::GetDesktopFolder();
        data->desktopFolder = desktop.empty() ? data->userDataFolder : TString((desktop + "/").c_str());
    }
    // From here on both paths lack the final "/", so users of the settings add their own, as
    // THeadlessShot does.
    for (TString* folder : {&data->userDataFolder, &data->commonDataFolder})
        if (folder->GetChar(-1) == '/') *folder = folder->Substring(0, folder->Length() - 1);
    if (line.Has("-wd=")) {
        const TString folder = line.Value("-wd=");
        DebugOut(TString::Format("Switching current directory to: %s", folder));
        if (chdir(folder.CStr()) != 0) DebugOut(TString::Format("Could not switch to %s.", folder));
    }
    SetSetting("userdata", data->userDataFolder);
    SetSetting("commondata", data->commonDataFolder);
    SetSetting("workingdir", data->assetsFolder);
    return failure;
}

}  // namespace TS50
