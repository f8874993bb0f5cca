// A game's frame loop while the asset loader works through 50 1024x768 PNG pictures on the GL device. What it
// models:
// - Frames are paced as vsync paces them, at 60 per second: a frame's time is its own work, and the rest of its
//   sixtieth of a second is left to the other threads, as a game's present would leave it.
// - Plain textures: five scenes of ten pictures, each shown for a second. Nine of a scene's pictures are a
//   preload list asked for half a second before it is shown (the first scene's at the start); the tenth is asked
//   for on the spot halfway through the scene, as the next scene's list is queued, and drawn in that frame. A
//   drawn picture that has not loaded waits for its own load in the draw, through the loader's urgent slot, as
//   the engine does; nothing here holds a draw back to hide that wait. Frames where a draw waited are reported
//   apart ("waiting"): their wait is the main-thread wait for the loader.
// - Atlas: the same pictures packed into one atlas; its members are drawn as their proxies appear.
// One run reports, per load, the median, 99th-percentile and longest frame over all frames, the same over the
// frames where no draw waited, how many frames waited and the longest of them, the longest main-thread wait for
// the loader (as the whole draw that waited, and as the time blocked inside the wait itself beside the waited
// picture's own load as the loader thread timed it) and for the renderer lock, and the peak memory the load
// added; the same frame figures with the loader idle; one picture's decode and whole load (decode and upload),
// which bound a fair wait; and what the main thread pays to send one picture and the atlas's largest page to the
// device, which no frame that shows them for the first time can avoid (the GL context belongs to the main thread).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "core/image/imagefile.h"
#include "core/image/imagestream.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/render/textureatlas.h"
#include "platform/render/dxtexturedata.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace {

using namespace TS50;

constexpr int kWidth = 1024, kHeight = 768, kPictures = 50;
constexpr int kIdleFrames = 300;
constexpr int kScenes = 5, kScenePictures = kPictures / kScenes;
constexpr double kSceneMs = 1000, kLeadMs = 500;
using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The pictures, written once into a temporary asset folder that the file layer registers.
class PictureFolder {
public:
    PictureFolder() {
        if (mRoot.empty()) return;
        mOld = std::filesystem::current_path();
        std::filesystem::create_directories(mRoot / "assets/pics");
        std::vector<std::uint32_t> texels(std::size_t{kWidth} * kHeight);
        for (int i = 0; i < kPictures; ++i) {
            for (std::uint32_t y = 0; y < kHeight; ++y)
                for (std::uint32_t x = 0; x < kWidth; ++x)
                    texels[y * kWidth + x] =
                        0xFF000000u | ((x * 3 + i) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF);
            TMemoryImageSink sink;
            EncodePng(sink, "picture", kWidth, kHeight, kWidth * 4,
                      reinterpret_cast<const std::uint8_t*>(texels.data()));
            std::ofstream out(mRoot / "assets/pics" / ("p" + std::to_string(i) + ".png"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(sink.Bytes().data()),
                      static_cast<std::streamsize>(sink.Bytes().size()));
        }
        std::filesystem::current_path(mRoot);
        ClearFileTable();
        InitFileSystem();
    }
    ~PictureFolder() {
        if (mRoot.empty()) return;
        ClearFileTable();
        std::filesystem::current_path(mOld);
    }
    bool Ok() const { return !mRoot.empty(); }

private:
    host_test::TempFolder mTemp;  // removed once the working folder is restored
    const std::filesystem::path mRoot = mTemp.path();
    std::filesystem::path mOld;
};

using FinishFn = void (*)();

// Resident memory in bytes: the current figure, or the peak since ResetPeakMemory.
double ResidentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) * 1024.0;
    return 0.0;
}
// Freed heap goes back first, so each load starts from what it really holds.
void ResetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// What the loader's test hook tells of each asset: when the loader thread last took it up, how long its own
// load took on that thread (decode, conversion and storage, summed over every time it was taken up), and the
// waiting thread's last wait for it, from the moment it asked to the moment it had the renderer lock back.
class LoaderTimes {
public:
    LoaderTimes() {
        TLoader::SetTestHook([this](TLoader::TEvent event, const TAsset* asset) {
            const auto now = Clock::now();
            std::lock_guard<std::mutex> guard(mMutex);
            Times& times = mTimes[asset];
            switch (event) {
                case TLoader::TEvent::kItemStarted:
                    times.started = now;
                    break;
                case TLoader::TEvent::kItemFinished:
                    times.ownLoadMs += std::chrono::duration<double, std::milli>(now - times.started).count();
                    break;
                case TLoader::TEvent::kWaitStarted:
                    times.waitStarted = now;
                    break;
                case TLoader::TEvent::kWaitEnded:
                    times.waitEnded = now;
                    break;
                default:
                    break;
            }
        });
    }
    ~LoaderTimes() { TLoader::SetTestHook(nullptr); }
    // The moment the loader took the asset up last, or the given time when it has not.
    Clock::time_point Started(const TAsset* asset, Clock::time_point otherwise) {
        std::lock_guard<std::mutex> guard(mMutex);
        const auto it = mTimes.find(asset);
        return it == mTimes.end() || it->second.started == Clock::time_point() ? otherwise : it->second.started;
    }
    // The main thread's time blocked in its wait for the asset, if that wait began at or after since.
    double BlockedMs(const TAsset* asset, Clock::time_point since) {
        std::lock_guard<std::mutex> guard(mMutex);
        const auto it = mTimes.find(asset);
        if (it == mTimes.end() || it->second.waitStarted < since || it->second.waitEnded < it->second.waitStarted)
            return 0;
        return std::chrono::duration<double, std::milli>(it->second.waitEnded - it->second.waitStarted).count();
    }
    double OwnLoadMs(const TAsset* asset) {
        std::lock_guard<std::mutex> guard(mMutex);
        const auto it = mTimes.find(asset);
        return it == mTimes.end() ? 0 : it->second.ownLoadMs;
    }

private:
    struct Times {
        Clock::time_point started, waitStarted, waitEnded;
        double ownLoadMs = 0;
    };
    std::mutex mMutex;
    std::map<const TAsset*, Times> mTimes;
};

TString PictureName(int i) { return TString::Format("pics/p%d.png", i); }

struct FrameFigures {
    std::vector<double> frames, steadyFrames, waitingFrames;  // all; those where no draw waited; the others
    // The longest draw that waited for the loader, and of it the part before the loader took its picture up.
    double loaderWait = 0, loaderWaitBehind = 0, lockWait = 0, peakBytes = 0;
    // The longest time the main thread was blocked inside a wait for the loader, and the waited picture's own
    // load as the loader thread timed it in the same run.
    double loaderBlocked = 0, loaderBlockedOwnLoad = 0;
    double longestBeginDraw = 0;  // where loaded pictures and pages are sent to the device

    static double Percentile(const std::vector<double>& times, double p) {
        if (times.empty()) return 0;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
    }
    static double Longest(const std::vector<double>& times) {
        return times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    }
    void Report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "_median_ms"] = Percentile(frames, 0.5);
        state.counters[prefix + "_p99_ms"] = Percentile(frames, 0.99);
        state.counters[prefix + "_longest_ms"] = Longest(frames);
        state.counters[prefix + "_frames"] = static_cast<double>(frames.size());
        if (prefix == "idle") return;
        state.counters[prefix + "_steady_p99_ms"] = Percentile(steadyFrames, 0.99);
        state.counters[prefix + "_steady_longest_ms"] = Longest(steadyFrames);
        state.counters[prefix + "_waiting_frames"] = static_cast<double>(waitingFrames.size());
        state.counters[prefix + "_waiting_longest_ms"] = Longest(waitingFrames);
        state.counters[prefix + "_loader_wait_ms"] = loaderWait;
        state.counters[prefix + "_loader_wait_behind_ms"] = loaderWaitBehind;
        state.counters[prefix + "_loader_blocked_ms"] = loaderBlocked;
        state.counters[prefix + "_loader_blocked_own_load_ms"] = loaderBlockedOwnLoad;
        state.counters[prefix + "_lock_wait_ms"] = lockWait;
        state.counters[prefix + "_peak_MB"] = peakBytes / 1e6;
        state.counters[prefix + "_longest_upload_ms"] = longestBeginDraw;
    }
};

class Game {
public:
    Game(TRenderer* renderer, host::IDirect3DDevice9* device, FinishFn finish)
        : mRenderer(renderer), mDevice(device), mFinish(finish), mSprite(TTexture::Create(64, 64, true, 0)) {}

    // One frame: the lock taken as the frame loop takes it, the scene's sprites, then every texture asked for
    // in a grid of small quads; presented and finished so that deferred rasterising counts in this frame.
    void Frame(const std::vector<std::shared_ptr<TTexture>>& drawn, FrameFigures& figures) {
        const auto start = Clock::now();
        TMutex* lock = GetRendererLock();
        lock->Lock(-1);
        figures.lockWait = std::max(figures.lockWait, MsSince(start));
        mDevice->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        const auto beginDraw = Clock::now();
        mRenderer->BeginDraw();
        figures.longestBeginDraw = std::max(figures.longestBeginDraw, MsSince(beginDraw));
        mRenderer->ClearZBuffer(1.0f);
        mRenderer->Begin2d();
        mRenderer->Get2dEffect()->SetBlendMode(kBlendNormal);
        for (int i = 0; i < 200; ++i)
            mSprite->Draw(TDrawSpec(
                TVec2(static_cast<float>((i * 37) % (kWidth - 64)), static_cast<float>((i * 53) % (kHeight - 64))),
                1.0f, 1.0f, TDrawSpec::kAnchor));
        bool waited = false;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const bool waits = drawn[i]->GetLoadState() == kAssetNotLoaded;
            const auto drawStart = Clock::now();
            drawn[i]->Draw(TDrawSpec(TVec2(static_cast<float>(i % 10) * 102.0f, static_cast<float>(i / 10) * 77.0f),
                                     1.0f, 0.1f, TDrawSpec::kAnchor));
            if (waits && MsSince(drawStart) > figures.loaderWait) {
                figures.loaderWait = MsSince(drawStart);
                const auto taken = mTimes.Started(drawn[i].get(), drawStart);
                figures.loaderWaitBehind =
                    std::max(0.0, std::chrono::duration<double, std::milli>(taken - drawStart).count());
            }
            if (waits && mTimes.BlockedMs(drawn[i].get(), drawStart) > figures.loaderBlocked) {
                figures.loaderBlocked = mTimes.BlockedMs(drawn[i].get(), drawStart);
                figures.loaderBlockedOwnLoad = mTimes.OwnLoadMs(drawn[i].get());
            }
            waited = waited || waits;
        }
        mRenderer->End2d();
        mRenderer->EndDraw(1);
        lock->Unlock();
        mDevice->Present(nullptr, nullptr, nullptr, nullptr);
        mFinish();
        const double ms = MsSince(start);
        figures.frames.push_back(ms);
        (waited ? figures.waitingFrames : figures.steadyFrames).push_back(ms);
        std::this_thread::sleep_until(start + kFramePeriod);
    }

private:
    TRenderer* mRenderer;
    host::IDirect3DDevice9* mDevice;
    FinishFn mFinish;
    std::shared_ptr<TTexture> mSprite;
    LoaderTimes mTimes;
};

FrameFigures Idle(Game& game) {
    FrameFigures figures;
    for (int i = 0; i < kIdleFrames; ++i) game.Frame({}, figures);
    return figures;
}

// What one frame of a load draws, filled in before the frame from the milliseconds since the load started; true
// once the load is over (that frame is the last).
using FrameStep = std::function<bool(double now, std::vector<std::shared_ptr<TTexture>>& drawn)>;

// Frames with a fresh asset manager until the load started by start is over, and the memory the load added.
FrameFigures MeasureLoad(Game& game, const std::function<FrameStep()>& start) {
    FrameFigures figures;
    ResetPeakMemory();
    const double base = ResidentBytes("VmRSS:");
    auto manager = std::make_unique<TAssetManager>();
    RegisterTextureFactories(*manager);
    {
        const auto begun = Clock::now();
        FrameStep step = start();
        std::vector<std::shared_ptr<TTexture>> drawn;
        for (bool over = false; !over;) {
            over = step(MsSince(begun), drawn);
            game.Frame(drawn, figures);
            manager->ServiceLoader();
        }
    }
    figures.peakBytes = ResidentBytes("VmHWM:") - base;
    manager.reset();
    // The device deletes released textures in its next frame: one more frame, so that the next load starts
    // from what is really held and does not reuse this load's memory unseen.
    FrameFigures ignored;
    game.Frame({}, ignored);
    return figures;
}

// Plain textures by scene. Of a scene's ten pictures, nine are a preload list asked for kLeadMs before the scene
// is shown and drawn from then on; the tenth is asked for on the spot, halfway through the scene (the frame the
// next scene's preload list is queued), and drawn at once: its draw waits for its own load.
FrameFigures LoadPlain(Game& game) {
    return MeasureLoad(game, [] {
        auto asked = std::make_shared<std::vector<std::shared_ptr<TTexture>>>(kPictures);
        auto ask = [asked](int picture) {
            std::shared_ptr<TTexture>& texture = (*asked)[static_cast<std::size_t>(picture)];
            if (!texture) texture = TTexture::Get(PictureName(picture));
            return texture;
        };
        return [ask](double now, std::vector<std::shared_ptr<TTexture>>& shown) {
            for (int scene = 0; scene < kScenes && now >= scene * kSceneMs; ++scene)
                for (int i = 0; i < kScenePictures - 1; ++i) ask(scene * kScenePictures + i);
            shown.clear();
            const double intoScenes = now - kLeadMs;
            const int scene = static_cast<int>(intoScenes / kSceneMs);
            if (intoScenes >= 0 && scene < kScenes) {
                for (int i = 0; i < kScenePictures - 1; ++i) shown.push_back(ask(scene * kScenePictures + i));
                if (intoScenes - scene * kSceneMs >= kSceneMs / 2)
                    shown.push_back(ask(scene * kScenePictures + kScenePictures - 1));
            }
            return intoScenes >= kScenes * kSceneMs;
        };
    });
}

// The largest atlas page seen, width and height.
std::pair<std::uint32_t, std::uint32_t> gLargestPage;

// An atlas of all the pictures: its members are drawn as their proxies appear.
FrameFigures BuildAtlas(Game& game) {
    return MeasureLoad(game, [] {
        std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
        for (int i = 0; i < kPictures; ++i) atlas->AddImage(PictureName(i));
        atlas->FinishAdding(false);
        return [atlas](double, std::vector<std::shared_ptr<TTexture>>& shown) {
            const bool built = atlas->GetLoadState() != kAssetNotLoaded;
            for (const std::shared_ptr<TTexture>& page : atlas->GetPages())
                if (std::uint64_t{page->GetWidth()} * page->GetHeight() >
                    std::uint64_t{gLargestPage.first} * gLargestPage.second)
                    gLargestPage = {page->GetWidth(), page->GetHeight()};
            shown.clear();
            for (int i = 0; i < kPictures; ++i) {
                std::shared_ptr<TTexture> member = FindCachedTexture(PictureName(i));
                if (member && CheckedCast<TProxyTexture>(member.get())) shown.push_back(std::move(member));
            }
            return built;
        };
    });
}

double PictureDecodeMs() {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        std::uint8_t* pixels = nullptr;
        std::uint32_t w = 0, h = 0;
        if (ReadPng(PictureName(i), &pixels, &w, &h, nullptr)) FreePngPixels(pixels);
        best = std::min(best, MsSince(start));
    }
    return best;
}

// One picture's whole load as the loader does it: decode, storage and upload.
double PictureLoadMs() {
    TAssetManager manager;
    RegisterTextureFactories(manager);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<TTexture> texture = TTexture::Get(PictureName(i) + "?noqueue");
        const auto start = Clock::now();
        texture->Process();
        best = std::min(best, MsSince(start));
    }
    return best;
}

// The main thread's cost of sending a texture's new pixels to the device ahead of its first draw: the best of
// three, each on a texture the device has not seen, in memory the process has used before (during a load the
// device's memory is new, and the figure in the frames, "_longest_upload_ms", is higher).
double UploadMs(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return 0;
    const std::vector<std::uint32_t> texels(std::size_t{width} * height, 0xFF336699u);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<TTexture> texture = TSurfaceTexture::Create(width, height, true, 0, true, false);
        TTextureData* data = texture ? ResolveSurfaceTexture(texture)->GetData() : nullptr;
        if (!data || !data->WritePixels(width, height, reinterpret_cast<const std::uint8_t*>(texels.data()))) return 0;
        const auto start = Clock::now();
        data->PreLoad();
        best = std::min(best, MsSince(start));
    }
    return best;
}

void BM_GameFramesWhileLoading(benchmark::State& state) {
    auto video = host::testing::OpenOffscreenVideo("texture loader bench", kWidth, kHeight);
    PictureFolder folder;
    FinishFn finish = video ? host::testing::GlFinish(*video) : nullptr;
    if (!video || !finish || !folder.Ok()) {
        state.SkipWithError("no offscreen GL device or no temporary folder");
        return;
    }
    host::IDirect3DDevice9* device = video->Device();
    testing::DeviceRenderHost renderHost(video->Direct3D(), device);
    renderHost.Install();
    TDxTextureData::ChooseFormats(video->Direct3D(), 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
    TRenderer* renderer = testing::StartRenderer(kWidth, kHeight);
    renderer->SetViewport(TRect(0, 0, kWidth, kHeight));
    {
        Game game(renderer, device, finish);
        for (auto _ : state) {
            const FrameFigures idle = Idle(game);
            const FrameFigures plain = LoadPlain(game);
            const FrameFigures atlas = BuildAtlas(game);
            idle.Report(state, "idle");
            plain.Report(state, "plain");
            atlas.Report(state, "atlas");
            state.counters["picture_decode_ms"] = PictureDecodeMs();
            state.counters["picture_load_ms"] = PictureLoadMs();
            state.counters["picture_pixels_MB"] = double(kPictures) * kWidth * kHeight * 4 / 1e6;
            state.counters["picture_upload_warm_ms"] = UploadMs(kWidth, kHeight);
            state.counters["page_upload_warm_ms"] = UploadMs(gLargestPage.first, gLargestPage.second);
            state.counters["page_pixels"] = double(gLargestPage.first) * gLargestPage.second;
            // The goals as ratios: frames against twice the idle median, waits against one decode.
            const double idleMedian = FrameFigures::Percentile(idle.frames, 0.5);
            for (const auto& [prefix, figures] :
                 {std::pair<const char*, const FrameFigures*>{"idle", &idle}, {"plain", &plain}, {"atlas", &atlas}}) {
                state.counters[std::string(prefix) + "_p99_over_idle_median"] =
                    FrameFigures::Percentile(figures->frames, 0.99) / idleMedian;
                if (figures != &idle)
                    state.counters[std::string(prefix) + "_steady_p99_over_idle_median"] =
                        FrameFigures::Percentile(figures->steadyFrames, 0.99) / idleMedian;
            }
            state.counters["atlas_peak_over_plain_peak"] = atlas.peakBytes / plain.peakBytes;
            state.counters["plain_loader_wait_over_decode"] = plain.loaderWait / state.counters["picture_decode_ms"];
            if (plain.loaderBlockedOwnLoad > 0)
                state.counters["plain_loader_blocked_over_own_load"] = plain.loaderBlocked / plain.loaderBlockedOwnLoad;
        }
    }
    TRenderer::DestroyInstance();
}
BENCHMARK(BM_GameFramesWhileLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
