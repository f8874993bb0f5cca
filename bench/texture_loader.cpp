// 50 1024x768 PNG pictures loaded on the asset loader thread (as plain textures, or packed into an atlas) while the
// main thread keeps drawing frames at 1024x768 on the GL device. Reports the longest main-thread frame: the loader
// must not stall the frames. Each frame is presented and finished, as the frame loop does; a frame with nothing
// loading shows what the machine itself gives.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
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

// As the frame loop does: cleared, drawn, presented; then finished, so that the frame's time includes the
// rasterising a software device would otherwise defer to some later frame.
void DrawFrame(TRenderer* renderer, host::IDirect3DDevice9* device, FinishFn finish,
               const std::shared_ptr<TTexture>& sprite) {
    device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    renderer->BeginDraw();
    renderer->ClearZBuffer(1.0f);
    renderer->Begin2d();
    renderer->Get2dEffect()->SetBlendMode(kBlendNormal);
    for (int i = 0; i < 200; ++i)
        sprite->Draw(TDrawSpec(
            TVec2(static_cast<float>((i * 37) % (kWidth - 64)), static_cast<float>((i * 53) % (kHeight - 64))), 1.0f,
            1.0f, TDrawSpec::kAnchor));
    renderer->End2d();
    renderer->EndDraw(1);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    finish();
}

enum class Load { kNothing, kTextures, kAtlas };

// Nothing loaded gives the frames' own spread on this machine, to compare the longest loading frame with.
constexpr int kIdleFrames = 300;

void Run(benchmark::State& state, Load load) {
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
    std::shared_ptr<TTexture> sprite = TTexture::Create(64, 64, true, 0);
    using Clock = std::chrono::steady_clock;

    double longest = 0, total = 0, loads = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        auto manager = std::make_unique<TAssetManager>();
        RegisterTextureFactories(*manager);
        DrawFrame(renderer, device, finish, sprite);
        const auto start = Clock::now();
        std::vector<std::shared_ptr<TTexture>> textures;
        std::shared_ptr<TTextureAtlas> pack;
        if (load == Load::kAtlas) {
            pack = TTextureAtlas::Create("");
            for (int i = 0; i < kPictures; ++i) pack->AddImage(TString::Format("pics/p%d.png", i));
            pack->FinishAdding(false);
        } else if (load == Load::kTextures) {
            for (int i = 0; i < kPictures; ++i) textures.push_back(TTexture::Get(TString::Format("pics/p%d.png", i)));
        }
        int idleFrames = 0;
        auto loaded = [&] {
            if (load == Load::kNothing) return ++idleFrames > kIdleFrames;
            if (pack) return pack->GetLoadState() != kAssetNotLoaded;
            return std::all_of(textures.begin(), textures.end(),
                               [](const auto& t) { return t && t->GetLoadState() != kAssetNotLoaded; });
        };
        while (!loaded()) {
            const auto frameStart = Clock::now();
            DrawFrame(renderer, device, finish, sprite);
            manager->ServiceLoader();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
            longest = std::max(longest, ms);
            total += ms;
            ++frames;
        }
        loads += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        textures.clear();
        pack.reset();
        manager.reset();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0.0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["load_all_ms"] = loads / static_cast<double>(state.iterations());
    sprite.reset();
    TRenderer::DestroyInstance();
}

void BM_DrawWithoutLoading(benchmark::State& state) { Run(state, Load::kNothing); }
BENCHMARK(BM_DrawWithoutLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LoadTexturesWhileDrawing(benchmark::State& state) { Run(state, Load::kTextures); }
BENCHMARK(BM_LoadTexturesWhileDrawing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BuildAtlasWhileDrawing(benchmark::State& state) { Run(state, Load::kAtlas); }
BENCHMARK(BM_BuildAtlasWhileDrawing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
