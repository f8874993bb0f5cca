#include "core/base/debuglog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "host/os/log.h"

namespace TS50 {
namespace {

constexpr const char kLogFileName[] = "/logfile.txt";
constexpr const char kMemoryMaxOption[] = "__MEMORYMAX__";
constexpr std::uint32_t kWrapThreshold = 102400;
constexpr std::uint32_t kRestartOffset = 51200;
constexpr const char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

// One lock from open to close: entries stay whole and the write offset loses no update.
std::mutex gLogLock;
std::uint32_t gWriteOffset = 0;
int gMemoryMax = 0;
const int gBytesInUse = 0;
const int gMostBytesInUse = 0;

// Never destroyed, so that static destructors elsewhere can still log.
TString& LogPath() {
    static TString* path = new TString();
    return *path;
}

// "Wed Jan 02 02:03:55 1980": English names and a two-digit day whatever the locale.
std::string TimeStamp() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%s %s %02d %02d:%02d:%02d %04d", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return stamp;
}

// The number after "__MEMORYMAX__=": blanks, a sign and digits; 0 when there is none.
int ParseMemoryMax(const char* option) {
    const std::size_t prefix = sizeof kMemoryMaxOption - 1;
    if (std::strlen(option) <= prefix + 1) return 0;
    const long value = std::strtol(option + prefix + 1, nullptr, 10);
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

}  // namespace

void InitDebugLog(const char* folderOrOption) {
    std::lock_guard<std::mutex> guard(gLogLock);
    if (!folderOrOption) {
        LogPath() = TString();
        return;
    }
    if (std::strncmp(folderOrOption, kMemoryMaxOption, sizeof kMemoryMaxOption - 1) == 0) {
        gMemoryMax = ParseMemoryMax(folderOrOption);
        return;
    }
    // An empty folder is the current one, never the root of the file system.
    std::string path = *folderOrOption ? folderOrOption : ".";
    struct stat info;
    if (stat(path.c_str(), &info) != 0) mkdir(path.c_str(), 0755);
    path += kLogFileName;
    LogPath() = TString(path.c_str());
    unlink(path.c_str());
    gWriteOffset = 0;
}

void DebugOut(const TString& message) {
    std::lock_guard<std::mutex> guard(gLogLock);
    if (LogPath().IsEmpty()) return;
    std::FILE* file = std::fopen(LogPath().CStr(), "r+");
    if (!file) file = std::fopen(LogPath().CStr(), "w");
    if (!file) return;

    const TString stamp = TString::Format("%s: ", TimeStamp().c_str());
    std::string entry(stamp.CStr(), static_cast<std::size_t>(stamp.ByteLength()));
    entry.append(message.CStr(), static_cast<std::size_t>(message.ByteLength()));
    entry += '\n';

    if (gWriteOffset > kWrapThreshold) {
        std::fseek(file, kRestartOffset, SEEK_SET);
        gWriteOffset = kRestartOffset;
        std::fwrite(kWrapBanner, 1, sizeof kWrapBanner - 1, file);
    } else {
        std::fseek(file, static_cast<long>(gWriteOffset), SEEK_SET);
    }
    std::fwrite(entry.data(), 1, entry.size(), file);
    const long end = std::ftell(file);
    if (end >= 0) gWriteOffset = static_cast<std::uint32_t>(end);
    std::fflush(file);
    std::fclose(file);
}

TString GetLogFileName() {
    std::lock_guard<std::mutex> guard(gLogLock);
    return LogPath();
}

int GetLogStatA() { return gBytesInUse; }

int GetLogStatB() { return gMostBytesInUse; }

int GetLogMemoryMax() {
    std::lock_guard<std::mutex> guard(gLogLock);
    return gMemoryMax;
}

void RouteHostLogToDebugOut() {
    host::SetLogSink([](const char* line) { DebugOut(TString(line)); });
}

}  // namespace TS50
