// 10,000 living particles, updated and drawn every frame: the update alone (its CPU time per frame), update and
// draw through the renderer on the recording device (the engine's CPU cost), and on the GL device interleaved
// with the plain GL yardstick of bench/spritescene.h drawing as many 64x64 quads, so that their ratio is measured
// under the same machine load.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/devicescene.h"
#include "bench/spritescene.h"
#include "core/particle/luaparticlesystem.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace {

using namespace TS50;
using namespace spritescene;

constexpr int kParticles = 10000;
constexpr int kFrameMilliseconds = 16;

// 10,000 particles spread over the screen, drifting, fading out and in again on a five-second cycle of their age.
// Each draws the 64x64 sprite texture at the sprite scene's alpha.
constexpr const char* kEffect = R"(
    RequireVelocity()
    pAge = Allocate(1)
    SetNumParticles(10000)
    pPosition:Init(fRange(Vec2(32, 32), Vec2(992, 736)))
    pVelocity:Init(f2dRadius(fRange(5, 20)))
    pColor:Init(Color(1, 1, 1, 0.75))
    pAge:Init(fRange(0, 4000))
    pPosition:Anim(pPosition + fTimeScale(pVelocity))
    pAge:Anim(fSelect(fLess(pAge, 5000), pAge - 5000, pAge) + fAge())
    pColor:Anim(fAlpha(pColor, fFade(pAge, 0.75, 4000, 0.75, 1000, 0)))
    function Update(seconds) CreateParticles(10000 - GetParticleCount()) end
)";

std::unique_ptr<TLuaParticleSystem> MakeEffect() {
    auto system = std::make_unique<TLuaParticleSystem>();
    system->LoadSource(kEffect);
    system->Update(kFrameMilliseconds);
    return system;
}

void BM_ParticlesUpdate(benchmark::State& state) {
    auto system = MakeEffect();
    for (auto _ : state) system->Update(kFrameMilliseconds);
    state.counters["live_particles"] = system->GetLivingCount();
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMillisecond);

// The effect through the renderer on a device: each frame updates and draws it.
class ParticleScene {
public:
    // filter: the 2D effect's texture filter, 0 point (as the yardstick without "linear"), 1 linear.
    ParticleScene(host::IDirect3D9* d3d, host::IDirect3DDevice9* device, int filter, bool clear)
        : device_(device), renderHost_(d3d, device), filter_(filter), clear_(clear) {
        renderHost_.Install();
        renderer_ = testing::StartRenderer(kWidth, kHeight);
        texture_ = std::make_shared<SpriteTexture>(device);
        system_ = MakeEffect();
        system_->GetRenderer()->SetTexture(texture_);
        Frame();
    }
    ~ParticleScene() {
        system_.reset();
        texture_.reset();
        TRenderer::DestroyInstance();
    }

    void Frame() {
        if (clear_) device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        system_->Update(kFrameMilliseconds);
        renderer_->BeginDraw();
        renderer_->ClearZBuffer(1.0f);
        renderer_->Begin2d();
        renderer_->Get2dEffect()->SetTextureFilter(filter_);
        system_->Render(TVec3(0.0f, 0.0f, 0.0f));
        renderer_->End2d();
        renderer_->EndDraw(1);
        if (clear_) device_->Present(nullptr, nullptr, nullptr, nullptr);
    }
    int Living() const { return system_->GetLivingCount(); }

private:
    host::IDirect3DDevice9* device_;
    testing::DeviceRenderHost renderHost_;
    TRenderer* renderer_ = nullptr;
    std::shared_ptr<TTexture> texture_;
    std::unique_ptr<TLuaParticleSystem> system_;
    int filter_;
    bool clear_;
};

void BM_ParticlesRecording(benchmark::State& state) {
    host::Direct3D9* d3d = host::Direct3DCreate9();
    host::D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    host::RecordingDevice* device = host::RecordingDevice::Create(d3d->GetAdapter(), params);
    {
        ParticleScene scene(d3d, device, 1, false);
        for (auto _ : state) scene.Frame();
        state.counters["live_particles"] = scene.Living();
    }
    device->Release();
    d3d->Release();
}
BENCHMARK(BM_ParticlesRecording)->Unit(benchmark::kMillisecond);

void BM_ParticlesGl(benchmark::State& state) {
    std::vector<std::unique_ptr<Variant>> variants;
    variants.push_back(std::make_unique<DeviceVariant<ParticleScene>>("particles", Linear(state) ? 1 : 0, true));
    variants.push_back(std::make_unique<PlainGlVariant>("plain", kYardstick, Sprites(state), Linear(state)));
    RunInterleaved(state, variants);
}
BENCHMARK(BM_ParticlesGl)
    ->ArgNames({"sprites", "paced", "linear"})
    ->Args({kParticles, kBracketed, 0})
    ->Args({kParticles, kPaced, 0})
    ->Args({kParticles, kBracketed, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);

}  // namespace
