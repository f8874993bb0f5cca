/*
 * Drives the hiscore object through its public calls and checks the order and ranks of rows, the
 * size limit, medals, deletion of a player, the request language and what a server reply marks.
 * The object comes from Make(), which selects player "Ada" and mode "mode1"; later calls act on
 * whichever player and mode SetParameter() has made current. With no transport given, requests
 * land in held_ and stay running until Finish() supplies the reply that PollRequest() then
 * evaluates. Saved state is checked either by making a second object over the same file or, after
 * WaitForSave(), by decoding the file with ReadStore().
 */
#include "core/online/hiscores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "tests/core/online/hiscoretestsupport.h"

namespace hiscore_test {
namespace {

using TS50::TString;

struct Play {
    const char* player;
    int score;
    // True keeps a single row per player, replaced only by a higher score; false gives each score
    // its own row.
    bool keepBest;
};

struct RankingCase {
    // Becomes the gtest case name, so it has to be unique within the suite and made of letters and
    // digits.
    const char* what;
    std::vector<Play> plays;
    // Rows from best to worst as the object should list them, with ranks counted from 1.
    std::vector<ExpectedRow> table;
};

class HiscoreRanking : public HiscoreTest, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(HiscoreRanking, TableAfterTheScores) {
    auto h = Make();
    for (const Play& play : GetParam().plays) {
        // AddScore() takes no player argument and files the row under the current player, so the
        // switch has to come first.
        h->SetParameter(1, play.player);
        h->AddScore(play.score, play.keepBest, "");
    }
    EXPECT_EQ(GetParam().table, Rows(*h));
    // What the file holds reads back as the same table.
    h.reset();
    // The first object is destroyed before this one is made, so these rows can come only from the
    // disk.
    EXPECT_EQ(GetParam().table, Rows(*Make()));
}

// A rank is one plus the number of rows with a higher score. Scores 900, 800, 800, 700 therefore
// rank 1, 2, 2, 4, and a further 800 pushes the 700 to rank 5. Among equal scores the older row
// stays in front, which is why E lands after B and C but ahead of D.
INSTANTIATE_TEST_SUITE_P(
    Cases, HiscoreRanking,
    ::testing::Values(
        RankingCase{"FirstScoreMakesAOneRowTable", {{"Ada", 300, true}}, {{"Ada", 300, 1}}},
        RankingCase{"EqualScoresShareARank",
                    {{"A", 900, false}, {"B", 800, false}, {"C", 800, false}, {"D", 700, false}},
                    {{"A", 900, 1}, {"B", 800, 2}, {"C", 800, 2}, {"D", 700, 4}}},
        RankingCase{"NewScoreFollowsOlderEqualOnes",
                    {{"A", 900, false}, {"B", 800, false}, {"C", 800, false}, {"D", 700, false}, {"E", 800, false}},
                    {{"A", 900, 1}, {"B", 800, 2}, {"C", 800, 2}, {"E", 800, 2}, {"D", 700, 5}}},
        RankingCase{"KeepBestIgnoresAnEqualScore",
                    {{"Ada", 500, true}, {"Bo", 400, true}, {"Ada", 500, true}},
                    {{"Ada", 500, 1}, {"Bo", 400, 2}}},
        RankingCase{"KeepBestReplacesALowerRow",
                    {{"Ada", 300, true}, {"Bo", 400, true}, {"Ada", 500, true}},
                    {{"Ada", 500, 1}, {"Bo", 400, 2}}},
        RankingCase{"WithoutKeepBestEveryScoreStays",
                    {{"Ada", 300, false}, {"Ada", 500, false}, {"Ada", 300, false}},
                    {{"Ada", 500, 1}, {"Ada", 300, 2}, {"Ada", 300, 2}}}),
    [](const ::testing::TestParamInfo<RankingCase>& info) { return std::string(info.param.what); });

TEST_F(HiscoreTest, KeepBestReplacementKeepsTheRowsGuidAndAnEqualScoreStillSaves) {
    auto h = Make();
    h->AddScore(300, true, "");
    // The file may be read only once the pending save is finished.
    h->WaitForSave();
    const TString guid = ReadStore(DataPath()).tables.at("mode1").rows.at(0).guid;
    EXPECT_EQ(32, guid.ByteLength());
    h->AddScore(500, true, "better");
    h->WaitForSave();
    const TS50::HiscoreRow row = ReadStore(DataPath()).tables.at("mode1").rows.at(0);
    EXPECT_EQ(500, row.score);
    EXPECT_EQ(guid, row.guid);
    // The file is removed so that finding it again proves a new save. The score added next equals
    // the stored best and changes no row, yet it still has to cause a write.
    std::filesystem::remove(DataPath());
    h->AddScore(500, true, "");
    h->WaitForSave();
    EXPECT_TRUE(std::filesystem::exists(DataPath()));
}

TEST_F(HiscoreTest, AFullTableHoldsFiveHundredRows) {
    auto h = Make();
    // Scores 1000 to 1499 fill the table; with keepBest false one player can own all of its rows.
    for (int i = 0; i < 500; ++i) h->AddScore(1000 + i, false, "");
    ASSERT_EQ(500, h->GetScoreCount(true));
    h->AddScore(999, false, "");  // below every row: not taken
    EXPECT_EQ(500, h->GetScoreCount(true));
    std::int32_t score = 0;
    // Rows run from high to low, so index 499 is the last place and holds the lowest score, 1000.
    ASSERT_TRUE(h->GetScore(true, 499, nullptr, nullptr, nullptr, &score, nullptr));
    EXPECT_EQ(1000, score);
    h->AddScore(5000, false, "");  // pushes the lowest out
    EXPECT_EQ(500, h->GetScoreCount(true));
    ASSERT_TRUE(h->GetScore(true, 0, nullptr, nullptr, nullptr, &score, nullptr));
    EXPECT_EQ(5000, score);
    // With 5000 at index 0 the row of 1000 has dropped out, which leaves 1001 as the lowest of the
    // 500.
    ASSERT_TRUE(h->GetScore(true, 499, nullptr, nullptr, nullptr, &score, nullptr));
    EXPECT_EQ(1001, score);
    h->WaitForSave();
    EXPECT_EQ(500u, ReadStore(DataPath()).tables.at("mode1").rows.size());
}

TEST_F(HiscoreTest, QueriesOutsideTheirRangeLeaveOutputsAlone) {
    auto h = Make();
    // Marker values: a query that fails must not write to its outputs, so these have to survive
    // all the failing calls below.
    std::int32_t rank = -7, score = -7;
    TString name("untouched");
    EXPECT_FALSE(h->GetScore(true, 0, &rank, &name, nullptr, &score, nullptr));  // no table yet
    h->AddScore(10, true, "");
    // The table has one row at index 0, so index 1 is the first one past the end.
    EXPECT_FALSE(h->GetScore(true, 1, &rank, &name, nullptr, &score, nullptr));
    EXPECT_FALSE(h->GetScore(true, -1, &rank, &name, nullptr, &score, nullptr));
    // False selects the list received from the server, which is empty because no request was made.
    EXPECT_FALSE(h->GetScore(false, 0, &rank, &name, nullptr, &score, nullptr));
    EXPECT_FALSE(h->GetPlayerScore(3, &score, &rank, &name));
    EXPECT_FALSE(h->GetMedal(0, &name, nullptr, nullptr, nullptr));
    EXPECT_EQ(-7, rank);
    EXPECT_EQ(-7, score);
    EXPECT_EQ(TString("untouched"), name);
    bool anonymous = false;
    // Null outputs are skipped, so a caller can ask for just one value. A row that was never
    // submitted under an account reads as anonymous.
    EXPECT_TRUE(h->GetScore(true, 0, nullptr, nullptr, &anonymous, nullptr, nullptr));
    EXPECT_TRUE(anonymous);
}

// With the flag false a medal is unique by name for its player; with true it is unique by name and
// game mode. The first one added wins and keeps its mode and data, so the five calls leave g1, s1
// and s2, while g2 and s3 are dropped.
TEST_F(HiscoreTest, MedalsAreHeldOnceOrOncePerGameMode) {
    auto h = Make();
    h->AddMedal("gold", false, "g1");
    h->AddMedal("star", true, "s1");
    h->SetParameter(2, "mode2");
    h->AddMedal("gold", false, "g2");  // held already, whatever the mode
    h->AddMedal("star", true, "s2");   // once per mode
    h->AddMedal("star", true, "s3");
    ASSERT_EQ(3, h->GetMedalCount());
    EXPECT_EQ(3, h->GetUnsubmittedMedalCount());
    struct Expected {
        const char* name;
        bool perMode;
        const char* mode;
        const char* data;
    } expected[] = {{"gold", false, "mode1", "g1"}, {"star", true, "mode1", "s1"}, {"star", true, "mode2", "s2"}};
    for (int i = 0; i < 3; ++i) {
        TString name, mode, data;
        bool perMode = false;
        ASSERT_TRUE(h->GetMedal(i, &name, &perMode, &mode, &data));
        EXPECT_EQ(TString(expected[i].name), name);
        EXPECT_EQ(expected[i].perMode, perMode);
        EXPECT_EQ(TString(expected[i].mode), mode);
        EXPECT_EQ(TString(expected[i].data), data);
    }
    // Medals belong to a player, so switching to one without medals brings the count to 0 although
    // Ada's remain stored.
    h->SetParameter(1, "Bo");
    EXPECT_EQ(0, h->GetMedalCount());
    h.reset();
    // Make() selects Ada in "mode1" again, and the count of 3 includes the medal earned in
    // "mode2": it covers the player's medals across modes.
    EXPECT_EQ(3, Make()->GetMedalCount());
}

TEST_F(HiscoreTest, DeletePlayerTakesRowsMedalsAndAccountAndReranksTheRest) {
    auto h = Make();
    for (const Play& p :
         std::vector<Play>{{"Ada", 900, false}, {"Bo", 800, false}, {"Ada", 800, false}, {"Cy", 700, false}}) {
        h->SetParameter(1, p.player);
        h->AddScore(p.score, false, "");
    }
    // Ada also gets the sole row of a second mode, to show that deletion reaches tables other than
    // the current one.
    h->SetParameter(2, "solo");
    h->SetParameter(1, "Ada");
    h->AddScore(50, false, "");
    h->AddMedal("gold", false, "");
    // The third argument asks for the account to be remembered. That happens when the submission
    // starts, as held_ has given no answer by the next line.
    ASSERT_TRUE(h->SubmitToServer("ada_online", "pw", true, 1));
    ASSERT_TRUE(h->GetAccount(nullptr, nullptr));

    h->DeletePlayer("Ada");
    EXPECT_EQ(0, h->GetScoreCount(true));  // the mode's table stays, empty
    EXPECT_EQ(0, h->GetMedalCount());
    EXPECT_FALSE(h->GetAccount(nullptr, nullptr));
    h->SetParameter(2, "mode1");
    // Before the deletion Bo and Ada shared rank 2 with 800 and Cy stood at 4; without Ada's two
    // rows the ranks close up to 1 and 2.
    EXPECT_EQ((std::vector<ExpectedRow>{{"Bo", 800, 1}, {"Cy", 700, 2}}), Rows(*h));
    h->WaitForSave();
    const TS50::HiscoreStore stored = ReadStore(DataPath());
    EXPECT_TRUE(stored.accounts.empty());
    EXPECT_TRUE(stored.medals.empty());
}

TEST_F(HiscoreTest, FixedLanguageFromSettingsIsKept) {
    const std::string settings = "<settings><hiscorelanguage>de</hiscorelanguage></settings>";
    // The settings must be in place before Make(), so that the object is built with the fixed
    // language.
    TS50::RegisterMemoryFile("settings.xml", settings.data(), static_cast<std::uint32_t>(settings.size()));
    auto h = Make();
    h->SetParameter(0, "fr");
    h->RequestCategories();
    // The registration is not tied to the object, so it is withdrawn here to keep "de" out of
    // other tests.
    TS50::RegisterMemoryFile("settings.xml", nullptr, 0);
    ASSERT_EQ(1u, held_.requests.size());
    EXPECT_EQ(TString("de"), held_.requests[0].Field("lang"));
}

TEST_F(HiscoreTest, LanguageFollowsTheGameWithoutSettings) {
    auto h = Make();
    h->RequestCategories();
    h->SetParameter(0, "fr");
    // A request carries the language current when it starts: the earlier one keeps the default
    // "en", and this one gets "fr".
    h->RequestCategories();
    ASSERT_EQ(2u, held_.requests.size());
    EXPECT_EQ(TString("en"), held_.requests[0].Field("lang"));
    EXPECT_EQ(TString("fr"), held_.requests[1].Field("lang"));
}

// The reply to a submission marks the rows and medals of the player who submitted, in the mode they were sent
// from, whoever is current when it arrives.
TEST_F(HiscoreTest, SubmissionReplyMarksTheSubmittersRowsAfterAPlayerSwitch) {
    auto h = Make();
    h->SetParameter(1, "Bo");
    h->AddScore(800, true, "");
    h->AddMedal("gold", false, "");
    h->SetParameter(1, "Ada");
    h->AddScore(900, true, "");
    h->AddMedal("gold", false, "");
    // The last argument selects what is sent: 1 the score, 2 the medals, 3 both.
    ASSERT_TRUE(h->SubmitToServer("ada_online", "pw", false, 3));
    EXPECT_EQ(1, h->PollRequest(nullptr, nullptr));  // still running
    // Both the player and the mode change while the request runs, so marking whatever is current
    // would hit Bo in "mode2" instead of Ada in "mode1".
    h->SetParameter(1, "Bo");
    h->SetParameter(2, "mode2");
    held_.Finish("<hiscore><score/></hiscore>");
    bool accepted = false;
    ASSERT_EQ(0, h->PollRequest(nullptr, &accepted));
    EXPECT_TRUE(accepted);
    h->SetParameter(2, "mode1");
    // Selector 0 looks for an unsubmitted row of the current player, so true means there is still
    // something to send.
    EXPECT_TRUE(h->GetPlayerScore(0, nullptr, nullptr, nullptr));  // Bo's row is not submitted
    EXPECT_EQ(1, h->GetUnsubmittedMedalCount());
    h->SetParameter(1, "Ada");
    EXPECT_FALSE(h->GetPlayerScore(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, h->GetUnsubmittedMedalCount());
}

TEST_F(HiscoreTest, InvalidLoginForgetsTheSubmittersAccountOnly) {
    auto h = Make();
    h->SetParameter(1, "Bo");
    h->AddScore(800, true, "");
    ASSERT_TRUE(h->SubmitToServer("bo_online", "pw", true, 1));
    h->SetParameter(1, "Ada");
    h->AddScore(900, true, "");
    // Bo's request is still running when this one starts and takes its place, so the reply below
    // concerns Ada's login.
    ASSERT_TRUE(h->SubmitToServer("ada_online", "bad", true, 1));
    h->SetParameter(1, "Bo");
    // This message identifies a refused login, and it is what makes the object drop the stored
    // account.
    held_.Finish("<hiscore><message>hiscore.error.invalidUsernameOrPassword</message></hiscore>");
    ASSERT_EQ(2, h->PollRequest(nullptr, nullptr));
    EXPECT_TRUE(h->GetAccount(nullptr, nullptr));
    h->SetParameter(1, "Ada");
    EXPECT_FALSE(h->GetAccount(nullptr, nullptr));
}

TEST_F(HiscoreTest, DeletingTheSubmitterDuringARequestMarksNothing) {
    auto h = Make();
    // Ada's forty rows are gone when the reply arrives and Bo's row then stands at index 0.
    // Marking by a remembered position would hit Bo's row or run past the end of the table.
    for (int i = 0; i < 40; ++i) h->AddScore(100 + i, false, "");
    h->AddMedal("gold", false, "");
    ASSERT_TRUE(h->SubmitToServer("ada_online", "pw", false, 3));
    h->DeletePlayer("Ada");
    h->SetParameter(1, "Bo");
    h->AddScore(5, false, "");
    h->AddMedal("gold", false, "");
    held_.Finish("<hiscore><score/></hiscore>");
    // The exchange itself still succeeds; the deleted submitter merely leaves nothing to mark.
    ASSERT_EQ(0, h->PollRequest(nullptr, nullptr));
    EXPECT_TRUE(h->GetPlayerScore(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, h->GetUnsubmittedMedalCount());
}

}  // namespace
}  // namespace hiscore_test
