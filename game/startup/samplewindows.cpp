#include "game/startup/samplewindows.h"

#include <memory>

#include "core/app/platform.h"
#include "core/particle/luaparticlesystem.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"
#include "game/startup/startsprite.h"

namespace Brassmoor {

using namespace TS50;

namespace {

class TSampleBox : public TWindow {
public:
    static TWindow* Create() { return new TSampleBox(); }
    void Init(TWindowStyle& style) override {
        TWindow::Init(style);
        mColor = style.GetColor("color", TColor(1, 1, 1, 1));
    }
    void Draw() override { TRenderer::Instance()->FillRect(GetClientRect(), mColor, nullptr); }

private:
    TColor mColor;
};

// The animation named by "animation", played on a loop in the middle of the window.
class TSampleSprite : public TWindow {
public:
    static TWindow* Create() { return new TSampleSprite(); }
    void Init(TWindowStyle& style) override {
        TWindow::Init(style);
        const TString name = style.GetString("animation", "");
        mSprite = TStartSprite::Load(name.CStr(), GetWidth() * 0.5f, GetHeight() * 0.5f);
    }
    void Draw() override {
        if (mSprite) mSprite->Draw();
    }

private:
    std::unique_ptr<TStartSprite> mSprite;
};

// The particle effect script named by "effect", emitting from the middle of the window's bottom edge. It advances
// in fixed steps of the platform clock, whatever the frame rate.
class TSampleEffect : public TWindow {
public:
    static TWindow* Create() { return new TSampleEffect(); }
    void Init(TWindowStyle& style) override {
        TWindow::Init(style);
        mEffect = std::make_unique<TLuaParticleSystem>();
        if (!mEffect->Load(style.GetString("effect", ""))) mEffect.reset();
    }
    void Draw() override {
        if (!mEffect) return;
        Advance();
        TRenderer* renderer = TRenderer::Instance();
        TBegin2dGuard block(renderer->Begin2d());
        if (!renderer->Is2d()) return;
        mEffect->Render(TVec3(GetWidth() * 0.5f, static_cast<float>(GetHeight()), 0.0f));
    }

private:
    static constexpr std::uint32_t kStepMs = 12;
    static constexpr int kMostStepsPerFrame = 4;

    void Advance() {
        const TPlatform* platform = GetPlatform();
        const std::uint32_t now = platform ? platform->GetTime() : 0;
        if (!mStarted) {
            mStarted = true;
            mLastMs = now;
        }
        int steps = 0;
        while (now - mLastMs >= kStepMs && steps++ < kMostStepsPerFrame) {
            mEffect->Update(kStepMs);
            mLastMs += kStepMs;
        }
        // After a long stall, catch up with the clock instead of fast-forwarding the effect.
        if (now - mLastMs >= kStepMs) mLastMs = now;
    }

    std::unique_ptr<TLuaParticleSystem> mEffect;
    std::uint32_t mLastMs = 0;
    bool mStarted = false;
};

}  // namespace

void RegisterSampleWindows() {
    TWindowManager* manager = GetWindowManager();
    if (!manager) return;
    manager->AddWindowType("SampleBox", &TSampleBox::Create);
    manager->AddWindowType("SampleSprite", &TSampleSprite::Create);
    manager->AddWindowType("SampleEffect", &TSampleEffect::Create);
}

}  // namespace Brassmoor
