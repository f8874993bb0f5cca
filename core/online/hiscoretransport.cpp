#include "core/online/hiscoretransport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/online/simplehttp.h"

namespace TS50 {

namespace {

// The requests started and not yet seen finished; a poll function dropped with its request drops out too.
std::vector<std::weak_ptr<TSimpleHttp>>& Started() {
    static std::vector<std::weak_ptr<TSimpleHttp>> started;
    return started;
}

}  // namespace

bool HiscoreHttpRequestsRunning() {
    auto& started = Started();
    started.erase(std::remove_if(started.begin(), started.end(),
                                 [](const std::weak_ptr<TSimpleHttp>& weak) {
                                     const auto http = weak.lock();
                                     return !http || http->GetStatus() != kHttpRunning;
                                 }),
                  started.end());
    return !started.empty();
}

// Each request gets its own client; the poll function owns it, so an older poll stays valid (and its worker
// finishes on its own) after the next request starts.
THiscoreTransport MakeHiscoreHttpTransport() {
    return [](const THiscoreRequest& request) -> THiscorePoll {
        auto http = std::make_shared<TSimpleHttp>();
        http->Setup(request.url, true, TString());
        for (const auto& field : request.fields) http->AddField(field.first, field.second);
        http->Start(1);
        Started().push_back(http);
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
