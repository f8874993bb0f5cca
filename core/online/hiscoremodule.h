#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/online/hiscoredata.h"
#include "core/online/hiscoreprotocol.h"
#include "core/online/hiscoreserverapi.h"

namespace host {
struct ModuleTag;
}

namespace TS50 {

// The optional high-score server module: a shared object in the program's own folder that answers the server
// requests in place of HTTP. It is loaded only when the setting "hiscoreservermodule" is "1", by its absolute
// path, and reached only through its versioned C table (hiscoreserverapi.h).
class THiscoreServerModule {
public:
    static constexpr const char* kFileName = "vtservlet_stub.so";

    // The loaded module with its local server made and told the game's settings; null when the setting is off,
    // the module is absent, or its table is missing, of another version or lacks a required function (logged).
    static std::unique_ptr<THiscoreServerModule> Load(const TString& game, const TString& cipherKey);
    // Frees the local server, then unloads the module.
    ~THiscoreServerModule();
    THiscoreServerModule(const THiscoreServerModule&) = delete;
    THiscoreServerModule& operator=(const THiscoreServerModule&) = delete;

    void RequestCategories(const TString& game);
    void RequestScores(const TString& game, const TString& gameMode, const TString* categoryKey,
                       const TString& accountName);
    void SubmitScore(const THiscoreScoreSubmission& submission, const TString& cipherKey);
    void SubmitMedals(const TString& game, const TString& gameMode, const TString& userName, const TString& password,
                      const std::vector<HiscoreMedal>& medals, const TString& cipherKey);
    // Status and, once finished, the reply text, as the HTTP transport gives them.
    THiscoreTransfer Poll();

private:
    THiscoreServerModule(host::ModuleTag* module, const HiscoreServerApi* api);

    host::ModuleTag* mModule;
    const HiscoreServerApi* mApi;
    int mServer = 0;
};

}  // namespace TS50
