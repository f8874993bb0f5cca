#include "core/base/debuglog.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// The log file could not be opened: entries go to stderr until the log is set up again.
bool gToStderr = false;
int gMemoryMax = 0;
const int gBytesInUse = 0;
const int gMostBytesInUse = 0;

// Never destroyed, so that static destructors elsewhere can still log.
TString& LogPath() {
    static TString* path = new TString();
    return *path;
}

// Entries written before the log was first set up (settings are read before the log folder is known): kept until
// InitDebugLog says where they go, or written to stderr at exit when it never does.
constexpr std::size_t kEarlyLimit = 64 * 1024;
bool gKeepEarly = true;
std::size_t gEarlyDropped = 0;
std::string& EarlyEntries() {
    static std::string* entries = new std::string();
    return *entries;
}

// Takes the kept entries and stops keeping; with the lock held.
std::string TakeEarlyEntries() {
    gKeepEarly = false;
    std::string entries;
    entries.swap(EarlyEntries());
    if (gEarlyDropped > 0) {
        entries += "(" + std::to_string(gEarlyDropped) + " more early lines were dropped)\n";
        gEarlyDropped = 0;
    }
    return entries;
}

std::atomic<TDebugOutListener> gListener{nullptr};

void WriteToStderr(const std::string& text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

void FlushEarlyEntriesAtExit() {
    std::lock_guard<std::mutex> guard(gLogLock);
    WriteToStderr(TakeEarlyEntries());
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

// Writes at the write offset, wrapping as described in the header; false when nothing reached the file, with the
// errno value and the step that failed ("opened", "written"). With the lock held.
bool WriteEntry(const std::string& entry, int* error, const char** step) {
    std::FILE* file = std::fopen(LogPath().CStr(), "r+");
    if (!file) file = std::fopen(LogPath().CStr(), "w");
    if (!file) {
        *error = errno;
        *step = "opened";
        return false;
    }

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
    const bool written = std::fflush(file) == 0 && !std::ferror(file);
    *error = written ? 0 : errno;
    *step = "written";
    std::fclose(file);
    return written;
}

// A log nobody can read would leave the program silent: from the first entry the file does not take, the log goes
// to stderr, after one line that says why. With the lock held.
void FallBackToStderr(int error, const char* step) {
    gToStderr = true;
    const std::string line = "The log file " + std::string(LogPath().CStr()) + " could not be " + step + ": " +
                             std::strerror(error) + "; the log goes to stderr.\n";
    WriteToStderr(line);
}

// Writes the entry to the log file, or to stderr once that has failed. With the lock held.
void Write(const std::string& entry) {
    int error = 0;
    const char* step = "";
    if (!gToStderr && !WriteEntry(entry, &error, &step)) FallBackToStderr(error, step);
    if (gToStderr) WriteToStderr(entry);
}

}  // namespace

void InitDebugLog(const char* folderOrOption) {
    std::lock_guard<std::mutex> guard(gLogLock);
    if (!folderOrOption) {
        gToStderr = false;
        LogPath() = TString();
        WriteToStderr(TakeEarlyEntries());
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
    gToStderr = false;
    const std::string early = TakeEarlyEntries();
    if (!early.empty()) Write(early);
}

void DebugOut(const TString& message) {
    if (TDebugOutListener listener = gListener.load()) listener(message);
    const TString stamp = TString::Format("%s: ", TimeStamp().c_str());
    std::string entry(stamp.CStr(), static_cast<std::size_t>(stamp.ByteLength()));
    entry.append(message.CStr(), static_cast<std::size_t>(message.ByteLength()));
    entry += '\n';

    std::lock_guard<std::mutex> guard(gLogLock);
    if (LogPath().IsEmpty()) {
        if (!gKeepEarly) return;
        static const bool flushAtExit = std::atexit(FlushEarlyEntriesAtExit) == 0;
        (void)flushAtExit;
        if (EarlyEntries().size() + entry.size() <= kEarlyLimit) {
            EarlyEntries() += entry;
        } else {
            ++gEarlyDropped;
        }
        return;
    }
    Write(entry);
}

TString EscapeForLog(const char* bytes, std::size_t size) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size);
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = u[i];
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || c == '"') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole, well-formed multi-byte sequence is kept as it is.
        const std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                                   : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4 ? 4
                                                            : 0;
        std::size_t tail = 1;
        while (length > 0 && tail < length && i + tail < size && (u[i + tail] & 0xC0) == 0x80) ++tail;
        if (length > 0 && tail == length) {
            out.append(bytes + i, length);
            i += length;
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
        ++i;
    }
    return TString(out.data(), static_cast<std::int32_t>(out.size()));
}

TString EscapeForLog(const TString& text) {
    return EscapeForLog(text.CStr(), static_cast<std::size_t>(text.ByteLength()));
}

TDebugOutListener SetDebugOutListener(TDebugOutListener listener) { return gListener.exchange(listener); }

TString GetLogFileName() {
    std::lock_guard<std::mutex> guard(gLogLock);
    return gToStderr ? TString() : LogPath();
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
