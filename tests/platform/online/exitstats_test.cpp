/*
 * Runs the decision to post exit statistics, and the post itself, against a loopback HTTP server.
 * The tests write postsettings.xml and a statistics file into the user data folder, call
 * IsMetricsPostAllowed or PostExitStats, and then compare the requests the server saw with what is
 * left in the folder. The fixture points the "site" setting at the server's port, so settings, the
 * folder and the server's handler together decide each outcome. Settings and the name of the
 * posted file outlive a test, which is why TearDown resets them.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/online/metrics.h"
#include "core/online/metricshandler.h"
#include "core/online/simplehttp.h"
#include "tests/platform/online/onlinetest.h"

namespace exitstats_test {

using online_test::OnlineTest;
using online_test::Reply;
using testing_support::LoopbackHttpServer;
using testing_support::PlannedReply;
using testing_support::SeenRequest;
using namespace TS50;

// Gives the local date as YYYYMMDD, the form the until attribute takes, moved by whole days of 24
// hours: with -1 on 13 December 2026 it gives "20261212". Eight digits and the terminator fit
// easily in the 16 characters.
std::string DayNumber(int daysFromToday) {
    const std::time_t when = std::time(nullptr) + daysFromToday * 24 * 3600;
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Wraps a date, or one of the special values such as "-1", in the smallest document that can
// disable posting.
std::string PostSettings(const std::string& until) {
    return "<postsettings><disablepostmetrics until=\"" + until + "\"/></postsettings>";
}

// Settings of a run that posts its statistics to the loopback server.
class ExitStatsTest : public OnlineTest {
protected:
    // The base class sets up the user folder and the transport first; the settings then describe
    // the game whose values reappear in the expected request bodies.
    void SetUp() override {
        OnlineTest::SetUp();
        SetSetting("postmetrics", "1");
        SetSetting("site", ("127.0.0.1:" + std::to_string(server_.Port())).c_str());
        SetSetting("gamename", "Brassmoor");
        SetSetting("vtgamehandle", "brassmoor");
        SetSetting("version", "5.0.1");
        // The space and the ampersand must arrive escaped, as shop%20%26%20co, or the ampersand
        // would start a new form field.
        SetSetting("portalname", "shop & co");
        SetSetting("computerid", "QWERTYUIOPASDFGH");
        // The default reply is valid XML without a disablepostmetrics element, so fetching it
        // leaves posting allowed.
        server_.SetHandler([](const SeenRequest& request) { return Reply(200, "<postsettings/>"); });
    }
    // Clears the settings and the posted file's name before the base class takes the folder away,
    // so the next test starts with neither.
    void TearDown() override {
        ClearSettings();
        SetPostedMetricsFile("");
        OnlineTest::TearDown();
    }

    // Leaves out requests with other methods, such as the fetch of the post settings, so that
    // tests can count the posts alone. The result is a copy taken at the time of the call.
    std::vector<SeenRequest> PostsOfStatistics() const {
        std::vector<SeenRequest> posts;
        for (const SeenRequest& request : server_.Requests())
            if (request.method == "POST") posts.push_back(request);
        return posts;
    }

    LoopbackHttpServer server_;
};

TEST_F(ExitStatsTest, PostSettingsDisablePostingUntilTheirDate) {
    struct Case {
        std::string file;
        bool allowed;
    };
    // "-1" disables posting for ever and a later day disables it for now. The day named is itself
    // open again, so today's date allows posting. A value that is no date, a document without the
    // right element, broken XML and an empty file all leave posting allowed.
    const Case cases[] = {
        {PostSettings("-1"), false},
        {PostSettings(DayNumber(1)), false},
        {PostSettings(DayNumber(0)), true},
        {PostSettings(DayNumber(-1)), true},
        {PostSettings("0"), true},
        {PostSettings("soon"), true},
        {"<postsettings><other until=\"-1\"/></postsettings>", true},
        {"not xml at all", true},
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteUserFile("postsettings.xml", c.file);
        EXPECT_EQ(IsMetricsPostDisabled(), !c.allowed);
        // With false the answer comes from the stored file alone; the check after the loop
        // confirms that no case reached the server.
        EXPECT_EQ(IsMetricsPostAllowed(false), c.allowed);
    }
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(ExitStatsTest, WithPostingOffOrDisabledForEverNothingIsFetchedOrPosted) {
    // Statistics are waiting, so their absence cannot explain why nothing is posted.
    WriteUserFile("metrics.txt", "SessionData,1\r\n");
    SetSetting("postmetrics", "0");
    // The argument true permits a fetch of new post settings, but a setting of "0" must end the
    // matter before that.
    EXPECT_FALSE(IsMetricsPostAllowed(true));
    SetSetting("postmetrics", "1");
    // A stored "-1" is final: the server is not asked whether it has changed its mind.
    WriteUserFile("postsettings.xml", PostSettings("-1"));
    EXPECT_FALSE(IsMetricsPostAllowed(true));
    EXPECT_TRUE(server_.Requests().empty());
}

// No post settings are stored at the start, so the call has to fetch them. The reply must take
// effect within the same call, which returns false, and must also be written to the folder
// unchanged.
TEST_F(ExitStatsTest, FreshPostSettingsAreFetchedAndObeyed) {
    server_.SetHandler([](const SeenRequest&) { return Reply(200, PostSettings("-1")); });
    EXPECT_FALSE(IsMetricsPostAllowed(true));
    ASSERT_EQ(server_.Requests().size(), 1u);
    // The query carries the "gamename" setting, with its capital letter, whereas the statistics
    // post carries "vtgamehandle".
    EXPECT_EQ(server_.Requests()[0].target, "/servlet/postSettings?game=Brassmoor");
    EXPECT_EQ(ReadUserFile("postsettings.xml"), PostSettings("-1"));
}

TEST_F(ExitStatsTest, StoredPostSettingsAreReplacedOnlyByAWholeXmlReplyWithSuccess) {
    // A date three days back allows posting, as does the one accepted reply with its date two days
    // back. The rejected replies that carry "-1" would disable posting if they were obeyed, so the
    // expected true below also shows that they were ignored.
    const std::string stored = PostSettings(DayNumber(-3));
    struct Case {
        const char* what;
        PlannedReply reply;
        bool replaced;
    };
    const Case cases[] = {
        {"proxy error page", Reply(502, "<html><body>Bad gateway</body></html>"), false},
        {"not found", Reply(404, PostSettings("-1")), false},
        {"broken transfer", Reply(200, PostSettings("-1"), PlannedReply::Ending::kDropHalfway), false},
        {"not xml", Reply(200, "<<<<"), false},
        {"whole xml", Reply(200, PostSettings(DayNumber(-2))), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteUserFile("postsettings.xml", stored);
        // The handler holds its own copy of the reply, because the server is a fixture member and
        // outlives the cases of this test.
        const PlannedReply reply = c.reply;
        server_.SetHandler([reply](const SeenRequest&) { return reply; });
        EXPECT_TRUE(IsMetricsPostAllowed(true));
        EXPECT_EQ(ReadUserFile("postsettings.xml"), c.replaced ? reply.body : stored);
        // The download goes through a file of its own before it replaces the stored one; neither
        // success nor failure may leave that file behind.
        EXPECT_FALSE(std::filesystem::exists(UserPath("postsettings.xml.download")));
    }
}

TEST_F(ExitStatsTest, ExitStatisticsPostTheFieldsInOrderWithAHashedMachineId) {
    WriteUserFile("metrics.txt", "SessionData,13.12.2026,08:30:05,960,1.0\r\n");
    // Sends the log to logfile.txt in the test's folder. The call with a null pointer after the
    // post ends that, before the file is read.
    InitDebugLog(folder_.c_str());
    PostExitStats();
    InitDebugLog(nullptr);
    const auto posts = PostsOfStatistics();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "/servlet/exitStats");
    // The expected id is computed with the same function as the engine uses, so this test fixes
    // where the id appears and not how it is hashed.
    const std::string guid = MakePostedMachineId("QWERTYUIOPASDFGH").CStr();
    // The whole body is compared, which fixes the order of the fields as well as their escaping:
    // commas become %2C, colons %3A and the line end %0D%0A, while the dots stay.
    EXPECT_EQ(posts[0].body, "game=brassmoor&game_version=5.0.1&game_variant=windows&portalname=shop%20%26%20co&guid=" +
                                 guid + "&game_data=SessionData%2C13.12.2026%2C08%3A30%3A05%2C960%2C1.0%0D%0A");
    // The raw computer id must not reach the log either; the log shows the hashed one that was
    // sent.
    EXPECT_EQ(ReadUserFile("logfile.txt").find("QWERTYUIOPASDFGH"), std::string::npos);
    EXPECT_NE(ReadUserFile("logfile.txt").find("guid = '" + guid + "'"), std::string::npos);
}

// A "postmetricsid" setting takes the place of the hashed computer id and is not hashed itself.
TEST_F(ExitStatsTest, AnExplicitPostingIdIsSentAsGiven) {
    WriteUserFile("metrics.txt", "x");
    SetSetting("postmetricsid", "tester-7");
    PostExitStats();
    ASSERT_EQ(PostsOfStatistics().size(), 1u);
    EXPECT_NE(PostsOfStatistics()[0].body.find("&guid=tester-7&"), std::string::npos);
}

// A run posts the newest whole lines that fit in 64 KiB and cuts them off the file once the server took them,
// so every session reaches the server however long the file had grown; older lines go with a later run, a failed
// post keeps the file, and an empty file sends nothing.
TEST_F(ExitStatsTest, TheNewestWholeLinesWithin64KiBAreSentAndCutOffTheFile) {
    WriteUserFile("metrics.txt", "");
    PostExitStats();
    EXPECT_TRUE(PostsOfStatistics().empty());

    std::vector<std::string> lines;
    std::size_t total = 0;
    // Builds a little over 100000 bytes of lines whose lengths vary through i % 97, so two posts
    // are needed: one of at most 65536 bytes and one for the remaining 35000 or so.
    for (int i = 0; total < 100000; ++i) {
        lines.push_back("SessionData,13.12.2026,08:30:05," + std::to_string(i) + "," + std::string(i % 97, 'p') +
                        "\r\n");
        total += lines.back().size();
    }
    // Works out the expected split by walking back from the last line while whole lines still fit.
    // The limit of 65536 counts the bytes as they stand in the file, before escaping makes them
    // longer.
    std::string newest;
    std::size_t first = lines.size();
    while (first > 0 && newest.size() + lines[first - 1].size() <= 65536) newest.insert(0, lines[--first]);
    std::string older;
    for (std::size_t i = 0; i < first; ++i) older += lines[i];
    ASSERT_FALSE(older.empty());
    WriteUserFile("metrics.txt", older + newest);
    // Cuts out the escaped statistics, the last field of the body; 11 is the length of
    // "&game_data=".
    const auto sentData = [this](std::size_t post) {
        const std::string body = PostsOfStatistics().at(post).body;
        return body.substr(body.find("&game_data=") + 11);
    };

    server_.SetHandler([](const SeenRequest&) { return Reply(503, "busy"); });
    PostExitStats();
    ASSERT_EQ(PostsOfStatistics().size(), 1u);
    EXPECT_EQ(sentData(0), UrlEscape(newest.c_str()).CStr());
    EXPECT_EQ(ReadUserFile("metrics.txt"), older + newest) << "a failed post keeps every line";

    server_.SetHandler([](const SeenRequest&) { return Reply(200, ""); });
    PostExitStats();
    ASSERT_EQ(PostsOfStatistics().size(), 2u);
    EXPECT_EQ(sentData(1), UrlEscape(newest.c_str()).CStr());
    EXPECT_EQ(ReadUserFile("metrics.txt"), older);

    // What the second post left behind is below the limit, so this one sends it all and empties
    // the file.
    PostExitStats();
    ASSERT_EQ(PostsOfStatistics().size(), 3u);
    EXPECT_EQ(sentData(2), UrlEscape(older.c_str()).CStr());
    EXPECT_EQ(ReadUserFile("metrics.txt"), "");
}

// A newest line longer than a post can carry would keep every later line from the server: it is dropped with a
// log line, and the lines before it are sent.
TEST_F(ExitStatsTest, ANewestLineTooLongToSendIsDroppedWithALogLine) {
    const std::string before = "SessionData,13.12.2026,08:30:05,1,1.0\r\n";
    // The cases are a line without an end, one well over the limit, and one that is over it just
    // by its line end: 65536 + 2 = 65538 bytes.
    for (const std::string& tooLong :
         {std::string(100000, 'm'), std::string(70000, 'm') + "\r\n", std::string(65536, 'm') + "\r\n"}) {
        SCOPED_TRACE(tooLong.size());
        // The server keeps its requests across the cases, so the new post is counted from here.
        const std::size_t postsBefore = PostsOfStatistics().size();
        WriteUserFile("metrics.txt", before + tooLong);
        InitDebugLog(folder_.c_str());
        PostExitStats();
        InitDebugLog(nullptr);
        ASSERT_EQ(PostsOfStatistics().size(), postsBefore + 1);
        const std::string body = PostsOfStatistics().back().body;
        EXPECT_EQ(body.substr(body.find("&game_data=") + 11), UrlEscape(before.c_str()).CStr());
        EXPECT_EQ(ReadUserFile("metrics.txt"), "");
        EXPECT_NE(ReadUserFile("logfile.txt").find("a post carries; it is dropped"), std::string::npos);
        // Without this the message of one case would satisfy the search in the next.
        std::filesystem::remove(UserPath("logfile.txt"));
    }
}

// The old content of metrics.txt must stay unsent once a handler has named another output file.
TEST_F(ExitStatsTest, TheFileNamedByOutputFileIsTheOnePosted) {
    WriteUserFile("metrics.txt", "stale");
    {
        // The handler writes its record to stats.csv in the user folder and is shut down and
        // destroyed before the post. The record begins with the begin-status, hence "Fresh" and an
        // escaped comma at the start of the data.
        TGlimpsaHandler handler;
        handler.SetValue("userdatadir", folder_.c_str());
        handler.SetValue("outputfile", "stats.csv");
        handler.SetValue("begin-status", "Fresh");
        handler.SetValue("end-status", "");
        handler.Shutdown();
    }
    PostExitStats();
    ASSERT_EQ(PostsOfStatistics().size(), 1u);
    EXPECT_NE(PostsOfStatistics()[0].body.find("game_data=Fresh%2C"), std::string::npos);
}

}  // namespace exitstats_test
