#include "core/online/hiscoretransport.h"

#include <memory>

#include "core/online/simplehttp.h"

namespace TS50 {

// Each request gets its own client; the poll function owns it, so an older poll stays valid (and its worker
// finishes on its own) after the next request starts.
THiscoreTransport MakeHiscoreHttpTransport() {
    return [](const THiscoreRequest& request) -> THiscorePoll {
        auto http = std::make_shared<TSimpleHttp>();
        http->Setup(request.url, true, TString());
        for (const auto& field : request.fields) http->AddField(field.first, field.second);
        http->Start(1);
        return [http]() -> THiscoreTransfer {
            switch (http->GetStatus()) {
                case kHttpRunning:
                    return THiscoreTransfer{THiscoreTransfer::kRunning, TString()};
                case kHttpDone: {
                    const char* result = http->GetResult();
                    return THiscoreTransfer{THiscoreTransfer::kDone, TString(result ? result : "")};
                }
                default:
                    return THiscoreTransfer{THiscoreTransfer::kFailed, TString()};
            }
        };
    };
}

}  // namespace TS50
