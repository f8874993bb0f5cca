// The whole game's walk, part by part, on the shipped program (headless: offscreen SDL, Mesa's software renderer).
// BM_GameWalk runs a part as CI does, on the fixed step with dry frames: game time, ticks, frames drawn, wall time,
// peak memory and the drawn frames' 99th percentile. BM_GameWalkAtPace plays it at real speed ("pace=1"), every
// frame drawn, as a person watching sees it: the goal is 60 frames per second on 2 cores in software, so it reports
// the share of frames whose work (the frame's wall time less the sleep that keeps real speed and the walk's own work:
// the sound thread's pass it makes in the frame, keeping screenshots, its script's own work such as a puzzle solver's
// search, its waits for the loader to go idle before a screenshot and for score replies) passes 16.7 ms. The game's
// handling of the walk's input and the game's own waits for the loader stay work. Pin it to two cores as CI has
// them: `taskset -c 6,7 build/release/bench/bench_game_walks`.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/programrun.h"
#include "tests/host/os/tempfolder.h"

namespace {

namespace fs = std::filesystem;

// A walk file and the options it runs with (a part that starts at the main menu has none).
struct Walk {
    const char* file;
    const char* options;
};

// A part of the game: its walk files, played one after another on one player.
struct Part {
    const char* name;
    std::vector<Walk> walks;
};

const Part kParts[] = {
    {"chapter1", {{"chapter1.lua", "&play=1"}, {"chapter1b.lua", "&play=1"}}},
    {"chapter2", {{"chapter2.lua", ""}, {"chapter2b.lua", "&play=1"}}},
    {"chapter3", {{"chapter3.lua", ""}, {"chapter3b.lua", "&play=1"}}},
    {"chapter4", {{"chapter4.lua", ""}, {"chapter4b.lua", "&play=1"}}},
    {"chapter5", {{"chapter5.lua", ""}, {"chapter5b.lua", "&play=1"}}},
    {"finale", {{"finale.lua", ""}, {"finaleb.lua", "&play=1"}}},
};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after "<key> " in a statistics file, or 0.
double Statistic(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key + " ");
    return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + key.size() + 1);
}

// Runs one walk file in the folder's home; false when it did not pass.
bool RunWalk(const fs::path& folder, const Walk& walk, const std::string& more) {
    const std::string options = std::string("options=playthrough=") + BRASSMOOR_WALKS + "/" + walk.file +
                                "&playthroughdir=" + (folder / "out").string() + walk.options + more;
    return bench_support::RunProgram(folder, options);
}

void BM_GameWalk(benchmark::State& state) {
    const Part& part = kParts[state.range(0)];
    state.SetLabel(part.name);
    double gameMs = 0, ticks = 0, drawn = 0, wallMs = 0, peakKb = 0, drawnP99 = 0;
    for (auto _ : state) {
        const host_test::TempFolder temp;
        const fs::path folder = temp.path();
        gameMs = ticks = drawn = wallMs = peakKb = drawnP99 = 0;
        for (const Walk& walk : part.walks) {
            if (!RunWalk(folder, walk, "")) {
                state.SkipWithError((std::string(walk.file) + " did not pass; run its test for the reason").c_str());
                break;
            }
            const std::string statistics = Read(folder / "out/statistics.txt");
            gameMs += Statistic(statistics, "game time");
            ticks += Statistic(statistics, "ticks");
            drawn += Statistic(statistics, "frames drawn");
            wallMs += Statistic(statistics, "wall time");
            peakKb = std::max(peakKb, Statistic(statistics, "peak memory"));
            drawnP99 = std::max(drawnP99, Statistic(statistics, "99th percentile"));
        }
    }
    state.counters["game_s"] = gameMs / 1000.0;
    state.counters["ticks"] = ticks;
    state.counters["frames_drawn"] = drawn;
    state.counters["wall_s"] = wallMs / 1000.0;
    state.counters["wall_ms_per_tick"] = ticks > 0 ? wallMs / ticks : 0.0;
    state.counters["peak_memory_mb"] = peakKb / 1024.0;
    state.counters["drawn_p99_ms"] = drawnP99;
}

void BM_GameWalkAtPace(benchmark::State& state) {
    const Part& part = kParts[state.range(0)];
    state.SetLabel(part.name);
    std::vector<double> work, withWalkWork;
    // Where the longest frame's work was: its walk (1 or 2), its frame number and its wait for the loader.
    double longestMs = -1, longestWalk = 0, longestFrame = 0, longestWaitMs = 0;
    for (auto _ : state) {
        const host_test::TempFolder temp;
        const fs::path folder = temp.path();
        work.clear();
        withWalkWork.clear();
        longestMs = -1;
        for (std::size_t w = 0; w < part.walks.size(); ++w) {
            const Walk& walk = part.walks[w];
            if (!RunWalk(folder, walk, "&pace=1&frametimes=1")) {
                state.SkipWithError((std::string(walk.file) + " did not pass; run its test for the reason").c_str());
                break;
            }
            for (const bench_support::WalkFrame& f : bench_support::ReadWalkFrames(folder / "out/frames.txt")) {
                const double frameWork = f.ms - f.paceMs - f.walkMs;
                if (frameWork > longestMs) {
                    longestMs = frameWork;
                    longestWalk = static_cast<double>(w + 1);
                    longestFrame = f.frame;
                    longestWaitMs = f.waitMs;
                }
                work.push_back(frameWork);
                withWalkWork.push_back(f.ms - f.paceMs);
            }
        }
    }
    std::sort(work.begin(), work.end());
    std::sort(withWalkWork.begin(), withWalkWork.end());
    auto shareOver = [](const std::vector<double>& sorted) {
        const auto over = sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), 1000.0 / 60.0);
        return sorted.empty() ? 0.0 : static_cast<double>(over) / static_cast<double>(sorted.size());
    };
    state.counters["frames"] = static_cast<double>(work.size());
    state.counters["over_16_7ms_share"] = shareOver(work);
    // The same frames with the walk's own work counted in, as the frame times gave them before it was set apart.
    state.counters["over_16_7ms_share_walk_work_counted"] = shareOver(withWalkWork);
    state.counters["work_median_ms"] = work.empty() ? 0.0 : work[work.size() / 2];
    state.counters["work_p99_ms"] = work.empty() ? 0.0 : work[std::min(work.size() - 1, work.size() * 99 / 100)];
    state.counters["work_longest_ms"] = work.empty() ? 0.0 : work.back();
    state.counters["longest_walk"] = longestWalk;
    state.counters["longest_frame"] = longestFrame;
    state.counters["longest_loader_wait_ms"] = longestWaitMs;
}

void Parts(benchmark::internal::Benchmark* bench) {
    for (std::size_t i = 0; i < std::size(kParts); ++i) bench->Arg(static_cast<int>(i));
}

BENCHMARK(BM_GameWalk)->Apply(Parts)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_GameWalkAtPace)->Apply(Parts)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
