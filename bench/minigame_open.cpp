// Puzzles in the game window on the GL device with the staged sample data: the time from the click that opens the
// test lock in scene t1 to its first complete frame (the puzzle made, its pictures loaded, one frame drawn and
// rasterised), the time of one puzzle frame against one frame of the still scene (median, p99 and longest), and
// the frame time of each of chapter 1's puzzles opened over scene 11 as its opener opens it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/gameongl.h"
#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigamebase.h"
#include "game/player/playclock.h"
#include "game/scene/minigameargs.h"
#include "host/d3d9/devicebase.h"
#include "platform/render/dxtexturedata.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the lock box of scene t1 and the small frame's close button are in the sample content.
constexpr int kLockBox[2] = {468, 380};
constexpr int kClose[2] = {876, 120};

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

using benchgame::GameOnGl;

void Distribution(benchmark::State& state, std::vector<double> ms, const std::string& prefix) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "median_ms"] = ms[ms.size() / 2];
    state.counters[prefix + "p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters[prefix + "max_ms"] = ms.back();
}

// Click on the lock box to the first complete frame of the open lock; the lock is closed again between rounds,
// so its pictures are read from the archive each time. The first round, the first puzzle of the run, is given
// apart: it also makes the frame's and the lock's textures for the first time.
void BM_PuzzleOpenClickToFirstFrame(benchmark::State& state) {
    GameOnGl game;
    if (!game.Ready()) {
        state.SkipWithError("the game window on scene t1 could not be made");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        game.Click(kLockBox);
        game.Frame();
        const double ms = Ms(start, Clock::now());
        if (!game.Game().GetMinigame()) {
            state.SkipWithError("the click did not open the lock");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        state.PauseTiming();
        game.Click(kClose);
        game.Frame();
        game.Frame();
        state.ResumeTiming();
    }
    if (!times.empty()) state.counters["first_ms"] = times.front();
    Distribution(state, times, "");
}
BENCHMARK(BM_PuzzleOpenClickToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// One frame of the still scene, then one of the open lock over it.
void BM_PuzzleFrameAgainstStillScene(benchmark::State& state) {
    GameOnGl game;
    if (!game.Ready()) {
        state.SkipWithError("the game window on scene t1 could not be made");
        return;
    }
    constexpr int kFrames = 300;
    std::vector<double> still, puzzle;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const Clock::time_point start = Clock::now();
            game.Frame();
            still.push_back(Ms(start, Clock::now()));
        }
        game.Click(kLockBox);
        game.Frame();
        for (int i = 0; i < kFrames; ++i) {
            const Clock::time_point start = Clock::now();
            game.Frame();
            puzzle.push_back(Ms(start, Clock::now()));
        }
        game.Click(kClose);
        game.Frame();
        game.Frame();
    }
    Distribution(state, still, "still_");
    Distribution(state, puzzle, "puzzle_");
}
BENCHMARK(BM_PuzzleFrameAgainstStillScene)->Unit(benchmark::kMillisecond)->Iterations(1);

// The chapters' puzzles by instance and class, with what their openers hand them.
struct ChapterPuzzle {
    const char* name;
    const char* puzzleClass;
    const char* item;
    int code;
};
constexpr ChapterPuzzle kChapterOne[] = {
    {"11code", "MinigameCode", "", 713},
    {"11lamp", "MinigameRot", "", 0},
    {"11train", "MinigamePhotoExt", "", 0},
    {"11spy", "MinigameSpy", "", 0},
    {"13photo", "MinigamePhoto", "pazzle", 0},
    {"14bubbles", "MinigameBubbles", "e11", 0},
    {"51kran", "MinigameKran", "", 0},
    {"52plitka", "MinigamePlitka", "", 0},
    {"41wt", "MinigameWt", "", 0},
    {"42romb", "MinigameRomb", "", 0},
    {"44pento", "MinigamePento", "", 0},
    {"43path", "MinigamePath", "", 0},
    {"41spy", "MinigameSpy", "", 0},
    {"43spy", "MinigameSpy", "", 0},
    {"43photo", "MinigamePhoto", "", 0},
    {"41box", "MinigameBox", "", 0},
    // Chapter 2's, the pouring vessels with them.
    {"21chain", "MinigameChain", "", 0},
    {"21water", "MinigameWater", "", 0},
    {"21zx", "MinigameZX", "", 0},
    {"22pair", "MinigamePair", "", 0},
    {"22ads", "MinigameAds", "", 0},
    {"22samo", "MinigamePhotoExt", "", 0},
    {"23circle", "MinigameCircle", "", 0},
    {"24photo", "MinigamePhotoSqrt", "", 0},
    {"31spy", "MinigameSpy", "", 0},
    {"32photo", "MinigamePhotoSqrt2", "", 0},
    {"34rot", "MinigameRot2", "", 0},
    {"34astro", "MinigameAstro", "", 0},
    {"34table", "MinigameTable", "", 0},
    {"34code", "MinigameCode2", "", 3132},
    {"34zx", "MinigameZX2", "", 0},
};

// 300 frames of one puzzle open over scene 11, after its pictures have loaded; the bubbles' item waits in
// the engine's task, as in the game.
void BM_ChapterOnePuzzleFrame(benchmark::State& state) {
    const ChapterPuzzle& puzzle = kChapterOne[state.range(0)];
    state.SetLabel(std::string(puzzle.name) + "/" + puzzle.puzzleClass);
    GameOnGl game("11");
    if (!game.Ready()) {
        state.SkipWithError("the game window on scene 11 could not be made");
        return;
    }
    if (Brassmoor::GameItems* items = game.Game().GetItems()) items->actionTaskAdd("tengine02", "truba11", 8, "e11", 7);
    Brassmoor::MinigameArgs args;
    args.name = puzzle.name;
    args.item = puzzle.item;
    args.code = puzzle.code;
    game.Game().OpenMinigame(puzzle.puzzleClass, args);
    for (int i = 0; i < 200 && (i < 10 || !TS50::TLoader::GetInstance()->IsIdle()); ++i) game.Frame();
    if (!game.Game().GetMinigame()) {
        state.SkipWithError("the puzzle did not open");
        return;
    }
    constexpr int kFrames = 300;
    std::vector<double> frames;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const Clock::time_point start = Clock::now();
            game.Frame();
            frames.push_back(Ms(start, Clock::now()));
        }
    }
    if (!game.Game().GetMinigame()) state.SkipWithError("the puzzle closed while it was timed");
    Distribution(state, frames, "");
}
BENCHMARK(BM_ChapterOnePuzzleFrame)
    ->DenseRange(0, static_cast<int>(std::size(kChapterOne)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
