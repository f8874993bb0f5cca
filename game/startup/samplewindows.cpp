#include "game/startup/samplewindows.h"

#include <memory>

#include "core/app/platform.h"
#include "core/particle/luaparticlesystem.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"
#include "core/window/message.h"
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

class TSamplePicture : public TWindow {
public:
    static TWindow* Create() { return new TSamplePicture(); }
    void Init(TWindowStyle& style) override {
        TWindow::Init(style);
        mPicture = TTexture::Get(style.GetString("image", ""));
    }
    void Draw() override {
        TRenderer* renderer = TRenderer::Instance();
        if (!mPicture || !renderer->Begin2d()) return;
        renderer->Get2dEffect()->SetTexture(mPicture);
        const float w = static_cast<float>(GetWidth()), h = static_cast<float>(GetHeight());
        const TVec2 corners[4] = {TVec2(0, 0), TVec2(w, 0), TVec2(w, h), TVec2(0, h)};
        const TVec2 uv[2] = {TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f)};
        TVertexColored quad[4];
        MakeQuadVertices(quad, corners, uv, 1.0f, TColor(1, 1, 1, 1));
        TVertexSet set;
        set.InitKind2(quad, 4);
        renderer->DrawVertices(kPrimTriangleFan, set);
        renderer->End2d();
    }

private:
    std::shared_ptr<TTexture> mPicture;
};

// Pressed when the button goes down and comes up over it, as a push button is.
class TSampleCloseBox : public TSampleBox {
public:
    static TWindow* Create() { return new TSampleCloseBox(); }
    bool OnMouseDown(const TWindowPoint&) override {
        SetCapture(true);
        return true;
    }
    bool OnMouseUp(const TWindowPoint& point) override {
        SetCapture(false);
        const bool inside = point.x >= 0 && point.y >= 0 && point.x < GetWidth() && point.y < GetHeight();
        TWindowManager* manager = GetWindowManager();
        if (inside && manager) manager->PostMessage(new TMessage(TMessage::kButtonPress, GetName(), this));
        return true;
    }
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
    manager->AddWindowType("SamplePicture", &TSamplePicture::Create);
    manager->AddWindowType("SampleCloseBox", &TSampleCloseBox::Create);
    manager->AddWindowType("SampleSprite", &TSampleSprite::Create);
    manager->AddWindowType("SampleEffect", &TSampleEffect::Create);
}

}  // namespace Brassmoor
