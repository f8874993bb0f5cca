#include <cstdio>

#include "core/base/debuglog.h"
#include "core/base/threadnumber.h"
#include "host/process/folders.h"
#include "host/process/files.h"
#include "host/process/program.h"

// The game program. For now it starts, writes its log and exits; the engine's main entry takes over here.
int main(int argc, char** argv) {
    TS50::AssignThreadNumber();
    std::string logFolder = host::GetUserDataFolder();
    logFolder = logFolder.empty() ? std::string(".") : logFolder + "/Brassmoor";
    host::CreateFolders(logFolder);
    TS50::InitDebugLog(logFolder.c_str());
    TS50::RouteHostLogToDebugOut();
    TS50::DebugOut(TS50::TString::Format("Brassmoor %s starting from %s", host::GetProgramVersionString().c_str(),
                                         host::GetProgramPath().c_str()));
    TS50::DebugOut("Brassmoor exiting.");
    std::printf("Log written to %s\n", TS50::GetLogFileName().CStr());
    return 0;
}
