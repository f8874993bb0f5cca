// Frames per second of the idle sample game under a walk: on the fixed step with dry frames (pixels only for the
// frames a walk keeps) against every frame drawn. The ratio decides what a whole playthrough costs in CI. Each run
// is the shipped program; the frame rate comes from the difference of a short and a long walk, so start-up and
// shutdown cancel out.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/programrun.h"
#include "tests/host/os/tempfolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShortTicks = 50;
// Dry frames cost so little that far more of them are needed to stand out from the start-up's variance.
constexpr int kLongDryTicks = 10050;
constexpr int kLongDrawnTicks = 650;

// Wall seconds of one headless run of the program on a walk of that many frames.
double RunWalk(const fs::path& folder, int ticks, bool dry) {
    const fs::path walk = folder / ("ticks" + std::to_string(ticks) + ".lua");
    std::ofstream(walk) << "Ticks(" << ticks << ")\nQuit()\n";
    const std::string options = "options=play=1&playthrough=" + walk.string() +
                                "&playthroughdir=" + (folder / "out").string() + "&dryframes=" + (dry ? "1" : "0");
    const auto start = std::chrono::steady_clock::now();
    bench_support::RunProgram(folder, options);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double FramesPerSecond(const fs::path& folder, bool dry) {
    const int longTicks = dry ? kLongDryTicks : kLongDrawnTicks;
    const double shortRun = RunWalk(folder, kShortTicks, dry);
    const double longRun = RunWalk(folder, longTicks, dry);
    return (longTicks - kShortTicks) / std::max(longRun - shortRun, 1e-6);
}

void BM_IdleSampleDryAgainstDrawn(benchmark::State& state) {
    const host_test::TempFolder temp;
    if (temp.path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = temp.path();
    double dry = 0.0, drawn = 0.0;
    for (auto _ : state) {
        dry = FramesPerSecond(folder, true);
        drawn = FramesPerSecond(folder, false);
        state.SetIterationTime(1.0 / dry);
    }
    state.counters["dry_fps"] = dry;
    state.counters["drawn_fps"] = drawn;
    state.counters["ratio"] = dry / drawn;
}
BENCHMARK(BM_IdleSampleDryAgainstDrawn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

}  // namespace
