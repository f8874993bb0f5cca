// The menu and the loading screen on the GL device of an offscreen window, over the staged sample data the game
// runs on: from making the main menu to its first drawn frame, and from opening the loading screen for scene 12
// (its pictures asked for from the loader) through its frames, paced at 60 a second, to the first complete frame of
// the scene. Every frame is drawn to the end; the loading frames' median, 99th percentile and longest frame (their
// work, without the wait for the next retrace) are reported as counters (goal: 60 frames a second, 16.7 ms). Run it
// on two cores (taskset -c 0,1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/windowscreen.h"
#include "core/base/settings.h"
#include "game/player/playermanager.h"
#include "game/scene/levelimages.h"
#include "game/screens/loading.h"
#include "game/screens/mainmenu.h"

namespace {

using bench::Clock;
using bench::Ms;
using Screen = bench::WindowScreen;

void BM_MenuToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Screen screen("menu bench");
        if (!screen.Ok()) {
            state.SkipWithError("no offscreen GL device");
            return;
        }
        Brassmoor::gFirstMenu = false;
        const Clock::time_point start = Clock::now();
        screen.manager_->RunScriptWithWindow(screen.dialog_,
                                             "MainMenu{ name = 'menu', x = 0, y = 0, w = kMax, h = kMax }()");
        screen.Frame();
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
}
BENCHMARK(BM_MenuToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

void BM_LoadingToFirstSceneFrame(benchmark::State& state) {
    std::vector<double> frames;
    double longest = 0.0;
    for (auto _ : state) {
        Screen screen("menu bench");
        if (!screen.Ok()) {
            state.SkipWithError("no offscreen GL device");
            return;
        }
        const Clock::time_point start = Clock::now();
        screen.script_->DoLuaString("LoaderReset() Load('scripts/sceneassets.lua', 'levels/12')");
        screen.manager_->RunScriptWithWindow(screen.dialog_,
                                             "Loading{ name = 'bar', x = kCenter, y = 360, w = 400, h = 24,"
                                             " loadingbar = { x = 0, y = 0, w = kMax, h = kMax } }()");
        auto* loading = TS50::CheckedCast<Brassmoor::TLoading>(screen.dialog_->FindChild("bar", -1));
        // Frames paced at 60 a second, as the display's retrace paces them: the time a frame takes is its work.
        Clock::time_point due = Clock::now();
        while (loading && !loading->IsClosing()) {
            const Clock::time_point frame = Clock::now();
            loading->OnTimer();
            screen.Frame();
            const double ms = Ms(frame, Clock::now());
            frames.push_back(ms);
            longest = std::max(longest, ms);
            due += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(due);
        }
        Brassmoor::LevelImages scene("levels/12");
        scene.Update();
        screen.Frame([&] {
            scene.DrawImages();
            scene.DrawAnimations();
        });
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["loading_frames"] =
            benchmark::Counter(static_cast<double>(frames.size()), benchmark::Counter::kAvgIterations);
        state.counters["loading_median_ms"] = frames[frames.size() / 2];
        state.counters["loading_p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        state.counters["loading_max_ms"] = longest;
    }
}
BENCHMARK(BM_LoadingToFirstSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace
