// A game's frame loop while the asset loader works through 50 1024x768 PNG pictures on the GL device: every frame
// draws what the game has asked for so far. Plain textures are asked for one a frame and drawn at once (a draw of
// one still loading waits for it); atlas members are drawn once their proxies are published. One run reports, per
// load, the median, 99th-percentile and longest frame, the longest main-thread wait for the loader and for the
// renderer lock, and the peak memory the load added; and the same frame figures with the loader idle, plus the
// decode time of one picture, which bounds a fair wait.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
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
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace {

using namespace TS50;

constexpr int kWidth = 1024, kHeight = 768, kPictures = 50;
constexpr int kIdleFrames = 300;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The pictures, written once into a temporary asset folder that the file layer registers.
class PictureFolder {
public:
    PictureFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "texloader-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        mRoot = pattern;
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
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    bool Ok() const { return !mRoot.empty(); }

private:
    std::filesystem::path mRoot, mOld;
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

TString PictureName(int i) { return TString::Format("pics/p%d.png", i); }

struct FrameFigures {
    std::vector<double> frames;
    double loaderWait = 0, lockWait = 0, peakBytes = 0;

    double Percentile(double p) const {
        if (frames.empty()) return 0;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
    }
    void Report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "_median_ms"] = Percentile(0.5);
        state.counters[prefix + "_p99_ms"] = Percentile(0.99);
        state.counters[prefix + "_longest_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
        state.counters[prefix + "_frames"] = static_cast<double>(frames.size());
        if (prefix == "idle") return;
        state.counters[prefix + "_loader_wait_ms"] = loaderWait;
        state.counters[prefix + "_lock_wait_ms"] = lockWait;
        state.counters[prefix + "_peak_MB"] = peakBytes / 1e6;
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
        mRenderer->BeginDraw();
        mRenderer->ClearZBuffer(1.0f);
        mRenderer->Begin2d();
        mRenderer->Get2dEffect()->SetBlendMode(kBlendNormal);
        for (int i = 0; i < 200; ++i)
            mSprite->Draw(TDrawSpec(
                TVec2(static_cast<float>((i * 37) % (kWidth - 64)), static_cast<float>((i * 53) % (kHeight - 64))),
                1.0f, 1.0f, TDrawSpec::kAnchor));
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const bool waits = drawn[i]->GetLoadState() == kAssetNotLoaded;
            const auto drawStart = Clock::now();
            drawn[i]->Draw(TDrawSpec(TVec2(static_cast<float>(i % 10) * 102.0f, static_cast<float>(i / 10) * 77.0f),
                                     1.0f, 0.1f, TDrawSpec::kAnchor));
            if (waits) figures.loaderWait = std::max(figures.loaderWait, MsSince(drawStart));
        }
        mRenderer->End2d();
        mRenderer->EndDraw(1);
        lock->Unlock();
        mDevice->Present(nullptr, nullptr, nullptr, nullptr);
        mFinish();
        figures.frames.push_back(MsSince(start));
    }

private:
    TRenderer* mRenderer;
    host::IDirect3DDevice9* mDevice;
    FinishFn mFinish;
    std::shared_ptr<TTexture> mSprite;
};

FrameFigures Idle(Game& game) {
    FrameFigures figures;
    for (int i = 0; i < kIdleFrames; ++i) game.Frame({}, figures);
    return figures;
}

// What one frame of a load draws, filled in before the frame; true once the load is over (that frame is the last).
using FrameStep = std::function<bool(std::vector<std::shared_ptr<TTexture>>& drawn)>;

// Frames with a fresh asset manager until the load started by start is over, and the memory the load added.
FrameFigures MeasureLoad(Game& game, const std::function<FrameStep()>& start) {
    FrameFigures figures;
    ResetPeakMemory();
    const double base = ResidentBytes("VmRSS:");
    auto manager = std::make_unique<TAssetManager>();
    RegisterTextureFactories(*manager);
    {
        FrameStep step = start();
        std::vector<std::shared_ptr<TTexture>> drawn;
        for (bool over = false; !over;) {
            over = step(drawn);
            game.Frame(drawn, figures);
            manager->ServiceLoader();
        }
    }
    figures.peakBytes = ResidentBytes("VmHWM:") - base;
    manager.reset();
    return figures;
}

// Plain textures: one more asked for each frame, all drawn; until every one has loaded.
FrameFigures LoadPlain(Game& game) {
    return MeasureLoad(game, [] {
        return [](std::vector<std::shared_ptr<TTexture>>& asked) {
            if (asked.size() < kPictures) asked.push_back(TTexture::Get(PictureName(static_cast<int>(asked.size()))));
            return asked.size() == kPictures && std::all_of(asked.begin(), asked.end(), [](const auto& t) {
                       return t->GetLoadState() != kAssetNotLoaded;
                   });
        };
    });
}

// An atlas of all the pictures: its members are drawn as their proxies appear.
FrameFigures BuildAtlas(Game& game) {
    return MeasureLoad(game, [] {
        std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
        for (int i = 0; i < kPictures; ++i) atlas->AddImage(PictureName(i));
        atlas->FinishAdding(false);
        return [atlas](std::vector<std::shared_ptr<TTexture>>& shown) {
            const bool built = atlas->GetLoadState() != kAssetNotLoaded;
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
            state.counters["picture_pixels_MB"] = double(kPictures) * kWidth * kHeight * 4 / 1e6;
        }
    }
    TRenderer::DestroyInstance();
}
BENCHMARK(BM_GameFramesWhileLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
