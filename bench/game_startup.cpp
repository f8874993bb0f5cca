// The game's start through its real entry (settings, player manager, display mode, window types, the main loop
// script, the sound table) to its first presented frame, on the staged sample data, headless.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/system/platform.h"
#include "game/app/startgame.h"
#include "host/framework/framework.h"
#include "samples/samplewindows.h"

namespace {

int gClockCalls = 0;

// The frame clock is read once per frame, before the frame is drawn: the second read follows the first presented
// frame.
double QuitAfterTheFirstFrame() {
    if (++gClockCalls == 2) TS50::GetPlatform()->Quit(0);
    return gClockCalls / 60.0;
}

void BM_GameStartToFirstFrame(benchmark::State& state) {
    char folder[] = "/tmp/brassmoor-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string line = std::string("--multiple options=headlessuntilclosed=1&vsyncwinmode=0 -wd=") +
                             BRASSMOOR_STAGED_DIR;
    host::framework::SetFrameClock(QuitAfterTheFirstFrame);
    for (auto _ : state) {
        gClockCalls = 0;
        if (Brassmoor::BrassmoorMain(line.c_str(), Brassmoor::SampleWindowTypes()) != 0) {
            state.SkipWithError("the game did not start");
            break;
        }
    }
    host::framework::SetFrameClock(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GameStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
