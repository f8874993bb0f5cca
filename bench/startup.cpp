// Start-up to the first presented frame, and the CPU cost of an idle frame (empty draw) in the frame loop.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>

#include "core/base/settings.h"
#include "core/system/platform.h"
#include "host/framework/framework.h"
#include "platform/shell/enginemain.h"

namespace {

using namespace TS50;

// State shared by the engine callbacks, since they are plain functions: Draw counts frames and
// starts the CPU clock, Update stops it and quits at the limit, and RunEngine resets the count so
// each run starts afresh.
int gFrames = 0;
int gFrameLimit = 1;
double gCpuStart = 0.0;
double gCpuSpent = 0.0;

// Processor time of the whole process, all threads together; time spent asleep between frames does
// not count.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

bool Init(const char*) {
    // The sample game's screen size; the picture itself is the game's, not the shell's.
    return GetPlatform()->SetDisplayMode(1024, 768, false, false, 0);
}
bool Event(TEngineEvent*) { return true; }
void Draw() {
    // Starting at the second draw keeps start-up and the first frame out of the idle figure.
    if (++gFrames == 2) gCpuStart = CpuSeconds();
}
void Update(float) {
    if (gFrames >= gFrameLimit) {
        gCpuSpent = CpuSeconds() - gCpuStart;
        GetPlatform()->Quit(0);
    }
}

void RunEngine(int frames) {
    gFrames = 0;
    gFrameLimit = frames;
    SetSetting("programdir", "");
    SetSetting("alwaysallowwindowed", "1");
    std::string line = "--multiple";
    EngineMain(nullptr, nullptr, line.data(), 1, Init, Event, Draw, Update, nullptr, true);
}

// The time covers the whole EngineMain call, until it returns after the quit; gCpuSpent is not
// read here.
void BM_StartToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (auto _ : state) RunEngine(1);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly();

void BM_IdleFrameCpu(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    constexpr int kFrames = 300;
    for (auto _ : state) {
        // The clock starts in draw 2 and the limit is 302, which leaves 302 - 2 = 300 frames to
        // divide by.
        RunEngine(kFrames + 2);
        state.SetIterationTime(gCpuSpent / kFrames);
    }
}
BENCHMARK(BM_IdleFrameCpu)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

}  // namespace
