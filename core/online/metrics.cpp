#include "core/online/metrics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/guid.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/file/filenames.h"
#include "core/file/xmlcheck.h"
#include "core/online/simplehttp.h"
#include "host/os/clock.h"
#include "host/os/digest.h"
#include "host/os/netif.h"

namespace TS50 {

namespace {

constexpr const char* kPostSettingsFile = "user:postsettings.xml";
// The download lands here first and replaces the stored settings only once it is known to be whole.
constexpr const char* kPostSettingsDownload = "user:postsettings.xml.download";
constexpr std::uint32_t kMaxPostedMetricsBytes = 65536;
constexpr std::uint32_t kPollMs = 50;
// A salt of the statistics' own, so the posted hash matches no other use of the machine id.
constexpr const char* kPostedIdSalt = "Tessary exit statistics:";

TString gPostedMetricsFile;

int TodayAsNumber() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

TString StatisticsSite() { return GetSetting("site", "stats.tessary.invalid"); }

// Polls until the request has ended; a request still running after its own time-outs and a margin is abandoned.
int WaitForRequest(TSimpleHttp& http) {
    const TSimpleHttpLimits limits = GetSimpleHttpLimits();
    const std::uint64_t budget = std::uint64_t{limits.connectTimeoutMs} + limits.totalTimeoutMs + 2000;
    const std::uint64_t start = host::GetTimeMs64();
    int status = kHttpRunning;
    while ((status = http.GetStatus()) == kHttpRunning) {
        if (host::GetTimeMs64() - start > budget) {
            DebugOut("Statistics request abandoned: no answer within its time budget.");
            return kHttpFailed;
        }
        host::SleepMs(kPollMs);
    }
    return status;
}

TString DiskPath(const char* name) {
    const TFileLocator locator = ResolveFileName(name, false);
    return locator.kind == TFileLocator::kDiskPath ? locator.path : TString();
}

bool IsWellFormedXml(const char* name) {
    std::string text;
    if (!ReadWholeFile(name, text)) return false;
    TiXmlDocument document;
    return ParseXml(document, text.data(), text.size(), name) && document.RootElement() != nullptr;
}

// Fetches the post settings into the download file and moves it over the stored file when it is whole.
void RefreshPostSettings() {
    const TString url =
        TString::Format("http://%s/servlet/postSettings%s", StatisticsSite(),
                        GetSetting("postsettingsparam", TString::Format("?game=%s", GetSetting("gamename"))));
    TSimpleHttp http;
    http.Setup(url, false, kPostSettingsDownload);
    http.Start(1);
    const int status = WaitForRequest(http);
    const TString download = DiskPath(kPostSettingsDownload);
    if (status == kHttpDone && IsWellFormedXml(kPostSettingsDownload)) {
        const TString stored = DiskPath(kPostSettingsFile);
        if (download.IsNotEmpty() && stored.IsNotEmpty() && std::rename(download.CStr(), stored.CStr()) == 0) return;
        DebugOut("Post settings downloaded but not stored: the user folder refused the file.");
    } else if (status == kHttpDone) {
        DebugOut("Post settings reply is not XML: the stored post settings are kept.");
    }
    if (download.IsNotEmpty()) std::remove(download.CStr());
}

// The metrics file as the statistics handler names it.
TString MetricsFilePath() {
    return gPostedMetricsFile.IsNotEmpty() ? gPostedMetricsFile : DiskPath("user:metrics.txt");
}

bool ReadAt(int fd, std::uint64_t at, std::size_t count, std::string& bytes) {
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Where the line holding the byte before end starts: just after the last line break before that byte.
bool FindLineStart(int fd, std::uint64_t end, std::uint64_t& lineStart) {
    std::uint64_t to = end > 0 ? end - 1 : 0;
    std::string block;
    while (to > 0) {
        const std::uint64_t from = to > kMaxPostedMetricsBytes ? to - kMaxPostedMetricsBytes : 0;
        if (!ReadAt(fd, from, static_cast<std::size_t>(to - from), block)) return false;
        const std::size_t brk = block.find_last_of('\n');
        if (brk != std::string::npos) {
            lineStart = from + brk + 1;
            return true;
        }
        to = from;
    }
    lineStart = 0;
    return true;
}

// The newest whole lines of the metrics file that fit in what one post carries, read from an open file of size
// bytes: their text and where they start. A newest line too long to be sent at all is cut off the file (logged),
// so that it never keeps the lines after it from being sent. False when there is nothing to send.
bool ReadNewestLines(int fd, const TString& path, std::uint64_t& size, std::string& text, std::uint64_t& start) {
    while (size > 0) {
        if (size <= kMaxPostedMetricsBytes) {
            start = 0;
            return ReadAt(fd, 0, static_cast<std::size_t>(size), text);
        }
        // One byte more than a post carries, so the line break before the first whole line is seen too.
        const std::uint64_t from = size - kMaxPostedMetricsBytes - 1;
        std::string chunk;
        if (!ReadAt(fd, from, kMaxPostedMetricsBytes + 1, chunk)) return false;
        const std::size_t brk = chunk.find('\n');
        if (brk != std::string::npos && brk + 1 < chunk.size()) {
            start = from + brk + 1;
            text = chunk.substr(brk + 1);
            return true;
        }
        std::uint64_t lineStart = 0;
        if (!FindLineStart(fd, size, lineStart)) return false;
        DebugOut(TString::Format("Metrics: the newest line of %s passes the %u bytes a post carries; it is dropped.",
                                 path, kMaxPostedMetricsBytes));
        if (::ftruncate(fd, static_cast<off_t>(lineStart)) != 0) return false;
        size = lineStart;
    }
    return false;
}

// Cuts the posted lines off the end of the file, unless something was written to it since it was read.
void TrimPostedLines(int fd, const TString& path, std::uint64_t readSize, std::uint64_t start) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != readSize) {
        DebugOut(TString::Format("Metrics: %s changed while it was posted; it is kept whole.", path));
        return;
    }
    if (::ftruncate(fd, static_cast<off_t>(start)) != 0) {
        DebugOut(
            TString::Format("Metrics: the posted lines cannot be removed from %s: %s", path, std::strerror(errno)));
    } else if (start > 0) {
        DebugOut(TString::Format("Metrics: %llu bytes of older lines of %s wait for a later post.",
                                 static_cast<unsigned long long>(start), path));
    }
}

}  // namespace

TString EncodeIdLetters(const std::uint8_t bytes[8]) {
    char letters[17];
    for (int i = 0; i < 8; ++i) {
        const unsigned pair = bytes[i] * 256u + bytes[(i + 1) % 8];
        letters[i * 2] = static_cast<char>('A' + pair % 26);
        letters[i * 2 + 1] = static_cast<char>('A' + (pair / 26) % 26);
    }
    letters[16] = 0;
    return TString(letters);
}

TString MakeComputerId() {
    std::uint8_t bytes[8];
    const std::vector<host::HardwareAddress> addresses = host::GetHardwareAddresses();
    if (!addresses.empty()) {
        std::copy(addresses.front().begin(), addresses.front().end(), bytes);
    } else {
        const TGuid guid;
        std::memcpy(bytes, guid.words, 6);
    }
    bytes[6] = bytes[3];
    bytes[7] = bytes[4];
    return EncodeIdLetters(bytes);
}

TString MakePostedMachineId(const TString& computerId) {
    if (computerId.IsEmpty()) return TString();
    const std::string salted = std::string(kPostedIdSalt) + GetSetting("vtgamehandle").CStr() + ":" + computerId.CStr();
    const auto digest = host::Sha256(salted.data(), salted.size());
    return EncodeIdLetters(digest.data());
}

bool IsMetricsPostDisabled() {
    std::string text;
    if (!ReadWholeFile(kPostSettingsFile, text)) return false;
    TiXmlDocument document;
    if (!ParseXml(document, text.data(), text.size(), kPostSettingsFile)) return false;
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* disable = root ? root->FirstChildElement("disablepostmetrics") : nullptr;
    const char* until = disable ? disable->Attribute("until") : nullptr;
    const int value = until ? std::atoi(until) : 0;
    return value < 0 || (value > 0 && TodayAsNumber() < value);
}

bool IsMetricsPostAllowed(bool refresh) {
    if (!GetSettingBool("postmetrics") || IsMetricsPostDisabled()) return false;
    if (refresh) {
        RefreshPostSettings();
        if (IsMetricsPostDisabled()) return false;
    }
    return true;
}

void PostExitStats() {
    const TString path = MetricsFilePath();
    if (path.IsEmpty()) return;
    const int fd = ::open(path.CStr(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    std::uint64_t size =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    std::string metrics;
    std::uint64_t start = 0;
    if (!ReadNewestLines(fd, path, size, metrics, start) || metrics.empty()) {
        ::close(fd);
        return;
    }
    const TString game = GetSetting("vtgamehandle");
    const TString version = GetSetting("version");
    const TString variant = "windows";
    const TString portal = GetSetting("portalname");
    const TString guid = GetSetting("postmetricsid", MakePostedMachineId(GetSetting("computerid")));

    TSimpleHttp http;
    http.Setup(TString::Format("http://%s/servlet/exitStats", StatisticsSite()), true, TString());
    http.AddField("game", game);
    http.AddField("game_version", version);
    http.AddField("game_variant", variant);
    http.AddField("portalname", portal);
    http.AddField("guid", guid);
    http.AddField("game_data", TString(metrics.data(), static_cast<std::int32_t>(metrics.size())));
    DebugOut(TString::Format(
        "PostMetrics{ game = '%s', game_version = '%s', game_variant = '%s', portalname = '%s', guid = '%s' }",
        EscapeForLog(game), EscapeForLog(version), variant, EscapeForLog(portal), EscapeForLog(guid)));
    http.Start(1);
    // Only lines the server has taken leave the file; after a failure they go with the next run's post.
    if (WaitForRequest(http) == kHttpDone) TrimPostedLines(fd, path, size, start);
    ::close(fd);
}

void SetPostedMetricsFile(const TString& diskPath) { gPostedMetricsFile = diskPath; }

}  // namespace TS50
