/*
 * Answers high-score requests through a loaded shared object instead of the network. Load checks
 * the module's function table, creates a local server in it and passes on the game's settings. The
 * request and submit methods then only start work on that server, and Poll is asked for the
 * outcome. The same server handle goes into each of these calls, and the destructor gives it back.
 */
#include "core/online/hiscoremodule.h"

#include <cstring>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "host/os/module.h"

namespace TS50 {

namespace {

// The settings prefix followed by 1, 2, ... up to the first empty one.
std::vector<TString> NumberedSettings(const char* prefix) {
    // The first gap ends the list: with 1 and 3 set but 2 empty, only the value of 1 is returned.
    std::vector<TString> values;
    for (int i = 1;; ++i) {
        TString value = GetSetting(TString::Format("%s%d", prefix, i));
        if (value.IsEmpty()) break;
        values.push_back(value);
    }
    return values;
}

// The pointers are borrowed from the strings, so the vector given must outlive the result and stay
// unchanged meanwhile.
std::vector<const char*> Pointers(const std::vector<TString>& texts) {
    std::vector<const char*> pointers;
    for (const TString& t : texts) pointers.push_back(t.CStr());
    return pointers;
}

const char* OrNull(const TString* text) { return text ? text->CStr() : nullptr; }

// SetServerInfo and LoadServerDefFile are not required; Load tests each of them before calling it.
bool HasRequiredFunctions(const HiscoreServerApi& api) {
    return api.CreateLocalServer && api.RequestCategoryInformation && api.RequestScores && api.SubmitScore &&
           api.SubmitMedals && api.GetStatus && api.GetContents && api.FreeLocalServer;
}

}  // namespace

std::unique_ptr<THiscoreServerModule> THiscoreServerModule::Load(const TString& game, const TString& cipherKey) {
    if (GetSetting("hiscoreservermodule") != "1") return nullptr;
    host::ModuleHandle module = host::LoadModule(kFileName);
    if (!module) {
        DebugOut(TString::Format("HiScores: server module %s not loaded; requests go to the server", kFileName));
        return nullptr;
    }
    auto getInterface =
        reinterpret_cast<HiscoreServerGetInterfaceFn>(host::GetModuleExport(module, "HiscoreServer_GetInterface"));
    const HiscoreServerApi* api = getInterface ? getInterface() : nullptr;
    const char* refusal = nullptr;
    if (!api) {
        refusal = "it has no interface table";
    } else if (api->version != HISCORE_SERVER_API_VERSION) {
        // Tested before the function pointers are looked at, since a table of another version may
        // be laid out differently.
        refusal = "its interface is of another version";
    } else if (!HasRequiredFunctions(*api)) {
        refusal = "its interface lacks a required function";
    }
    if (refusal) {
        DebugOut(TString::Format("HiScores: server module %s refused: %s", kFileName, refusal));
        host::FreeModule(module);
        return nullptr;
    }
    // From here on the result owns the module, and its destructor does the freeing.
    std::unique_ptr<THiscoreServerModule> result(new THiscoreServerModule(module, api));
    result->mServer = api->CreateLocalServer();
    if (GetSetting("vtgamehandle").IsNotEmpty()) {
        const std::vector<TString> modes = NumberedSettings("vtgamemodename");
        const std::vector<TString> medals = NumberedSettings("vtgamemedalname");
        // Without a single mode name the server is told nothing, while an empty medal list is
        // passed as null with a count of 0.
        if (!modes.empty() && api->SetServerInfo) {
            const std::vector<const char*> modeNames = Pointers(modes);
            const std::vector<const char*> medalNames = Pointers(medals);
            api->SetServerInfo(result->mServer, game.CStr(), cipherKey.CStr(), modeNames.data(),
                               static_cast<int>(modeNames.size()), medalNames.empty() ? nullptr : medalNames.data(),
                               static_cast<int>(medalNames.size()));
        }
    } else if (api->LoadServerDefFile) {
        api->LoadServerDefFile(result->mServer);
    }
    DebugOut(TString::Format("HiScores: server module %s answers the server requests", kFileName));
    return result;
}

THiscoreServerModule::THiscoreServerModule(host::ModuleTag* module, const HiscoreServerApi* api)
    : mModule(module), mApi(api) {}

THiscoreServerModule::~THiscoreServerModule() {
    // The table's functions lie in the module, so it must still be loaded for this call.
    mApi->FreeLocalServer(mServer);
    host::FreeModule(mModule);
}

void THiscoreServerModule::RequestCategories(const TString& game) {
    mApi->RequestCategoryInformation(mServer, game.CStr());
}

void THiscoreServerModule::RequestScores(const TString& game, const TString& gameMode, const TString* categoryKey,
                                         const TString& accountName) {
    // A null category stays null and an empty one stays an empty string, but an empty account name
    // is passed as null.
    mApi->RequestScores(mServer, game.CStr(), gameMode.CStr(), OrNull(categoryKey),
                        accountName.IsEmpty() ? nullptr : accountName.CStr());
}

void THiscoreServerModule::SubmitScore(const THiscoreScoreSubmission& s, const TString& cipherKey) {
    // Medals go along only with a password, the same rule BuildScoreText follows.
    const TString medals = s.password.IsEmpty() ? TString() : BuildMedalListText(s.medals, false);
    mApi->SubmitScore(mServer, s.game.CStr(), s.gameMode.CStr(), s.userName.CStr(), s.password.CStr(), s.guid.CStr(),
                      s.version.CStr(), s.gameData.CStr(), s.score, cipherKey.CStr(), medals.CStr());
}

void THiscoreServerModule::SubmitMedals(const TString& game, const TString& gameMode, const TString& userName,
                                        const TString& password, const std::vector<HiscoreMedal>& medals,
                                        const TString& cipherKey) {
    mApi->SubmitMedals(mServer, game.CStr(), gameMode.CStr(), userName.CStr(), password.CStr(),
                       BuildMedalListText(medals, true).CStr(), cipherKey.CStr());
}

THiscoreTransfer THiscoreServerModule::Poll() {
    THiscoreTransfer transfer;
    const int status = mApi->GetStatus(mServer);
    // 0 is running and 1 is done; any other number, negative ones included, counts as failed.
    transfer.status = status == 0   ? THiscoreTransfer::kRunning
                      : status == 1 ? THiscoreTransfer::kDone
                                    : THiscoreTransfer::kFailed;
    if (transfer.status == THiscoreTransfer::kDone) {
        // The bound is one byte above the limit on purpose: a text that is too long arrives with
        // limit + 1 bytes, so ParseHiscoreReply refuses it. Cut to the limit exactly, it would
        // pass for a complete reply.
        const char* text = mApi->GetContents(mServer);
        // The module is outside this program: its text is measured with a bound, like a server's.
        if (text) transfer.body = TString(text, static_cast<std::int32_t>(::strnlen(text, kMaxHiscoreReplyBytes + 1)));
    }
    return transfer;
}

}  // namespace TS50
