/*
 * Checks the requests and XML texts meant for the score server, and the reading of its replies,
 * without any network. Requests are compared by the order of their fields. Submission texts are
 * mostly parsed again with TinyXML, so that escaping is judged by what a reader of the XML would
 * see. Replies run through one table of cases that expects either the parts found or nothing at
 * all, and a last test looks at the contents of the rows in kScores, which the table only counts.
 */
#include "core/online/hiscoreprotocol.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "tests/core/file/filetestsupport.h"

namespace hiscore_test {
namespace {

using TS50::TString;

// Keeps order and duplicates and drops the values, so comparing the result checks which fields are
// sent and in what sequence.
std::vector<std::string> Names(const TS50::THiscoreRequest& request) {
    std::vector<std::string> names;
    for (const auto& f : request.fields) names.push_back(f.first.CStr());
    return names;
}

TEST(HiscoreRequests, FieldsInTheProtocolsOrder) {
    const TString key("weekly");
    // A null key leaves out "table" and an empty user name leaves out "username". A submission
    // puts "game" before "action", the other requests the reverse.
    struct Case {
        TS50::THiscoreRequest request;
        std::vector<std::string> fields;
    } cases[] = {
        {TS50::BuildCategoriesRequest("https://s/h", "en", "g"), {"lang", "ver", "action", "game"}},
        {TS50::BuildScoresRequest("https://s/h", "en", "g", "m", nullptr, ""),
         {"lang", "ver", "action", "game", "type", "numScores"}},
        {TS50::BuildScoresRequest("https://s/h", "en", "g", "m", &key, "ada"),
         {"lang", "ver", "action", "game", "type", "table", "numScores", "username"}},
        {TS50::BuildSubmissionRequest("https://s/h", "en", "g", "submit", "score", "c"),
         {"lang", "ver", "game", "action", "score"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fields, Names(c.request));
        EXPECT_EQ(TString("https://s/h"), c.request.url);
        EXPECT_EQ(TString("1.0"), c.request.Field("ver"));
    }
    // These checks pick cases by position, so a new case belongs at the end of the array.
    EXPECT_EQ(TString("500"), cases[1].request.Field("numScores"));
    EXPECT_EQ(TString("weekly"), cases[2].request.Field("table"));
}

// Values go through the XML writer: no value can add attributes or elements.
TEST(HiscoreRequests, SubmissionTextsEscapeEveryValue) {
    TS50::THiscoreScoreSubmission s;
    s.guid = "g";
    // Written raw, this would give name="a" admin="1", an attribute of its own; escaped, it stays
    // one value.
    s.userName = "a\" admin=\"1";
    s.password = "p<&>";
    s.gameMode = "m";
    s.score = 42;
    // Unescaped, the first name would close its element and open another, making three medals of
    // two. Only the second is per "type", which matters for the medal texts below.
    s.medals = {{"x\"/><medal name=\"forged", "game", "m", "", false}, {"star", "type", "m2", "", false}};
    const TString text = TS50::BuildScoreText(s);
    ASSERT_EQ(0, text.Find("<?xml version=\"1.0\"?>\n"));
    TiXmlDocument document;
    document.Parse(text.CStr(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* score = document.RootElement();
    ASSERT_NE(nullptr, score);
    EXPECT_STREQ(s.userName.CStr(), score->Attribute("name"));
    EXPECT_EQ(nullptr, score->Attribute("admin"));
    EXPECT_STREQ("p<&>", score->Attribute("password"));
    EXPECT_STREQ("42", score->Attribute("score"));
    EXPECT_EQ(nullptr, score->Attribute("data"));  // empty values are left out
    std::vector<std::string> medals;
    for (const TiXmlElement* m = score->FirstChildElement(); m; m = m->NextSiblingElement()) {
        medals.push_back(m->Attribute("name"));
        EXPECT_EQ(nullptr, m->Attribute("type"));  // without types in a score
    }
    EXPECT_EQ((std::vector<std::string>{"x\"/><medal name=\"forged", "star"}), medals);

    s.password = "";
    // Parse adds to what the document already holds and RootElement returns the first element, so
    // without Clear the checks would see the earlier score. Clear also frees the nodes, so the
    // score pointer above is dead from here on.
    document.Clear();
    document.Parse(TS50::BuildScoreText(s).CStr(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_EQ(nullptr, document.RootElement()->Attribute("password"));
    EXPECT_EQ(nullptr, document.RootElement()->FirstChildElement());  // no medals without a password

    document.Clear();
    document.Parse(TS50::BuildMedalsText("u", "p", "g", s.medals).CStr(), nullptr, TIXML_ENCODING_UTF8);
    // The second child is star only if the first medal's awkward name stayed inside its own
    // element.
    const TiXmlElement* star = document.RootElement()->FirstChildElement()->NextSiblingElement();
    EXPECT_STREQ("type", star->Attribute("per"));
    EXPECT_STREQ("m2", star->Attribute("type"));
    // Even with types asked for, only a medal per "type" gets one: star is per "game", so its "m"
    // is dropped. The list has neither a declaration nor a root element.
    EXPECT_EQ(TString("<medal name=\"star\" per=\"game\" /><medal name=\"s\" per=\"type\" type=\"m\" />"),
              TS50::BuildMedalListText({{"star", "game", "m", "", false}, {"s", "type", "m", "", false}}, true));
}

// One reply and what parsing must find in it. Absence is kept apart from emptiness: null or -1
// means that the element is not there, while "" or 0 would mean that it is there with nothing in
// it.
struct ReplyCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* what;
    std::string text;
    bool hasRoot;
    const char* message;        // null: no "message"
    const char* protocolError;  // null: no "protocolError"
    int rows;                   // -1: no "scores"
    // Index into the parsed rows, counted from 0, not a rank; -1 when no row is the user's own.
    int ownRow;
    int categories;  // -1: no "tables"
};

// Takes the parameter through WithParamInterface because the file-layer fixture already brings the
// test base class; TestWithParam would add a second one.
class HiscoreReplies : public file_test::FileLayerTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(HiscoreReplies, ParseAsTheServerMeantOrNotAtAll) {
    const ReplyCase& c = GetParam();
    const TS50::THiscoreReply reply = TS50::ParseHiscoreReply(c.text.data(), c.text.size());
    EXPECT_EQ(c.hasRoot, reply.hasRoot);
    EXPECT_EQ(c.message != nullptr, reply.hasMessage);
    if (c.message) {
        EXPECT_EQ(TString(c.message), reply.message);
    }
    EXPECT_EQ(c.protocolError != nullptr, reply.hasProtocolError);
    if (c.protocolError) {
        EXPECT_EQ(TString(c.protocolError), reply.protocolError);
    }
    EXPECT_EQ(c.rows >= 0, reply.hasScores);
    // The sign is tested before the cast, since -1 as an unsigned size would be a huge count. A
    // reply without "scores" must also have no rows.
    EXPECT_EQ(c.rows < 0 ? 0u : static_cast<std::size_t>(c.rows), reply.rows.size());
    EXPECT_EQ(c.ownRow, reply.ownRow);
    EXPECT_EQ(c.categories >= 0, reply.hasTables);
    EXPECT_EQ(c.categories < 0 ? 0u : static_cast<std::size_t>(c.categories), reply.categories.size());
}

// The junk element between the scores is skipped and takes no index, so "me", marked by
// account="true", is row 1 of 2.
const std::string kScores =
    "<hiscore><scores><score name=\"a&amp;b\" data=\"d\" ver=\"1\" guid=\"g1\" anonymous=\"true\" score=\"90\" "
    "rank=\"1\"/><junk name=\"x\"/><score name=\"me\" guid=\"g2\" score=\"80\" rank=\"2\" account=\"true\"/>"
    "</scores></hiscore>";

// Closes each element it opens, as in "<a><a></a></a>" for 2, so that depth alone can be the
// reason for a refusal.
std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + close;
}

// A refused reply leaves nothing behind, not even hasRoot. TooDeep is well formed but goes past
// kMaxXmlDepth, and in Oversized the message alone has kMaxHiscoreReplyBytes characters, so its
// tags push the total over that size. UserMessage shows entities decoded to plain characters:
// "&lt;b&gt;" arrives as "<b>", not as an element.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, HiscoreReplies,
    ::testing::Values(
        ReplyCase{"ScoreList", kScores, true, nullptr, nullptr, 2, 1, -1},
        ReplyCase{"Categories",
                  "<?xml version=\"1.0\"?><hiscore><tables><table table=\"a\" name=\"All\"/><other/>"
                  "<table table=\"w\" name=\"Week\"/></tables></hiscore>",
                  true, nullptr, nullptr, -1, -1, 2},
        ReplyCase{"UserMessage", "<hiscore><message>Server &lt;b&gt;down&lt;/b&gt;</message></hiscore>", true,
                  "Server <b>down</b>", nullptr, -1, -1, -1},
        ReplyCase{"ProtocolError", "<hiscore><protocolError>Missing required parameter: type</protocolError></hiscore>",
                  true, nullptr, "Missing required parameter: type", -1, -1, -1},
        ReplyCase{"OtherRoot", "<scores><score name=\"a\"/></scores>", false, nullptr, nullptr, -1, -1, -1},
        ReplyCase{"NotXml", "<html><body>502 Bad Gateway", false, nullptr, nullptr, -1, -1, -1},
        ReplyCase{"Empty", "", false, nullptr, nullptr, -1, -1, -1},
        ReplyCase{"TooDeep", "<hiscore>" + Nested(TS50::kMaxXmlDepth + 10) + "</hiscore>", false, nullptr, nullptr, -1,
                  -1, -1},
        ReplyCase{"Oversized",
                  "<hiscore><message>" + std::string(TS50::kMaxHiscoreReplyBytes, 'x') + "</message></hiscore>", false,
                  nullptr, nullptr, -1, -1, -1}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.what); });

TEST(HiscoreReplyRows, TakeTheServersAttributes) {
    const TS50::THiscoreReply reply = TS50::ParseHiscoreReply(kScores.data(), kScores.size());
    // Stops the test here on a wrong count, as rows[0] and rows[1] are read below.
    ASSERT_EQ(2u, reply.rows.size());
    const TS50::HiscoreRow& a = reply.rows[0];
    EXPECT_EQ(TString("a&b"), a.name);
    EXPECT_EQ(TString("d"), a.gameData);
    EXPECT_EQ(TString("1"), a.version);
    EXPECT_EQ(TString("g1"), a.guid);
    EXPECT_TRUE(a.anonymous);
    EXPECT_EQ(90, a.score);
    EXPECT_EQ(1, a.rank);
    // The second score has no "anonymous" attribute, which reads as false.
    EXPECT_FALSE(reply.rows[1].anonymous);
}

}  // namespace
}  // namespace hiscore_test
