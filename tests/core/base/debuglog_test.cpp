#include "core/base/debuglog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/failure.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/scopedenv.h"

namespace TS50 {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kStampLength = 24;
constexpr std::size_t kEntryOverhead = kStampLength + 3;  // ": " and the line feed
const std::string kBanner = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

// "Www Mmm dd hh:mm:ss yyyy": A upper-case letter, a lower-case one, 9 a digit, anything else itself.
bool IsStamp(const std::string& text) {
    const std::string shape = "Aaa Aaa 99 99:99:99 9999";
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        const bool fits = shape[i] == 'A'   ? c >= 'A' && c <= 'Z'
                          : shape[i] == 'a' ? c >= 'a' && c <= 'z'
                          : shape[i] == '9' ? c >= '0' && c <= '9'
                                            : c == shape[i];
        if (!fits) return false;
    }
    return true;
}

// Logs into a fresh folder; logging is off again afterwards.
class DebugLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.empty());
        InitDebugLog(mFolder.c_str());
    }
    void TearDown() override { InitDebugLog(nullptr); }

    std::string LogPath() const { return mFolder + "/logfile.txt"; }
    std::string ReadLog() const {
        std::ifstream in(LogPath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The message part of every entry, checking that each starts with a well-formed stamp.
    std::vector<std::string> Messages(const std::string& text) const {
        std::vector<std::string> messages;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(IsStamp(line.substr(0, kStampLength))) << line;
            EXPECT_EQ(line.compare(kStampLength, 2, ": "), 0) << line;
            messages.push_back(line.substr(kStampLength + 2));
        }
        return messages;
    }

    host_test::TempFolder mTemp;
    const std::string mFolder = mTemp.path();
};

TEST_F(DebugLog, EntryIsTheStampAndTheMessageUnchanged) {
    EXPECT_STREQ(GetLogFileName().CStr(), LogPath().c_str());
    DebugOut("100% done %s %d");
    DebugOut("ends in a line feed\n");
    const std::string text = ReadLog();
    const std::string first = ": 100% done %s %d\n", second = ": ends in a line feed\n\n";
    ASSERT_EQ(text.size(), 2 * kStampLength + first.size() + second.size());
    EXPECT_TRUE(IsStamp(text.substr(0, kStampLength)));
    EXPECT_EQ(text.substr(kStampLength, first.size()), first);
    EXPECT_TRUE(IsStamp(text.substr(kStampLength + first.size(), kStampLength)));
    EXPECT_EQ(text.substr(2 * kStampLength + first.size()), second);

    // Two-digit day of the month, English names, whatever the locale.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[3];
    std::snprintf(day, sizeof day, "%02d", local.tm_mday);
    EXPECT_EQ(text.substr(8, 2), day);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(DebugLog, WrapsToTheMiddleOnlyOncePastTheThreshold) {
    // Fill up to exactly 102400 bytes: the next entry still goes to the end.
    DebugOut(TString(std::string(102400 - kEntryOverhead, 'x').c_str()));
    ASSERT_EQ(fs::file_size(LogPath()), 102400u);
    DebugOut("at the threshold");
    std::string text = ReadLog();
    ASSERT_EQ(text.size(), 102400 + kEntryOverhead + 16);
    EXPECT_EQ(text.compare(102400 + kStampLength, 18, ": at the threshold"), 0);

    // Past it: the banner goes to 51200, the entry behind it, and the older bytes after it stay.
    DebugOut("wrapped");
    DebugOut("after the wrap");
    text = ReadLog();
    EXPECT_EQ(text.size(), 102400 + kEntryOverhead + 16);
    EXPECT_EQ(text.compare(51200, kBanner.size(), kBanner), 0);
    std::size_t at = 51200 + kBanner.size();
    EXPECT_EQ(text.compare(at + kStampLength, 10, ": wrapped\n"), 0);
    at += kEntryOverhead + 7;
    EXPECT_EQ(text.compare(at + kStampLength, 17, ": after the wrap\n"), 0);
    at += kEntryOverhead + 14;
    EXPECT_EQ(text[at], 'x');
    EXPECT_EQ(text.compare(0, kStampLength, text, 0, kStampLength), 0);
    EXPECT_EQ(text.compare(kStampLength, 4, ": xx"), 0);  // the oldest entry keeps the head of the file
}

TEST_F(DebugLog, InitRestartsTheLogInTheNamedFolder) {
    DebugOut("old run");
    const std::string moved = mFolder + "/moved";
    InitDebugLog(moved.c_str());  // created when missing
    EXPECT_STREQ(GetLogFileName().CStr(), (moved + "/logfile.txt").c_str());
    DebugOut("elsewhere");
    InitDebugLog(mFolder.c_str());
    EXPECT_FALSE(fs::exists(LogPath()));
    DebugOut("new run");
    EXPECT_EQ(Messages(ReadLog()), std::vector<std::string>{"new run"});
    std::ifstream other(moved + "/logfile.txt");
    std::string line;
    std::getline(other, line);
    EXPECT_NE(line.find(": elsewhere"), std::string::npos);
}

TEST_F(DebugLog, MemoryMaxOptionLeavesTheLogAlone) {
    struct Case {
        const char* option;
        int ceiling;
    };
    const Case cases[] = {
        {"__MEMORYMAX__=536870912", 536870912},
        {"__MEMORYMAX__", 0},
        {"__MEMORYMAX__=", 0},
        {"__MEMORYMAX__= -12", -12},
        {"__MEMORYMAX__=abc", 0},
        {"__MEMORYMAX__x77", 77},
        {"__MEMORYMAX__=99999999999", 2147483647},
    };
    DebugOut("before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        InitDebugLog("__MEMORYMAX__=5");
        InitDebugLog(c.option);
        EXPECT_EQ(GetLogMemoryMax(), c.ceiling);
    }
    DebugOut("after");
    EXPECT_STREQ(GetLogFileName().CStr(), LogPath().c_str());
    EXPECT_EQ(Messages(ReadLog()), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(GetLogStatA(), 0);
    EXPECT_EQ(GetLogStatB(), 0);
}

TEST_F(DebugLog, WithLoggingOffNothingIsWritten) {
    InitDebugLog(nullptr);
    EXPECT_TRUE(GetLogFileName().IsEmpty());
    DebugOut("lost");
    EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(DebugLog, ADeletedLogIsMadeAgainAtTheRememberedOffset) {
    DebugOut("first");
    const std::size_t offset = fs::file_size(LogPath());
    fs::remove(LogPath());
    DebugOut("second");
    const std::string text = ReadLog();
    ASSERT_EQ(text.size(), offset + kEntryOverhead + 6);
    EXPECT_EQ(text.find_first_not_of('\0'), offset);
}

TEST_F(DebugLog, AnEmptyFolderMeansTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(mFolder);
    InitDebugLog("");
    DebugOut("here");
    const std::string name = GetLogFileName().CStr();
    fs::current_path(before);
    EXPECT_EQ(name, "./logfile.txt");
    EXPECT_EQ(Messages(ReadLog()), std::vector<std::string>{"here"});
}

TEST_F(DebugLog, EntriesFromSeveralThreadsStayWhole) {
    constexpr int kThreads = 4, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                DebugOut(TString::Format("thread %d line %d %s", t, i, "--------------------------------"));
        });
    for (auto& thread : threads) thread.join();

    const std::vector<std::string> messages = Messages(ReadLog());
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> distinct(messages.begin(), messages.end());
    EXPECT_EQ(distinct.size(), messages.size());
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; i += 37)
            EXPECT_EQ(distinct.count("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                     std::string(32, '-')),
                      1u);
}

// A log file that cannot be opened, from the start or later in the run, does not silence the program: one line on
// stderr names it and says why, and the entries go to stderr from then on, until the log is set up again. A
// folder where the file should be stops it whatever the user's rights.
TEST_F(DebugLog, ALogFileThatCannotBeOpenedSendsTheEntriesToStderr) {
    const struct {
        const char* what;
        bool earlierEntry;  // an entry reaches the file before it is blocked
    } cases[] = {{"blocked before the first entry", false}, {"blocked after an entry", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InitDebugLog(mFolder.c_str());
        if (c.earlierEntry) DebugOut("in the file");
        fs::remove(LogPath());
        fs::create_directory(LogPath());
        ::testing::internal::CaptureStderr();
        DebugOut("first to stderr");
        DebugOut("second to stderr");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(GetLogFileName().IsEmpty());

        std::istringstream lines(err);
        std::string said;
        std::getline(lines, said);
        EXPECT_EQ(said, "The log file " + LogPath() + " could not be opened: " + std::strerror(EISDIR) +
                            "; the log goes to stderr.");
        std::string rest;
        std::getline(lines, rest, '\0');
        EXPECT_EQ(Messages(rest), (std::vector<std::string>{"first to stderr", "second to stderr"})) << err;

        fs::remove(LogPath());
        InitDebugLog(mFolder.c_str());
        ::testing::internal::CaptureStderr();
        DebugOut("back in the file");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Messages(ReadLog()), std::vector<std::string>{"back in the file"});
        EXPECT_STREQ(GetLogFileName().CStr(), LogPath().c_str());
    }
}

TEST_F(DebugLog, FailureReporterWritesPlaceAndMessage) {
    gFailure->Report("wrong parameter count", 626, "particles.cpp");
    gFailure->ReportMessage("Particle Values: (1.5) %d");
    EXPECT_EQ(Messages(ReadLog()),
              (std::vector<std::string>{"particles.cpp(626): wrong parameter count", "Particle Values: (1.5) %d"}));
}

}  // namespace
}  // namespace TS50

namespace TS50 {
namespace {

// Settings are read before the log folder is known. The kept lines are process state that only the first set-up
// consumes, so each case runs in a freshly started copy of this program.
class EarlyDebugLog : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // The log's folder, one for the test and its copy: the copy runs the test from its start too, and finds the
    // folder the first run made in the environment. Empty when no folder could be made.
    std::string SharedLogFolder() {
        if (const char* given = std::getenv("EARLY_DEBUG_LOG_FOLDER")) return given;
        made_ = std::make_unique<host_test::TempFolder>();
        const std::string folder = made_->path();
        if (!folder.empty()) named_.emplace("EARLY_DEBUG_LOG_FOLDER", folder.c_str());
        return folder;
    }

private:
    std::unique_ptr<host_test::TempFolder> made_;
    std::optional<test_support::ScopedEnv> named_;
};

TEST_F(EarlyDebugLog, LinesBeforeTheLogOpensLeadTheLog) {
    const std::string folder = SharedLogFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EXIT(
        {
            DebugOut("Settings: settings.xml is not well-formed XML");
            InitDebugLog(folder.c_str());
            DebugOut("after");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(folder + "/logfile.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(kStampLength + 2));
    EXPECT_EQ(lines, (std::vector<std::string>{"Settings: settings.xml is not well-formed XML", "after"}));
}

// The lines kept before the log was set up follow the line that says the file cannot be opened.
TEST_F(EarlyDebugLog, LinesBeforeALogThatCannotBeOpenedGoToStderrAfterTheReason) {
    const std::string folder = SharedLogFolder();
    ASSERT_FALSE(folder.empty());
    fs::create_directory(folder + "/logfile.txt");  // already there in the copy
    EXPECT_EXIT(
        {
            DebugOut("Settings: kept early");
            InitDebugLog(folder.c_str());
            DebugOut("Start-up: after");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "The log file [^\n]+/logfile.txt could not be opened: [^\n]+; the log goes to stderr.\n"
        "[^\n]+: Settings: kept early\n[^\n]+: Start-up: after\n");
}

TEST_F(EarlyDebugLog, LinesGoToStderrWhenNoLogEverOpens) {
    EXPECT_EXIT(
        {
            DebugOut("Settings: settings.xml is not well-formed XML");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ": Settings: settings.xml is not well-formed XML");
    EXPECT_EXIT(
        {
            DebugOut("kept until logging is switched off");
            InitDebugLog(nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), ": kept until logging is switched off");
}

}  // namespace
}  // namespace TS50
