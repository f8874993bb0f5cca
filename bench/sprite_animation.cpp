// 1,000 animated sprites, each playing an eight-frame looping timeline of 64x64 frames cut from one sheet: the
// CPU time of one frame's animation update, and the frame time of updating and drawing them through the renderer
// on the GL device, interleaved with the sprite scene's plain GL yardstick drawing the same quads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/spritescene.h"
#include "core/base/clock.h"
#include "core/render/animatedtexture.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/sprite/animatedsprite.h"
#include "core/sprite/instance2d.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace {

using namespace TS50;
using namespace spritescene;

constexpr int kAnimatedSprites = 1000;
constexpr int kFrames = 8;

// Engine time moved by the benchmark: each frame is 16 ms of animation.
std::uint32_t gNow = 0;
std::uint32_t Now() { return gNow; }

// An animated texture made in memory: frames side by side in one sheet (a sheet only when drawing), and a "main"
// timeline that shows each for 100 ms and loops.
std::shared_ptr<TAnimatedTexture> MakeAnimation(bool withSheet) {
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Make("bench/walk.xml");
    TAnimatedTextureData& data = texture->GetData();
    if (withSheet) {
        data.sheet = TTexture::Create(kSize * kFrames, kSize, true, 0);
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        if (data.sheet->Lock(&pixels, &pitch, 2)) {
            const std::vector<std::uint32_t> texels = MakeTexels();
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize * kFrames; ++x) pixels[y * pitch + x] = texels[y * kSize + x % kSize];
            data.sheet->Unlock();
        }
    }
    auto main = std::make_shared<TKeyFramedAnimation>("main", 100);
    for (int i = 0; i < kFrames; ++i) {
        TAnimationFrame frame;
        frame.x = i * kSize;
        frame.width = frame.height = kSize;
        data.frames.push_back(frame);
        data.frameTextures.push_back(withSheet ? TProxyTexture::Create(TString::Format("bench/walk.xml[%d]", i),
                                                                       TRect(i * kSize, 0, (i + 1) * kSize, kSize),
                                                                       data.sheet, false)
                                               : nullptr);
        T2dKeyFrame keyFrame;
        keyFrame.kind = T2dKeyFrame::kFrame;
        keyFrame.frame = i;
        keyFrame.time = kKeyFrameDefaultTime;
        main->AddKeyFrame(keyFrame);
    }
    T2dKeyFrame loop;
    loop.kind = T2dKeyFrame::kJumpTo;
    loop.argument = "0";
    main->AddKeyFrame(loop);
    main->Finish();
    main->SetOwner(texture);
    data.timelines["main"] = main;
    texture->SetLoadState(kAssetLoaded);
    return texture;
}

// The sprites at the scene's corners, each started at another point of the timeline.
class AnimatedScene {
public:
    explicit AnimatedScene(bool withSheet) : previous_(SetEngineTimeSource(&Now)), texture_(MakeAnimation(withSheet)) {
        clock_ = MakeClock();
        clock_->Start();
        int i = 0;
        for (const auto& corner : SpriteCorners(kAnimatedSprites)) {
            std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
            sprite->SetTexture(texture_);
            sprite->SetClock(clock_);
            sprite->PlayAnimation("main");
            sprite->spec = TDrawSpec(TVec2(corner.first, corner.second), 1.0f, 1.0f, 0);
            gNow += 7 * static_cast<std::uint32_t>(i++ % 13);
            sprite->Advance();
            sprites_.push_back(std::move(sprite));
        }
    }
    ~AnimatedScene() {
        sprites_.clear();
        SetEngineTimeSource(previous_);
    }

    void Update() {
        gNow += 16;
        for (const auto& sprite : sprites_) sprite->Advance();
    }
    void Draw() {
        const TDrawSpec root(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (const auto& sprite : sprites_) sprite->Draw(root, 0);
    }
    std::int32_t FrameOfFirst() const { return sprites_.front()->GetFrame(); }
    // Every frame has a texture to draw with.
    bool CanDraw() const {
        for (std::int32_t i = 0; i < kFrames; ++i)
            if (!texture_->GetFrameTexture(i)) return false;
        return true;
    }

private:
    TTimeSource previous_;
    std::shared_ptr<TAnimatedTexture> texture_;
    TClockPtr clock_;
    std::vector<std::shared_ptr<TAnimatedSprite>> sprites_;
};

void BM_SpriteAnimationUpdate(benchmark::State& state) {
    AnimatedScene scene(false);
    for (auto _ : state) {
        scene.Update();
        benchmark::DoNotOptimize(scene.FrameOfFirst());
    }
    state.counters["sprites"] = kAnimatedSprites;
}
BENCHMARK(BM_SpriteAnimationUpdate)->Unit(benchmark::kMicrosecond);

// The animated sprites through the renderer on the GL device of an offscreen window of its own.
class AnimatedVariant final : public Variant {
public:
    AnimatedVariant() : Variant("animated") {
        video_ = host::testing::OpenOffscreenVideo("sprite animation bench", kWidth, kHeight);
        if (!video_) return;
        renderHost_ = std::make_unique<testing::DeviceRenderHost>(video_->Direct3D(), video_->Device());
        renderHost_->Install();
        renderer_ = testing::StartRenderer(kWidth, kHeight);
        scene_ = std::make_unique<AnimatedScene>(true);
    }
    ~AnimatedVariant() override {
        if (!video_) return;
        video_->Window().MakeCurrent();
        scene_.reset();
        TRenderer::DestroyInstance();
    }

    bool TimeBlock(Pacing pacing, int frames, std::vector<double>* milliseconds) override {
        if (!scene_ || !scene_->CanDraw() || !video_->Window().MakeCurrent()) return false;
        TimeGlBlock(
            pacing, frames, host::testing::GlFinish(*video_), nullptr, [&] { Frame(); }, milliseconds);
        return true;
    }

private:
    void Frame() {
        host::IDirect3DDevice9* device = video_->Device();
        device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        renderer_->BeginDraw();
        renderer_->Begin2d();
        renderer_->Get2dEffect()->SetTextureFilter(0);
        scene_->Update();
        scene_->Draw();
        renderer_->End2d();
        renderer_->EndDraw(1);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    std::unique_ptr<host::video::VideoHost> video_;
    std::unique_ptr<testing::DeviceRenderHost> renderHost_;
    TRenderer* renderer_ = nullptr;
    std::unique_ptr<AnimatedScene> scene_;
};

void BM_SpriteAnimationGl(benchmark::State& state) {
    std::vector<std::unique_ptr<Variant>> variants;
    variants.push_back(std::make_unique<AnimatedVariant>());
    variants.push_back(std::make_unique<PlainGlVariant>("plain", kYardstick, Sprites(state), Linear(state)));
    RunInterleaved(state, variants);
}
BENCHMARK(BM_SpriteAnimationGl)
    ->ArgNames({"sprites", "paced", "linear"})
    ->Args({kAnimatedSprites, kBracketed, 0})
    ->Args({kAnimatedSprites, kPaced, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);

}  // namespace
