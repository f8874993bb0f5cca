/*
 * Runs the hiscore object against a local HiscoreServer and checks both ends: the fields, rows and
 * medals the server received, and what the object reports after the reply. SetUp() registers one
 * user and two categories and connects the object through LoopbackTransport(). A test starts a
 * request and then calls Poll() once, which gives 0 for success or 2 for failure with a message
 * for the player. SetNextReply() substitutes a prepared answer where a test needs an error, a
 * message or an unusable reply.
 */
#include "tests/support/hiscoreserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/online/hiscores.h"
#include "tests/core/online/hiscoretestsupport.h"

namespace hiscore_test {
namespace {

using TS50::TString;

// What the player is told when the real reason is withheld or no exchange took place; the setting
// "hiscoredefaulterror" replaces it for unusable replies.
constexpr char kConnectFailure[] = "Unable to connect to server. Please try again later.";

class HiscoreServerTest : public HiscoreTest {
protected:
    void SetUp() override {
        // The base goes first because it prepares the user folder and the settings, among them key
        // and version, that the object works with.
        HiscoreTest::SetUp();
        // Port 0 means the server is not listening; a fatal failure in SetUp() keeps the test body
        // from running.
        ASSERT_NE(0, server_.Port());
        server_.AddUser("ada_online", "pw");
        server_.AddCategory("all", "All <time>");
        server_.AddCategory("week", "This week");
        h_ = Make(LoopbackTransport(server_.Port()));
    }
    void TearDown() override {
        // The object goes before the base clears the settings and the folder it saves to.
        h_.reset();
        HiscoreTest::TearDown();
    }

    // Polls the finished exchange; the loopback transport has the reply before the poll.
    int Poll(TString* message = nullptr, bool* accepted = nullptr) { return h_->PollRequest(message, accepted); }

    // The server gets the same key that HiscoreTest stores as "encryptionkey", so both ends agree
    // on it. Declared before h_, it is also destroyed after h_.
    HiscoreServer server_{kKey};
    std::unique_ptr<TS50::TVtHiscores> h_;
};

TEST_F(HiscoreServerTest, CategoriesArriveAsPlainText) {
    h_->RequestCategories();
    ASSERT_EQ(0, Poll());
    ASSERT_EQ(2, h_->GetCategoryCount());
    TString name;
    ASSERT_TRUE(h_->GetCategoryName(0, &name));
    // The name contains angle brackets, so it has to come back from the XML reply as plain
    // characters and not as a tag.
    EXPECT_EQ(TString("All <time>"), name);
    // Two categories have indexes 0 and 1, so 2 is the first invalid one.
    EXPECT_FALSE(h_->GetCategoryName(2, &name));
    // The fourth field of the request carries the game handle from the setting "vtgamehandle".
    EXPECT_EQ("brassmoor-test", server_.Requests().at(0).at(3).second);
}

TEST_F(HiscoreServerTest, ScoreListOfACategoryFindsThePlayersOwnRow) {
    server_.AddRow("mode1", {"zed", "g9", "", "1.0", 900, true});
    server_.AddRow("mode1", {"ada_online", "g1", "dd", "1.0", 500, false});
    h_->RequestCategories();
    ASSERT_EQ(0, Poll());
    h_->AddScore(500, true, "");
    // The account is not to be remembered here, yet the user name given is sent again as
    // "username" by the score request below.
    ASSERT_TRUE(h_->SubmitToServer("ada_online", "pw", false, 1));
    ASSERT_EQ(0, Poll());
    // Index 1 of the fetched categories is "week", which travels as the "table" field. Without the
    // category request above, the index would name nothing.
    h_->RequestScores(1);
    ASSERT_EQ(0, Poll());
    const loopback_http::Fields last = server_.Requests().back();
    // The comparison covers the order of the fields as well as their values. The "ver" sent here
    // is "1.0", although the version setting is "1.2"; that one accompanies a submitted row
    // instead.
    EXPECT_EQ((loopback_http::Fields{{"lang", "en"},
                                     {"ver", "1.0"},
                                     {"action", "get"},
                                     {"game", "brassmoor-test"},
                                     {"type", "mode1"},
                                     {"table", "week"},
                                     {"numScores", "500"},
                                     {"username", "ada_online"}}),
              last);
    // The two rows placed on the server plus the one just submitted.
    EXPECT_EQ(3, h_->GetScoreCount(false));
    std::int32_t score = 0, rank = 0;
    TString data;
    // Selector 1 searches the list received from the server. Only zed's 900 is higher than 500,
    // hence rank 2.
    ASSERT_TRUE(h_->GetPlayerScore(1, &score, &rank, &data));
    EXPECT_EQ(500, score);
    EXPECT_EQ(2, rank);
    EXPECT_EQ(TString("dd"), data);  // the first row the server marked as the account's
}

TEST_F(HiscoreServerTest, ScoreListWithoutAValidCategorySendsNone) {
    // No categories have been fetched, so neither -1 nor 5 can name one. The request is still sent
    // and succeeds, just without a "table" field.
    h_->RequestScores(-1);
    ASSERT_EQ(0, Poll());
    h_->RequestScores(5);
    ASSERT_EQ(0, Poll());
    for (const auto& request : server_.Requests()) {
        for (const auto& f : request) EXPECT_NE("table", f.first);
    }
}

TEST_F(HiscoreServerTest, AcceptedSubmissionMarksTheScoreAndMedalsSubmitted) {
    h_->AddScore(300, false, "run 1");
    h_->AddScore(700, false, "run 2");
    h_->AddMedal("gold", false, "");
    h_->AddMedal("star", true, "");
    ASSERT_TRUE(h_->SubmitToServer("ada_online", "pw", true, 3));
    bool accepted = false;
    ASSERT_EQ(0, Poll(nullptr, &accepted));
    EXPECT_TRUE(accepted);
    const std::vector<HiscoreServer::Row> rows = server_.Rows("mode1");
    // Only the best of the two local rows is sent, so the server holds a single row with 700 and
    // the data of that run.
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(700, rows[0].score);
    EXPECT_EQ("run 2", rows[0].data);
    EXPECT_EQ("1.2", rows[0].ver);
    EXPECT_EQ(2u, server_.Medals().size());
    EXPECT_FALSE(h_->GetPlayerScore(0, nullptr, nullptr, nullptr));  // every row of the player is submitted
    // Selector 2 finds the player's row whether or not it has been submitted, unlike selector 0
    // above.
    EXPECT_TRUE(h_->GetPlayerScore(2, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, h_->GetUnsubmittedMedalCount());
    h_->WaitForSave();
    const TS50::HiscoreStore stored = ReadStore(DataPath());
    // The lower row of 300 is marked too although it was not sent, so it will not be offered for
    // submission later.
    for (const TS50::HiscoreRow& row : stored.tables.at("mode1").rows) EXPECT_TRUE(row.submitted);
    TString userName;
    ASSERT_TRUE(h_->GetAccount(&userName, nullptr));
    EXPECT_EQ(TString("ada_online"), userName);
}

TEST_F(HiscoreServerTest, MedalsAloneAreSubmittedWithTheirTypes) {
    h_->AddMedal("star", true, "");
    ASSERT_TRUE(h_->SubmitToServer("ada_online", "pw", false, 2));
    // Starts as true so that the false below must have been written by the poll: the exchange
    // succeeds, but no score was part of it.
    bool accepted = true;
    ASSERT_EQ(0, Poll(nullptr, &accepted));
    EXPECT_FALSE(accepted);
    ASSERT_EQ(1u, server_.Medals().size());
    // A medal is sent with the mode it was earned in as its type.
    EXPECT_EQ("mode1", server_.Medals()[0].type);
    EXPECT_EQ(0, h_->GetUnsubmittedMedalCount());
    EXPECT_FALSE(h_->GetAccount(nullptr, nullptr));
}

TEST_F(HiscoreServerTest, AnonymousSubmissionSendsNoPasswordAndNoMedals) {
    h_->AddScore(100, true, "");
    h_->AddMedal("gold", false, "");
    // An empty password makes the submission anonymous. Medals are then left out even though 3
    // asks for both.
    ASSERT_TRUE(h_->SubmitToServer("guest", "", false, 3));
    ASSERT_EQ(0, Poll());
    ASSERT_EQ(1u, server_.Submissions().size());
    EXPECT_EQ(std::string::npos, server_.Submissions()[0].find("password")) << server_.Submissions()[0];
    EXPECT_TRUE(server_.Medals().empty());
    EXPECT_TRUE(server_.Rows("mode1").at(0).anonymous);
    // The medal was not sent, so it must stay unsubmitted and available for a later login.
    EXPECT_EQ(1, h_->GetUnsubmittedMedalCount());
}

TEST_F(HiscoreServerTest, NothingToSubmitOrABadNameStartsNothing) {
    EXPECT_FALSE(h_->SubmitToServer("ada_online", "pw", true, 3));  // no row, no medal
    h_->AddScore(100, true, "");
    // The name holds a character outside ASCII and is refused before a request is built, so the
    // server sees nothing.
    EXPECT_FALSE(h_->SubmitToServer("adä", "pw", true, 1));
    EXPECT_TRUE(file_test::LogContains("Invalid User name"));
    EXPECT_TRUE(server_.Requests().empty());
    TString message;
    EXPECT_EQ(2, Poll(&message));  // no request was ever started
    EXPECT_EQ(TString(kConnectFailure), message);
}

TEST_F(HiscoreServerTest, InvalidLoginFailsAndForgetsTheAccount) {
    h_->AddScore(100, true, "");
    ASSERT_TRUE(h_->SubmitToServer("ada_online", "wrong", true, 1));
    // The account is stored when the submission starts, before the server has judged the password;
    // the failed login then removes it.
    ASSERT_TRUE(h_->GetAccount(nullptr, nullptr));
    TString message;
    ASSERT_EQ(2, Poll(&message));
    EXPECT_EQ(TString("hiscore.error.invalidUsernameOrPassword"), message);
    EXPECT_FALSE(h_->GetAccount(nullptr, nullptr));
    // A refused submission leaves the row unsubmitted, so the player can try again.
    EXPECT_TRUE(h_->GetPlayerScore(0, nullptr, nullptr, nullptr));
}

TEST_F(HiscoreServerTest, ProtocolErrorsReachThePlayerOnlyWhenVerbose) {
    // With an empty mode the request goes out without "type", which the server answers with a
    // protocol error. The player gets a sentence about the mode, and the technical text goes to
    // the log.
    h_->SetParameter(2, "");
    h_->RequestScores(-1);
    TString message;
    ASSERT_EQ(2, Poll(&message));
    EXPECT_EQ(TString("Score request failed because game mode is not valid"), message);
    EXPECT_TRUE(file_test::LogContains("HiScore Protocol Error: Missing required parameter: type"));

    server_.SetNextReply("<hiscore><protocolError>Bad request</protocolError></hiscore>");
    h_->RequestCategories();
    ASSERT_EQ(2, Poll(&message));
    // This protocol error has no sentence of its own for the player, so the general failure text
    // stands in for it.
    EXPECT_EQ(TString(kConnectFailure), message);

    // The setting takes effect on the existing object: the same reply now reaches the player word
    // for word.
    TS50::SetSetting("hiscoreverbose", "1");
    server_.SetNextReply("<hiscore><protocolError>Bad request</protocolError></hiscore>");
    h_->RequestCategories();
    ASSERT_EQ(2, Poll(&message));
    EXPECT_EQ(TString("Bad request"), message);
}

TEST_F(HiscoreServerTest, ServerMessageIsHandedOverLiterally) {
    // The entities are decoded to plain characters, while %s and %n must come through unchanged,
    // so the text may not be used as a format string on its way to the caller.
    server_.SetNextReply("<hiscore><message>&lt;a href=\"x\"&gt;Closed&lt;/a&gt; %s %n</message></hiscore>");
    h_->RequestCategories();
    TString message;
    ASSERT_EQ(2, Poll(&message));
    EXPECT_EQ(TString("<a href=\"x\">Closed</a> %s %n"), message);
    EXPECT_EQ(0, h_->GetCategoryCount());
}

struct BadReply {
    const char* what;
    std::string body;
};

class HiscoreBadReplies : public HiscoreServerTest, public ::testing::WithParamInterface<BadReply> {};

TEST_P(HiscoreBadReplies, FailWithTheConfiguredMessageAndKeepTheRows) {
    const std::string settings = "<settings><hiscoredefaulterror>Try later</hiscoredefaulterror></settings>";
    TS50::RegisterMemoryFile("settings.xml", settings.data(), static_cast<std::uint32_t>(settings.size()));
    // The object from SetUp() was built without this settings file, so a new one is made while it
    // is registered; the text is kept after the file is withdrawn.
    h_ = Make(LoopbackTransport(server_.Port()));
    TS50::RegisterMemoryFile("settings.xml", nullptr, 0);
    h_->AddScore(100, true, "");
    server_.SetNextReply(GetParam().body);
    ASSERT_TRUE(h_->SubmitToServer("ada_online", "pw", true, 1));
    TString message;
    ASSERT_EQ(2, Poll(&message));
    EXPECT_EQ(TString("Try later"), message);
    // The three kinds of unusable reply share one log entry and one message for the player.
    EXPECT_TRUE(file_test::LogContains("HiScore XML parsing error!"));
    EXPECT_TRUE(h_->GetPlayerScore(0, nullptr, nullptr, nullptr));  // still unsubmitted
}

// The first body breaks off inside a tag. The second is well-formed XML with the wrong root
// element. The third would be acceptable but for its length: its padding alone reaches
// kMaxHiscoreReplyBytes and the tags take it over.
INSTANTIATE_TEST_SUITE_P(
    Replies, HiscoreBadReplies,
    ::testing::Values(BadReply{"Malformed", "<hiscore><score></hiscore"}, BadReply{"Html", "<html>Gateway</html>"},
                      BadReply{"Oversized",
                               "<hiscore><score/>" + std::string(TS50::kMaxHiscoreReplyBytes, ' ') + "</hiscore>"}),
    [](const ::testing::TestParamInfo<BadReply>& info) { return std::string(info.param.what); });

TEST_F(HiscoreServerTest, UnreachableServerGivesTheConnectFailure) {
    // Stopping the server before the request leaves nothing to answer on its port, so the failure
    // comes from the transport and not from a reply.
    server_.Stop();
    h_->RequestCategories();
    TString message;
    ASSERT_EQ(2, Poll(&message));
    EXPECT_EQ(TString(kConnectFailure), message);
}

}  // namespace
}  // namespace hiscore_test
