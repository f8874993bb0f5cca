#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/base/tstring.h"
#include "core/online/hiscoredata.h"

namespace TS50 {

// The high-score server protocol: form-encoded POST requests answered with an XML text whose root is "hiscore".
// Requests and submission texts are built here, replies parsed here; sending is the transport's business.

// One POST: the endpoint and the form fields in order (the transport escapes the values).
struct THiscoreRequest {
    TString url;
    std::vector<std::pair<TString, TString>> fields;

    // The value of the first field of that name; empty when there is none.
    TString Field(const char* name) const;
    bool HasField(const char* name) const;
};

// Where a started request stands, numbered as the HTTP client numbers it.
struct THiscoreTransfer {
    static constexpr int kRunning = 0;
    static constexpr int kDone = 1;
    static constexpr int kFailed = 2;
    int status = kFailed;
    TString body;  // the reply text once done
};

// The seam to the HTTP client: starting a request gives a poll function that the main thread calls until it
// answers something other than kRunning. A poll function stays valid after its transport's next request; only
// the newest one's answer is used.
using THiscorePoll = std::function<THiscoreTransfer()>;
using THiscoreTransport = std::function<THiscorePoll(const THiscoreRequest&)>;

// The reply size the parser accepts; a score list of 500 rows is far below it.
constexpr std::size_t kMaxHiscoreReplyBytes = 1u << 20;

THiscoreRequest BuildCategoriesRequest(const TString& url, const TString& language, const TString& game);
// categoryKey is sent as "table" only when given; accountName as "username" only when not empty.
THiscoreRequest BuildScoresRequest(const TString& url, const TString& language, const TString& game,
                                   const TString& gameMode, const TString* categoryKey, const TString& accountName);
// action "submit" with the field "score", or "medals" with the field "medals"; the value is the enciphered text.
THiscoreRequest BuildSubmissionRequest(const TString& url, const TString& language, const TString& game,
                                       const char* action, const char* field, const TString& cipherText);

// What a score submission sends. An empty password sends no password attribute and no medals.
struct THiscoreScoreSubmission {
    TString guid;
    TString userName;
    TString password;
    TString gameMode;
    TString game;
    std::int32_t score = 0;
    TString gameData;
    TString version;
    std::vector<HiscoreMedal> medals;  // sent as "medal" children without types
};
// The declaration line and one "score" element; every value is escaped by the XML writer.
TString BuildScoreText(const THiscoreScoreSubmission& submission);
// The declaration line and one "medals" element with the medals as children, with their types.
TString BuildMedalsText(const TString& userName, const TString& password, const TString& game,
                        const std::vector<HiscoreMedal>& medals);
// The "medal" elements alone, printed one after another, as the server module takes them.
TString BuildMedalListText(const std::vector<HiscoreMedal>& medals, bool withTypes);

// A reply taken apart. Only the children of "hiscore" are looked at, and of those only the elements of the kinds
// listed: "score" rows of "scores" and "table" rows of "tables", as many as there are.
struct THiscoreReply {
    bool hasRoot = false;  // the text parsed and its root is "hiscore"
    bool hasMessage = false;
    TString message;
    bool hasProtocolError = false;
    TString protocolError;
    bool hasScores = false;
    std::vector<HiscoreRow> rows;
    std::int32_t ownRow = -1;  // index of the first row whose "account" is "true"
    bool hasTables = false;
    std::vector<HiscoreCategory> categories;
    bool hasScore = false;   // a submission reply: the score was accepted
    bool hasMedals = false;  // a submission reply to medals
};
// Parses a reply of size bytes (a NUL ends it early). A text over kMaxHiscoreReplyBytes, too deep or not
// well-formed gives a reply without root, with a log line.
THiscoreReply ParseHiscoreReply(const char* text, std::size_t size);

}  // namespace TS50
