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

// The game as the program runs it, minus the frame loop: the staged data mounted, a player, the renderer on an
// offscreen GL window, the window manager with the game window on scene t1.
class GameOnGl {
public:
    explicit GameOnGl(const char* level = "t1") : mLevel(level) {
        mOldFolder = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "minigame-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        mHome = pattern;
        fs::create_directories(mHome / "user");
        fs::current_path(BRASSMOOR_STAGED);
        TS50::SetFileDataFolders((mHome / "user").c_str(), (mHome / "user").c_str(), (mHome / "user").c_str());
        TS50::ClearFileTable();
        TS50::InitFileSystem();
        mPlayer =
            std::make_unique<game_test::PlayerScope>(game_test::OpenPlayerPrefs((mHome / "user/prefsdb.dat").string()));
        mPlayer->Prefs()->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);

        mVideo = host::testing::OpenOffscreenVideo("minigame bench", 1024, 768);
        if (!mVideo) return;
        mHost.d3d = mVideo->Direct3D();
        mHost.device = mVideo->Device();
        mHost.Install();
        TS50::TDxTextureData::ChooseFormats(mHost.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        mRenderer = TS50::testing::StartRenderer(1024, 768);
        mRenderer->SetViewport(TS50::TRect(0, 0, 1024, 768));
        mAssets = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterTextureFactories(*mAssets);
        mManager = std::make_unique<TS50::TWindowManager>();
        mManager->SetScreen(1024, 768);
        mScript = std::make_unique<TS50::TWindowScript>();
        mManager->SetScript(mScript.get());
        mDialog = new TS50::TModalWindow();
        mDialog->SetSize(1024, 768);
        mManager->PushModal(mDialog);
        Brassmoor::RegisterWindowTypes(*mManager, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
        mManager->RunScriptWithWindow(mDialog, "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768 }()");
        mGame = dynamic_cast<Brassmoor::TGame*>(mDialog->FindChild("game", -1));
        mFinish = host::testing::GlFinish(*mVideo);
        // Every picture of the scene in place before anything is timed.
        for (int i = 0; i < 200 && (i < 20 || !TS50::TLoader::GetInstance()->IsIdle()); ++i) Frame();
    }
    ~GameOnGl() {
        mManager.reset();
        mScript.reset();
        mAssets.reset();
        if (mRenderer) TS50::TRenderer::DestroyInstance();
        mVideo.reset();
        mPlayer.reset();
        Brassmoor::gPlayClock.reset();
        fs::current_path(mOldFolder);
        std::error_code ignored;
        if (!mHome.empty()) fs::remove_all(mHome, ignored);
    }

    bool Ready() const { return mGame && mGame->GetLevel() == mLevel.c_str(); }
    Brassmoor::TGame& Game() { return *mGame; }

    // One tick and one frame drawn and rasterised.
    void Frame() {
        mGame->OnTimer();
        if (!mRenderer->BeginDraw()) return;
        mHost.device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mGame->Draw();
        mRenderer->GetData()->GetDrawCache()->Flush();
        mRenderer->EndDraw(1);
        mFinish();
    }
    void Click(const int p[2]) {
        mGame->OnMouseMove({p[0], p[1]});
        mGame->OnMouseDown({p[0], p[1]});
        mGame->OnMouseUp({p[0], p[1]});
    }

private:
    std::string mLevel;
    fs::path mOldFolder, mHome;
    std::unique_ptr<game_test::PlayerScope> mPlayer;
    std::unique_ptr<host::video::VideoHost> mVideo;
    TS50::testing::DeviceRenderHost mHost;
    TS50::TRenderer* mRenderer = nullptr;
    std::unique_ptr<TS50::TAssetManager> mAssets;
    std::unique_ptr<TS50::TWindowManager> mManager;
    std::unique_ptr<TS50::TWindowScript> mScript;
    TS50::TModalWindow* mDialog = nullptr;
    Brassmoor::TGame* mGame = nullptr;
    void (*mFinish)() = nullptr;
};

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
