#include "core/online/hiscoretransport.h"

#include "core/base/debuglog.h"

namespace TS50 {

// Stand-in until the engine's HTTP client lands: every request fails at once, as an unreachable server would.
THiscoreTransport MakeHiscoreHttpTransport() {
    return [](const THiscoreRequest& request) -> THiscorePoll {
        DebugOut("HiScores: this build has no HTTP client; the request is not sent");
        return [] { return THiscoreTransfer{THiscoreTransfer::kFailed, TString()}; };
    };
}

}  // namespace TS50
