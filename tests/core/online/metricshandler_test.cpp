/*
 * Feeds a metrics handler the keys a game would set, moves a test clock by hand, and compares the
 * resulting metrics.txt and time.dat exactly. Block keys describe lines to write: a status block
 * is written when it ends, an elapsed block once the total play time reaches its minute, a session
 * block at shutdown. Moving the clock writes nothing by itself; a query or Shutdown() makes the
 * handler look for due blocks. NewHandler() names the data folder first, so that stored play time
 * is loaded before other keys arrive, and EndAsTheStoreDoes() calls Shutdown() ahead of deletion.
 */
#include "core/online/metricshandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/testlog.h"

namespace metricshandler_test {

using namespace TS50;

// Clock values are in milliseconds, whereas the keys of elapsed blocks give minutes and the
// written lines give seconds.
constexpr std::uint32_t kMinute = 60000;

// The engine clock and the calendar as the test sets them; every line is stamped 13.12.2026 08:30:05.
struct TestClock {
    // Tests move the time by assigning here. The clock handed out reads this member through a
    // pointer, so the TestClock must outlive the handler that uses it.
    std::uint32_t now = 0;
    TMetricsClock Make() {
        TMetricsClock clock;
        clock.now = [this] { return now; };
        clock.localTime = [] {
            std::tm local{};
            local.tm_mday = 13;
            // std::tm counts months from 0 and years from 1900, so 11 and 126 stand for December
            // 2026.
            local.tm_mon = 11;
            local.tm_year = 126;
            local.tm_hour = 8;
            local.tm_min = 30;
            local.tm_sec = 5;
            return local;
        };
        return clock;
    }
};

// Records the blocks it is given, so that a test sees which handler wrote them.
class RecordingMetricsHandler : public TMetricsGameStateHandler {
public:
    RecordingMetricsHandler(TMetricsClock clock, std::vector<std::string>* written)
        : TMetricsGameStateHandler(std::move(clock)), written_(written) {}

protected:
    // Replaces the writing of the line, so only the block's name is recorded and tests can tell
    // that the call reached this subclass.
    void EmitBlock(const TStatusBlock& block, TMetricsData& data) override {
        written_->push_back(block.GetName().CStr());
    }

private:
    // Not owned; the vector has to outlive the handler, because blocks can still be emitted during
    // Shutdown().
    std::vector<std::string>* written_;
};

class MetricsHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }
    // Settings are global, so the specs set by one test would otherwise show up in the output of
    // the next.
    void TearDown() override { ClearSettings(); }

    std::unique_ptr<TGlimpsaHandler> NewHandler() {
        auto handler = std::make_unique<TGlimpsaHandler>(clock_.Make());
        handler->SetValue("userdatadir", folder_.c_str());
        return handler;
    }

    // Sets keys as the game-state store offers them: key, value, in order.
    static void Send(TGameStateHandler& handler, const std::vector<std::pair<std::string, std::string>>& keys) {
        for (const auto& [key, value] : keys) handler.SetValue(key.c_str(), value.c_str());
    }

    // What the store does at its deletion.
    static void EndAsTheStoreDoes(std::unique_ptr<TGlimpsaHandler> handler) {
        // Shutdown() comes while the object is still whole: it writes the session blocks and the
        // play time. Deleting alone would leave those out.
        handler->Shutdown();
        handler.reset();
    }

    std::string Read(const std::string& name) const {
        // A file that does not exist reads as an empty string, which tests use to show that
        // nothing was written. Binary mode keeps the "\r\n" line ends as they are.
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteTimeDat(const std::string& bytes) const {
        std::ofstream(folder_ + "/time.dat", std::ios::binary) << bytes;
    }
    // The form of time.dat: four bytes, lowest first. 90000 is 0x00015F90 and becomes 90 5F 01 00.
    // The cast to unsigned makes negative values shift as plain bit patterns, so -1 gives four FF
    // bytes.
    static std::string LittleEndian(std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    }

    host_test::TempFolder temp_;
    // Initialised from temp_, so it must stay declared after it.
    const std::string folder_ = temp_.path();
    TestClock clock_;
};

TEST_F(MetricsHandlerTest, ScriptedGameKeysGiveTheGoldenMetricsFile) {
    // Of these two entries only the processor may reach the file; the machine name must not appear
    // in the expected text.
    SetSetting("specs", "<specs><MachineName>kitchen-pc</MachineName><Processor>x86 \"fast\"</Processor></specs>");
    auto handler = NewHandler();
    // A block stores what to look up, not the values themselves. PlayedSimpleGame and
    // LastGameHiScore are set after the blocks that name them and still appear as 1 and 9000,
    // while HighestSwarmLevel is never set and gives an empty quoted field.
    Send(*handler, {{"SessionTime", "1"},
                    {"begin-session", "SessionData"},
                    {"add-value", "1.0"},
                    {"add-timer", "SessionTime"},
                    {"add-state", "LastGameHiScore"},
                    {"add-state", "HighestSwarmLevel"},
                    {"end-session", "SessionData"},
                    {"begin-elapsed(15)", "Progress-15"},
                    {"add-state", "PlayedSimpleGame"},
                    {"end-elapsed(15)", "Progress-15"},
                    {"begin-elapsed(30)", "Progress-30"},
                    {"add-state", "PlayedSimpleGame"},
                    {"end-elapsed(30)", "Progress-30"},
                    {"score", "125"},
                    {"begin-status", "Level"},
                    {"add-value", "Al \"the\" ice"},
                    {"add-state", "score"},
                    {"add-value", "12,5"},
                    {"end-status", ""},
                    {"PlayedSimpleGame", "1"},
                    {"LastGameHiScore", "9000"}});
    clock_.now = 15 * kMinute;
    // Minute 15 has been reached, so this query writes Progress-15 with 900 seconds. Progress-30
    // is still not due at minute 16, and shutdown does not force it out.
    handler->QueryPaused();
    clock_.now = 16 * kMinute;
    EndAsTheStoreDoes(std::move(handler));

    // Lines stand in the order they were written: the status block at its end, the elapsed block
    // at the query, then the session block and the specs at shutdown, both stamped 960 seconds.
    EXPECT_EQ(Read("metrics.txt"),
              "Level,13.12.2026,08:30:05,0,\"Al \"\"the\"\" ice\",125,\"12,5\"\r\n"
              "Progress-15,13.12.2026,08:30:05,900,1\r\n"
              "SessionData,13.12.2026,08:30:05,960,1.0,960,9000,\"\"\r\n"
              "ComputerSpecFields,13.12.2026,08:30:05,960,\"Processor\"\r\n"
              "ComputerSpecs,13.12.2026,08:30:05,960,\"x86 \"\"fast\"\"\"\r\n");
    EXPECT_EQ(Read("time.dat"), LittleEndian(16 * kMinute));
}

TEST_F(MetricsHandlerTest, ValuesAreBareOnlyWhenNothingInThemCanEndAField) {
    // Plain numbers stay bare and other text is quoted, with inner quotes doubled. "7\n" guards
    // the end of the number check: a trailing line break must not pass as part of a number, or it
    // would split the line.
    const std::pair<std::string, std::string> cases[] = {
        {"12", "12"},
        {"12,5", "\"12,5\""},
        {"12\"3", "\"12\"\"3\""},
        {"12\r\n3", "\"12\r\n3\""},
        {"7\n", "\"7\n\""},
        {"Alice", "\"Alice\""},
        {"", "\"\""},
    };
    for (const auto& [value, field] : cases) {
        SCOPED_TRACE(value);
        // Lines are appended to an existing file, so the one from the previous case has to go for
        // an exact comparison.
        std::filesystem::remove(folder_ + "/metrics.txt");
        auto handler = NewHandler();
        Send(*handler, {{"begin-status", "S"}, {"add-value", value}, {"end-status", ""}});
        // The line is there without a shutdown, because a status block is written as soon as it
        // ends.
        EXPECT_EQ(Read("metrics.txt"), "S,13.12.2026,08:30:05,0," + field + "\r\n");
    }
}

TEST_F(MetricsHandlerTest, PlayTimeRoundTripsThroughTimeDat) {
    auto first = NewHandler();
    clock_.now = 90000;
    EndAsTheStoreDoes(std::move(first));
    EXPECT_EQ(Read("time.dat"), LittleEndian(90000));

    auto second = NewHandler();
    // The new handler has already read time.dat, as NewHandler() sets the data folder.
    EXPECT_EQ(second->Data().PlayTimeAtLoad(), 90000);
    clock_.now = 100000;
    // The clock runs on from the first handler, so the second counts only the 10000 ms since its
    // own start and adds them to the stored 90000.
    EXPECT_EQ(second->Data().PlayTime(), 100000);
}

TEST_F(MetricsHandlerTest, ADamagedTimeDatStartsThePlayTimeFromZero) {
    // Only four bytes with a value that is not negative are accepted. A file of two bytes, an
    // empty one and a stored -5 each count as 0.
    const std::pair<std::string, std::int64_t> cases[] = {
        {LittleEndian(1234), 1234}, {std::string("\x10\x27", 2), 0}, {"", 0}, {LittleEndian(-5), 0}};
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.size());
        WriteTimeDat(bytes);
        EXPECT_EQ(NewHandler()->Data().PlayTimeAtLoad(), expected);
    }
}

TEST_F(MetricsHandlerTest, ANegativeStoredPlayTimeWritesNoElapsedBlock) {
    // Read as unsigned, -1 would be over four billion milliseconds and far past minute 15. It has
    // to count as no play time, so the block is not due.
    WriteTimeDat(LittleEndian(-1));
    auto handler = NewHandler();
    Send(*handler, {{"begin-elapsed(15)", "Progress-15"}, {"add-value", "x"}, {"end-elapsed(15)", ""}});
    handler->QueryPaused();
    EXPECT_EQ(Read("metrics.txt").find("Progress-15"), std::string::npos);
}

TEST_F(MetricsHandlerTest, ElapsedBlocksAlreadyPassedAreSkippedAndLaterOnesWaitForTheirMinute) {
    // Twenty minutes are already played, so the block for minute 15 is behind and must not be
    // written late. The block for minute 30 needs ten more minutes on the clock.
    WriteTimeDat(LittleEndian(20 * kMinute));
    auto handler = NewHandler();
    Send(*handler, {{"begin-elapsed(15)", "P15"},
                    {"add-value", "a"},
                    {"end-elapsed(15)", ""},
                    {"begin-elapsed(30)", "P30"},
                    {"add-value", "b"},
                    {"end-elapsed(30)", ""},
                    {"begin-elapsed(soon)", "Bad"},
                    {"add-value", "c"},
                    {"end-elapsed(soon)", ""}});
    // One millisecond short of 30 minutes in total, so the query finds nothing due. The only line
    // is the error for "soon", stamped with the 1200 seconds already played.
    clock_.now = 10 * kMinute - 1;
    handler->QueryMuteGame();
    EXPECT_EQ(Read("metrics.txt"),
              "TGlimpsaHandlerError,13.12.2026,08:30:05,1200,\"Incorrect time value in: begin-elapsed(soon)\"\r\n");
    clock_.now = 10 * kMinute;
    handler->QueryMuteGame();
    // 20 stored and 10 new minutes make 1800 seconds, and the block is written at exactly that
    // point.
    EXPECT_NE(Read("metrics.txt").find("P30,13.12.2026,08:30:05,1800,\"b\"\r\n"), std::string::npos);
    EXPECT_EQ(Read("metrics.txt").find("P15"), std::string::npos);
}

TEST_F(MetricsHandlerTest, AnUnendedBlockLetsOtherKeysPassAndANewBeginClosesIt) {
    auto handler = NewHandler();
    Send(*handler, {{"begin-status", "First"}, {"add-value", "x"}});
    // An ordinary key is not taken as part of the open block: the call returns false, yet the
    // value is recorded and can be looked up.
    EXPECT_FALSE(handler->SetValue("score", "5"));
    EXPECT_EQ(handler->Data().ValueOf("score"), "5");
    // The second begin ends the first block, which is written with the one value it had, ahead of
    // the second.
    Send(*handler, {{"begin-status", "Second"}, {"add-value", "y"}, {"end-status", ""}});
    EXPECT_EQ(Read("metrics.txt"),
              "First,13.12.2026,08:30:05,0,\"x\"\r\n"
              "Second,13.12.2026,08:30:05,0,\"y\"\r\n");
}

TEST_F(MetricsHandlerTest, SessionBlocksOfOneNameMergeIntoOneLineAtShutdown) {
    auto handler = NewHandler();
    Send(*handler, {{"begin-session", "S"},
                    {"add-value", "a"},
                    {"end-session", ""},
                    {"begin-session", "S"},
                    {"add-value", "b"},
                    {"end-session", ""}});
    // Ending a session block writes nothing yet; both parts wait for shutdown, where their values
    // join in order under one name and stamp.
    EXPECT_EQ(Read("metrics.txt"), "");
    EndAsTheStoreDoes(std::move(handler));
    EXPECT_EQ(Read("metrics.txt"), "S,13.12.2026,08:30:05,0,\"a\",\"b\"\r\n");
}

TEST_F(MetricsHandlerTest, KeysSwitchTheirTimersAndElapsedTimeReadsThem) {
    auto handler = NewHandler();
    // The second argument is the text returned when the handler has no value for the key, as with
    // "other" below. The result is copied into a string before the next call.
    const auto read = [&] { return std::string(handler->GetValue("elapsed-time:t", "unchanged")); };
    handler->SetValue("t", "1");
    clock_.now = 2999;
    // Setting the key to "0" stops its timer at 2999 ms, so the reading at 5000 is still 2999. The
    // number is set right-aligned in twelve characters.
    handler->SetValue("t", "0");
    clock_.now = 5000;
    EXPECT_EQ(read(), "        2999");
    // Starting again adds to the earlier time: 2999 plus the 1000 ms up to 6000 gives 3999.
    handler->SetValue("t", "1");
    clock_.now = 6000;
    EXPECT_EQ(read(), "        3999");
    // A restart clears the total and keeps running, so 500 ms later the reading is 500.
    handler->SetValue("t", "restart");
    clock_.now = 6500;
    EXPECT_EQ(read(), "         500");
    // Writing to the elapsed-time key replaces the total while the timer goes on running.
    handler->SetValue("elapsed-time:t", "42");
    EXPECT_EQ(read(), "          42");
    EXPECT_STREQ(handler->GetValue("other", "unchanged"), "unchanged");
    EXPECT_EQ(TElapsedTimeValue("t").GetText(handler->Data()), "0");
    handler->SetValue("t", "2");
    // The 42 ms set above plus 2957 make 2999 ms. TElapsedTimeValue gives whole seconds without
    // rounding up, hence "2"; a timer that was never started gives "0".
    clock_.now = 6500 + 2957;
    EXPECT_EQ(TElapsedTimeValue("t").GetText(handler->Data()), "2");
    EXPECT_EQ(TElapsedTimeValue("never").GetText(handler->Data()), "0");
}

// The handler is finished by the store's shutdown, while the subclass that writes blocks still stands: a block
// that fell due after the last key is written through it, and deleting the handler calls nothing virtual.
TEST_F(MetricsHandlerTest, DueBlocksAreWrittenByTheSubclassBeforeDeletion) {
    std::vector<std::string> written;
    auto handler = std::make_unique<RecordingMetricsHandler>(clock_.Make(), &written);
    handler->SetValue("userdatadir", folder_.c_str());
    Send(*handler, {{"begin-elapsed(1)", "P1"}, {"add-value", "a"}, {"end-elapsed(1)", ""}});
    // The block falls due with no key or query afterwards, so only Shutdown() can find and write
    // it.
    clock_.now = kMinute;
    handler->Shutdown();
    handler.reset();
    EXPECT_EQ(written, std::vector<std::string>{"P1"});
    // The play time is saved even though the subclass replaces the writing of blocks.
    EXPECT_EQ(Read("time.dat"), LittleEndian(kMinute));
}

// The metrics file stays in the data folder: the game's "outputfile" names a plain file there (one leading "/"
// allowed); a name that could reach outside is logged and refused, and the lines go on into the file named before.
TEST_F(MetricsHandlerTest, OutputFileIsAPlainNameInsideTheDataFolder) {
    // The first two names are accepted, the second without its leading slash. The others have to
    // fall back to metrics.txt: parent folders, a subfolder, a backslash, a control character, or
    // nothing left once the slash is taken off.
    const struct {
        const char* name;
        const char* file;  // where the line lands, inside the data folder
    } cases[] = {
        {"stats.csv", "stats.csv"},    {"/plain.csv", "plain.csv"},  {"../escaped.csv", "metrics.txt"},
        {"..", "metrics.txt"},         {"/..", "metrics.txt"},       {"sub/x.csv", "metrics.txt"},
        {"/../up.csv", "metrics.txt"}, {"a\\b.csv", "metrics.txt"},  {"", "metrics.txt"},
        {"/", "metrics.txt"},          {"tab\tname", "metrics.txt"},
    };
    // The data folder lies one level inside the temporary folder, so a name that climbed out with
    // "../" would leave a file where the directory listing below sees it.
    const std::string data = folder_ + "/data";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(data);
        const TS50::testing::TestLog log;
        {
            TGlimpsaHandler handler(clock_.Make());
            handler.SetValue("userdatadir", data.c_str());
            // The data folder is set first and the name second, so a refused name leaves
            // metrics.txt in that folder as the target.
            handler.SetValue("outputfile", c.name);
            Send(handler, {{"begin-status", "Line"}, {"end-status", ""}});
            handler.Shutdown();
        }
        // rfind() with position 0 can match only at the start, so this tests that the file begins
        // with the line.
        EXPECT_EQ(Read(std::string("data/") + c.file).rfind("Line,", 0), 0u);
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            entries.push_back(entry.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{"data"}) << "nothing is written beside the data folder";
        const bool refused = std::string(c.file) == "metrics.txt";
        // A refusal must be logged and an accepted name must not be, so the log is compared with
        // the expected outcome in both directions.
        EXPECT_EQ(log.Text().find("output file '") != std::string::npos, refused) << log.Text();
        // Each case starts with a new folder; a metrics.txt left over from the case before could
        // otherwise satisfy the check.
        std::filesystem::remove_all(data);
    }
}

}  // namespace metricshandler_test
