#include <cstdint>
#include <memory>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/online/hiscoreprotocol.h"
#include "core/online/hiscores.h"

namespace {

TS50::TString gReply;

}  // namespace

// A server reply on the fuzzer's bytes, taken by the parser alone and as the answer to each kind of request of a
// high-score object (categories, a score list, a submission), whose queries then read what it kept.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    static std::unique_ptr<TVtHiscores> hiscores = [] {
        SetSetting("encryptionkey", "brassmoorKEY");
        auto h = std::make_unique<TVtHiscores>(false, [](const THiscoreRequest&) -> THiscorePoll {
            return [] { return THiscoreTransfer{THiscoreTransfer::kDone, gReply}; };
        });
        h->SetParameter(1, "player");
        h->SetParameter(2, "mode");
        h->AddScore(100, true, "");
        return h;
    }();
    gReply = TString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
    ParseHiscoreReply(reinterpret_cast<const char*>(data), size);

    TString message;
    bool accepted = false;
    hiscores->RequestCategories();
    hiscores->PollRequest(&message, &accepted);
    for (std::int32_t i = 0; i < hiscores->GetCategoryCount(); ++i) hiscores->GetCategoryName(i, &message);
    hiscores->RequestScores(0);
    hiscores->PollRequest(&message, &accepted);
    std::int32_t score = 0, rank = 0;
    for (std::int32_t i = 0; i < hiscores->GetScoreCount(false); ++i) {
        hiscores->GetScore(false, i, &rank, &message, &accepted, &score, &message);
    }
    hiscores->GetPlayerScore(1, &score, &rank, &message);
    hiscores->SubmitToServer("user", "pw", false, 3);
    hiscores->PollRequest(&message, &accepted);
    return 0;
}
