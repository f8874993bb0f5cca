/*
 * Builds the form fields and XML texts of high-score requests and reads the server's XML replies.
 * The request builders start from the same base fields and add their own in a fixed order. Score
 * and medal texts are made separately as plain XML; the submission builder takes text its caller
 * has already enciphered. Replies are parsed into a plain structure whose flags tell an absent
 * element from an empty one.
 */
#include "core/online/hiscoreprotocol.h"

#include <tinyxml.h>

#include <cstring>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"

namespace TS50 {

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";
constexpr char kProtocolVersion[] = "1.0";

TString ElementText(const TiXmlElement& e) {
    const char* text = e.GetText();
    return TString(text ? text : "");
}

// The mode goes out only for medals held once per mode, and only when asked for: a medal of type
// "type" won in mode "Zen" gets type="Zen", one of type "game" gets no such attribute.
// InsertEndChild stores a copy, so the local element may go.
void AddMedalChildren(TiXmlElement& parent, const std::vector<HiscoreMedal>& medals, bool withTypes) {
    for (const HiscoreMedal& medal : medals) {
        TiXmlElement e("medal");
        e.SetAttribute("name", medal.medalName.CStr());
        e.SetAttribute("per", medal.type.CStr());
        if (withTypes && medal.type == "type") e.SetAttribute("type", medal.mode.CStr());
        parent.InsertEndChild(e);
    }
}

// Compact printing leaves out the indentation and line breaks.
TString Printed(const TiXmlElement& element, bool compact) {
    TiXmlPrinter printer;
    if (compact) printer.SetStreamPrinting();
    element.Accept(&printer);
    return TString(printer.CStr(), static_cast<std::int32_t>(printer.Size()));
}

THiscoreRequest BaseRequest(const TString& url, const TString& language) {
    THiscoreRequest request;
    request.url = url;
    request.fields.emplace_back("lang", language);
    request.fields.emplace_back("ver", kProtocolVersion);
    return request;
}

HiscoreRow ReadServerRow(const TiXmlElement& e) {
    HiscoreRow row;
    row.name = XmlAttribute(e, "name");
    row.gameData = XmlAttribute(e, "data");
    row.version = XmlAttribute(e, "ver");
    row.guid = XmlAttribute(e, "guid");
    row.anonymous = XmlAttribute(e, "anonymous") == "true";
    row.score = XmlAttribute(e, "score").ToInt();
    row.rank = XmlAttribute(e, "rank").ToInt();
    return row;
}

}  // namespace

// The first field of that name wins. An absent field and an empty one both give an empty string;
// HasField tells them apart.
TString THiscoreRequest::Field(const char* name) const {
    for (const auto& field : fields) {
        if (field.first == name) return field.second;
    }
    return TString();
}

bool THiscoreRequest::HasField(const char* name) const {
    for (const auto& field : fields) {
        if (field.first == name) return true;
    }
    return false;
}

THiscoreRequest BuildCategoriesRequest(const TString& url, const TString& language, const TString& game) {
    THiscoreRequest request = BaseRequest(url, language);
    request.fields.emplace_back("action", "tables");
    request.fields.emplace_back("game", game);
    return request;
}

THiscoreRequest BuildScoresRequest(const TString& url, const TString& language, const TString& game,
                                   const TString& gameMode, const TString* categoryKey, const TString& accountName) {
    THiscoreRequest request = BaseRequest(url, language);
    request.fields.emplace_back("action", "get");
    request.fields.emplace_back("game", game);
    request.fields.emplace_back("type", gameMode);
    // A null key leaves the field out, while an empty key is still sent as an empty field.
    if (categoryKey) request.fields.emplace_back("table", *categoryKey);
    request.fields.emplace_back("numScores", "500");
    if (accountName.IsNotEmpty()) request.fields.emplace_back("username", accountName);
    return request;
}

THiscoreRequest BuildSubmissionRequest(const TString& url, const TString& language, const TString& game,
                                       const char* action, const char* field, const TString& cipherText) {
    THiscoreRequest request = BaseRequest(url, language);
    request.fields.emplace_back("game", game);
    request.fields.emplace_back("action", action);
    request.fields.emplace_back(field, cipherText);
    return request;
}

// Without a password the text carries neither the password attribute nor the medals. Medals are
// written without their mode here, since the score element already names the current one.
TString BuildScoreText(const THiscoreScoreSubmission& s) {
    TiXmlElement score("score");
    score.SetAttribute("guid", s.guid.CStr());
    score.SetAttribute("name", s.userName.CStr());
    if (s.password.IsNotEmpty()) score.SetAttribute("password", s.password.CStr());
    score.SetAttribute("type", s.gameMode.CStr());
    if (s.game.IsNotEmpty()) score.SetAttribute("game", s.game.CStr());
    score.SetAttribute("score", s.score);
    if (s.gameData.IsNotEmpty()) score.SetAttribute("data", s.gameData.CStr());
    if (s.version.IsNotEmpty()) score.SetAttribute("ver", s.version.CStr());
    if (s.password.IsNotEmpty()) AddMedalChildren(score, s.medals, false);
    return TString(kDeclaration) + Printed(score, false);
}

// Unlike in a score text, the password attribute is written even when empty, and medals held per
// mode carry their mode, as the list itself names none.
TString BuildMedalsText(const TString& userName, const TString& password, const TString& game,
                        const std::vector<HiscoreMedal>& medals) {
    TiXmlElement list("medals");
    list.SetAttribute("name", userName.CStr());
    list.SetAttribute("password", password.CStr());
    if (game.IsNotEmpty()) list.SetAttribute("game", game.CStr());
    AddMedalChildren(list, medals, true);
    return TString(kDeclaration) + Printed(list, false);
}

// The holder element only gathers the medals and is not printed, so the result is a run of
// elements without a root or a declaration. No medals give an empty text.
TString BuildMedalListText(const std::vector<HiscoreMedal>& medals, bool withTypes) {
    TiXmlElement holder("medals");
    AddMedalChildren(holder, medals, withTypes);
    TString text;
    for (const TiXmlElement* e = holder.FirstChildElement(); e; e = e->NextSiblingElement()) {
        text += Printed(*e, true);
    }
    return text;
}

// Each refusal returns the reply as filled so far, with hasRoot still unset, so callers can test
// that flag first.
THiscoreReply ParseHiscoreReply(const char* text, std::size_t size) {
    THiscoreReply reply;
    if (text == nullptr) return reply;
    // Cuts the size at the first NUL. The limit below therefore applies to the text before it, and
    // a text of exactly the limit is still accepted.
    size = ::strnlen(text, size);
    if (size > kMaxHiscoreReplyBytes) {
        DebugOut(TString::Format("HiScore reply of %lu bytes refused", static_cast<unsigned long>(size)));
        return reply;
    }
    TiXmlDocument document;
    // A reply that parses only in part is dropped whole, whereas ReadHiscoreXml keeps the elements
    // before the error.
    if (!ParseXml(document, text, size, "high-score reply")) return reply;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "hiscore") != 0) return reply;
    reply.hasRoot = true;
    if (const TiXmlElement* e = root->FirstChildElement("message")) {
        reply.hasMessage = true;
        reply.message = ElementText(*e);
    }
    if (const TiXmlElement* e = root->FirstChildElement("protocolError")) {
        reply.hasProtocolError = true;
        reply.protocolError = ElementText(*e);
    }
    if (const TiXmlElement* scores = root->FirstChildElement("scores")) {
        reply.hasScores = true;
        for (const TiXmlElement* e = scores->FirstChildElement("score"); e; e = e->NextSiblingElement("score")) {
            // The index is taken before the row is added: when the third score is the account's
            // own, two rows are stored and ownRow becomes 2. Later rows marked the same way do not
            // change it.
            if (reply.ownRow < 0 && XmlAttribute(*e, "account") == "true") {
                reply.ownRow = static_cast<std::int32_t>(reply.rows.size());
            }
            reply.rows.push_back(ReadServerRow(*e));
        }
    }
    if (const TiXmlElement* tables = root->FirstChildElement("tables")) {
        reply.hasTables = true;
        for (const TiXmlElement* e = tables->FirstChildElement("table"); e; e = e->NextSiblingElement("table")) {
            reply.categories.push_back({XmlAttribute(*e, "table"), XmlAttribute(*e, "name")});
        }
    }
    // Only the presence of these two is noted; their content is not read.
    reply.hasScore = root->FirstChildElement("score") != nullptr;
    reply.hasMedals = root->FirstChildElement("medals") != nullptr;
    return reply;
}

}  // namespace TS50
