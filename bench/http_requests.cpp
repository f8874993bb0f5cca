// 200 small GET requests to the loopback server with 8 in flight, polled as the game polls: requests per second
// and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include "core/online/simplehttp.h"
#include "host/os/clock.h"
#include "platform/online/wininettransport.h"
#include "tests/support/loopbackhttpserver.h"

namespace {

constexpr int kRequests = 200;
constexpr int kInFlight = 8;

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line such as "VmHWM:  5124 kB" gives 5124, as stol skips the leading blanks and stops
        // at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void BM_SmallRequestsEightInFlight(benchmark::State& state) {
    TS50::InstallWinInetHttpTransport();
    testing_support::LoopbackHttpServer server;
    const TS50::TString url((server.BaseUrl() + "/ping").c_str());
    int failures = 0;
    for (auto _ : state) {
        std::array<std::unique_ptr<TS50::TSimpleHttp>, kInFlight> slots;
        int started = 0;
        int finished = 0;
        while (finished < kRequests) {
            for (auto& slot : slots) {
                // Any status but running frees the slot, so a failed request also counts towards
                // the 200 that end the loop.
                if (slot && slot->GetStatus() != TS50::kHttpRunning) {
                    failures += slot->GetStatus() != TS50::kHttpDone;
                    slot.reset();
                    ++finished;
                }
                // Coming after the check above, this refills a slot freed in the same pass, which
                // keeps eight requests in flight until the 200th has started; from then on freed
                // slots stay empty. The field n runs from 0 to 199 in each iteration.
                if (!slot && started < kRequests) {
                    slot = std::make_unique<TS50::TSimpleHttp>();
                    slot->Setup(url, false, "");
                    slot->AddIntField("n", started++);
                    slot->Start(1);
                }
            }
            host::SleepMs(0);
        }
    }
    TS50::ShutdownSimpleHttp(5000);
    // Three iterations would make 600 requests, divided by wall time rather than this thread's CPU
    // time because of UseRealTime below.
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
    state.counters["peak_rss_KiB"] = static_cast<double>(PeakResidentKiB());
    // A plain total over all iterations, not an average.
    state.counters["failures"] = failures;
}
BENCHMARK(BM_SmallRequestsEightInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
