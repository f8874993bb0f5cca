/*
 * Runs an in-process HTTP endpoint that plays the high-score service, together with a client
 * transport that steers the engine's requests to it. A request goes from the HTTP handler into
 * Answer, which records it, picks a branch by its "action" field and builds an XML reply.
 * Submissions are deciphered, parsed and login-checked before their scores and medals are stored,
 * so a later "get" lists what an earlier "submit" left. Tests seed and inspect the same state
 * through the public methods, and one mutex guards it against the handler. A client reaches the
 * server by giving Port() to LoopbackTransport.
 */
#pragma once

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/file/cipher.h"
#include "core/online/hiscoreprotocol.h"
#include "tests/support/loopbackhttp.h"
#include "tests/support/loopbackhttpserver.h"

// A high-score server for tests on 127.0.0.1: it answers the protocol's requests as a real one does (categories,
// score lists, score and medal submissions, invalid logins, protocol errors), keeps what it is sent, and can be
// told to answer the next request with any text.
namespace hiscore_test {

class HiscoreServer {
    // Runs f with mutex_ held. The getters' lambdas return by value, so their copies are complete
    // before the lock is released. The mutex is not recursive: f must not call another method that
    // locks.
    template <class F>
    auto Locked(F f) const -> decltype(f()) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f();
    }

public:
    // Submit fills this by position, so the order of the fields matters. A submitted row counts as
    // anonymous when its XML carried no password attribute.
    struct Row {
        std::string name, guid, data, ver;
        int score = 0;
        bool anonymous = true;
    };
    // Also filled by position, in KeepMedals; user comes from the submission's root element, the
    // other three from the medal element.
    struct Medal {
        std::string user, name, per, type;
    };

    explicit HiscoreServer(const char* cipherKey) : cipher_(cipherKey) {
        http_.SetHandler([this](const testing_support::SeenRequest& request) {
            testing_support::PlannedReply reply;
            reply.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
            // The request line is rebuilt from method and target with a fixed version suffix, so
            // Paths() holds entries such as "POST /x HTTP/1.1".
            reply.body =
                Answer(request.method + " " + request.target + " HTTP/1.1", loopback_http::DecodeForm(request.body));
            return reply;
        });
    }
    // The handler captures this, so the object must stay where it was built.
    HiscoreServer(const HiscoreServer&) = delete;
    HiscoreServer& operator=(const HiscoreServer&) = delete;

    int Port() const { return http_.Port(); }
    // Stops listening: later requests fail to connect.
    void Stop() { http_.Stop(); }

    void AddUser(const std::string& name, const std::string& password) {
        Locked([&] { users_[name] = password; });
    }
    void AddRow(const std::string& mode, const Row& row) {
        Locked([&] { rows_[mode].push_back(row); });
    }
    void AddCategory(const std::string& key, const std::string& name) {
        Locked([&] { categories_.emplace_back(key, name); });
    }
    // The body of the next reply, whatever is asked.
    void SetNextReply(const std::string& body) {
        // Text and flag change under one lock, so a request sees both or neither. The separate
        // flag lets an empty body be planned too; a second call before the next request replaces
        // the first.
        Locked([&] {
            nextReply_ = body;
            hasNextReply_ = true;
        });
    }

    std::vector<loopback_http::Fields> Requests() const {
        return Locked([&] { return requests_; });
    }
    std::vector<std::string> Paths() const {
        return Locked([&] { return paths_; });
    }
    std::vector<Row> Rows(const std::string& mode) const {
        // Looks the mode up without creating it: an unknown mode gives an empty list. Rows come in
        // the order they were added, not by score.
        return Locked([&] { return rows_.count(mode) ? rows_.at(mode) : std::vector<Row>(); });
    }
    std::vector<Medal> Medals() const {
        return Locked([&] { return medals_; });
    }
    // The deciphered texts of the submissions, in order.
    std::vector<std::string> Submissions() const {
        return Locked([&] { return submissions_; });
    }

private:
    static std::string Field(const loopback_http::Fields& fields, const char* name) {
        // The first field of that name wins, and an absent field reads the same as an empty one.
        for (const auto& f : fields) {
            if (f.first == name) return f.second;
        }
        return std::string();
    }
    static std::string Attribute(const TiXmlElement& e, const char* name) {
        // TinyXML gives null for an absent attribute, which must not reach the std::string
        // constructor.
        const char* value = e.Attribute(name);
        return value ? value : "";
    }
    static std::string Reply(const std::string& inner) {
        return "<?xml version=\"1.0\"?><hiscore>" + inner + "</hiscore>";
    }
    static std::string Element(const char* name, const std::string& text) {
        // Building the element through TinyXML escapes the text: "a&b" is sent as "a&amp;b".
        TiXmlElement e(name);
        e.InsertEndChild(TiXmlText(text.c_str()));
        TiXmlPrinter printer;
        e.Accept(&printer);
        return printer.CStr();
    }
    static std::string ProtocolError(const std::string& text) { return Reply(Element("protocolError", text)); }

    std::string Answer(const std::string& requestLine, const loopback_http::Fields& fields) {
        // Held for the whole request, so the helpers called below use the members directly; going
        // through Locked here would lock the mutex twice.
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before any check, so refused requests are kept as well and Requests() and
        // Paths() match index by index.
        requests_.push_back(fields);
        paths_.push_back(requestLine);
        // A planned reply serves one request and comes before the version check and the action, so
        // a submission answered this way is neither deciphered nor stored.
        if (hasNextReply_) {
            hasNextReply_ = false;
            return nextReply_;
        }
        if (Field(fields, "ver") != "1.0") return ProtocolError("Unsupported protocol version");
        const std::string action = Field(fields, "action");
        if (action == "tables") return Tables();
        if (action == "get") return Scores(fields);
        if (action == "submit") return Submit(Field(fields, "score"));
        if (action == "medals") return SubmitMedals(Field(fields, "medals"));
        return ProtocolError("Unknown action: " + action);
    }

    std::string Tables() const {
        std::string inner;
        for (const auto& c : categories_) {
            TiXmlElement e("table");
            e.SetAttribute("table", c.first.c_str());
            e.SetAttribute("name", c.second.c_str());
            TiXmlPrinter printer;
            e.Accept(&printer);
            inner += printer.CStr();
        }
        return Reply("<tables>" + inner + "</tables>");
    }

    std::string Scores(const loopback_http::Fields& fields) {
        const std::string mode = Field(fields, "type");
        if (mode.empty()) return ProtocolError("Missing required parameter: type");
        // Sorts a copy, leaving the stored rows in arrival order. An unknown mode gets an empty
        // entry here and is answered with an empty list.
        std::vector<Row> rows = rows_[mode];
        // Stable, so equal scores keep their arrival order but still get different ranks: A 50, B
        // 80, C 80 come out as B 1, C 2, A 3.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
        const std::string account = Field(fields, "username");
        std::string inner;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            TiXmlElement e("score");
            e.SetAttribute("name", rows[i].name.c_str());
            e.SetAttribute("data", rows[i].data.c_str());
            e.SetAttribute("ver", rows[i].ver.c_str());
            e.SetAttribute("guid", rows[i].guid.c_str());
            e.SetAttribute("anonymous", rows[i].anonymous ? "true" : "false");
            e.SetAttribute("score", rows[i].score);
            e.SetAttribute("rank", static_cast<int>(i) + 1);
            if (!account.empty() && rows[i].name == account) e.SetAttribute("account", "true");
            TiXmlPrinter printer;
            e.Accept(&printer);
            inner += printer.CStr();
        }
        return Reply("<scores>" + inner + "</scores>");
    }

    // The deciphered submission's root element; null (reply set) when it is not one.
    const TiXmlElement* OpenSubmission(const std::string& field, TiXmlDocument& document, std::string& reply) {
        TS50::TString plain;
        if (!cipher_.TryDecryptString(TS50::TString(field.c_str()), plain)) {
            reply = ProtocolError("Submission does not decipher");
            return nullptr;
        }
        // Kept before parsing and the login check, so Submissions() also holds texts that are then
        // refused.
        submissions_.push_back(plain.CStr());
        document.Parse(plain.CStr(), nullptr, TIXML_ENCODING_UTF8);
        const TiXmlElement* root = document.RootElement();
        if (document.Error() || !root) {
            reply = ProtocolError("Submission is not XML");
            return nullptr;
        }
        // Points into the caller's document, which must outlive its use.
        return root;
    }

    bool LoginFails(const TiXmlElement& root) const {
        const char* password = root.Attribute("password");
        // Without a password the submission is anonymous and passes; with one, the name must be
        // registered with exactly that password.
        if (!password) return false;
        const auto user = users_.find(Attribute(root, "name"));
        return user == users_.end() || user->second != password;
    }

    void KeepMedals(const TiXmlElement& root) {
        for (const TiXmlElement* m = root.FirstChildElement("medal"); m; m = m->NextSiblingElement("medal")) {
            medals_.push_back(
                {Attribute(root, "name"), Attribute(*m, "name"), Attribute(*m, "per"), Attribute(*m, "type")});
        }
    }

    std::string Submit(const std::string& field) {
        TiXmlDocument document;
        std::string reply;
        const TiXmlElement* score = OpenSubmission(field, document, reply);
        if (!score) return reply;
        // Returns before anything is stored, so a failed login leaves neither a row nor medals.
        if (LoginFails(*score)) return Reply(Element("message", "hiscore.error.invalidUsernameOrPassword"));
        Row row{Attribute(*score, "name"),
                Attribute(*score, "guid"),
                Attribute(*score, "data"),
                Attribute(*score, "ver"),
                std::atoi(Attribute(*score, "score").c_str()),
                score->Attribute("password") == nullptr};
        // The "type" attribute is the mode that "get" later asks for in its "type" field.
        rows_[Attribute(*score, "type")].push_back(row);
        KeepMedals(*score);
        return Reply("<score/>");
    }

    std::string SubmitMedals(const std::string& field) {
        TiXmlDocument document;
        std::string reply;
        const TiXmlElement* medals = OpenSubmission(field, document, reply);
        if (!medals) return reply;
        if (LoginFails(*medals)) return Reply(Element("message", "hiscore.error.invalidUsernameOrPassword"));
        KeepMedals(*medals);
        return Reply("<medals/>");
    }

    TS50::TCipher cipher_;
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, std::string> users_;
    std::map<std::string, std::vector<Row>> rows_;
    std::vector<std::pair<std::string, std::string>> categories_;
    std::vector<Medal> medals_;
    std::vector<loopback_http::Fields> requests_;
    std::vector<std::string> paths_;
    std::vector<std::string> submissions_;
    std::string nextReply_;
    bool hasNextReply_ = false;
    // Last, so that it stops serving before anything the handler uses is gone.
    testing_support::LoopbackHttpServer http_;
};

// Sends the engine's high-score requests to the server on 127.0.0.1:port (whatever host the address names), at the
// address's path; the exchange finishes before the poll function is returned.
inline TS50::THiscoreTransport LoopbackTransport(int port) {
    return [port](const TS50::THiscoreRequest& request) -> TS50::THiscorePoll {
        std::string url = request.url.CStr();
        const std::size_t hostStart = url.find("://");
        const std::size_t pathStart = url.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
        loopback_http::Fields fields;
        for (const auto& f : request.fields) fields.emplace_back(f.first.CStr(), f.second.CStr());
        const loopback_http::Reply reply =
            loopback_http::Post(port, pathStart == std::string::npos ? "/" : url.substr(pathStart), fields);
        TS50::THiscoreTransfer transfer;
        transfer.status = reply.ok ? TS50::THiscoreTransfer::kDone : TS50::THiscoreTransfer::kFailed;
        transfer.body = TS50::TString(reply.body.data(), static_cast<std::int32_t>(reply.body.size()));
        // Holds its own copy of the finished transfer, so each poll gives the same result.
        return [transfer] { return transfer; };
    };
}

}  // namespace hiscore_test
