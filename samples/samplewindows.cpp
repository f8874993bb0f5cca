/*
 * Defines three simple windows and the table that maps their type names to factory functions. Each
 * reads its style once in Init and draws from what it kept; a sprite or effect that could not be
 * loaded leaves its window empty.
 */
#include "samples/samplewindows.h"

#include <memory>

#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"
#include "game/effects/fxsprite.h"
#include "samples/startsprite.h"

namespace Brassmoor {

using namespace TS50;

namespace {

class TSampleBox : public TWindow {
public:
    static TWindow* Create() { return new TSampleBox(); }
    void Init(TWindowStyle& style) override {
        TWindow::Init(style);
        // Opaque white when the style gives no color.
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
        // The centre is taken from the window's size at Init, so a later resize does not move the
        // animation.
        mSprite = TStartSprite::Load(name.CStr(), GetWidth() * 0.5f, GetHeight() * 0.5f);
    }
    void Draw() override {
        if (mSprite) mSprite->Draw();
    }

private:
    std::unique_ptr<TStartSprite> mSprite;
};

// The particle effect script named by "effect", emitting from the middle of the window's bottom edge. The effect
// sprites' own task advances it.
class TSampleEffect : public TWindow {
public:
    static TWindow* Create() { return new TSampleEffect(); }
    void Init(TWindowStyle& style) override {
        TWindow::Init(style);
        mEffect = CreateFxSprite(1, style.GetString("effect", ""));
        // An effect without a spec path is dropped here, and Draw then returns at once.
        if (mEffect->GetSpecPath().IsEmpty()) mEffect.reset();
    }
    void Draw() override {
        if (!mEffect) return;
        TRenderer* renderer = TRenderer::Instance();
        TBegin2dGuard block(renderer->Begin2d());
        if (!renderer->Is2d()) return;
        // Set on each draw, so the emitter follows the window's size: a 200 by 100 window puts it
        // at (100, 100).
        mEffect->particleOffset = TVec3(GetWidth() * 0.5f, static_cast<float>(GetHeight()), 0.0f);
        mEffect->Draw(TDrawSpec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), -1);
    }

private:
    std::shared_ptr<TFxSprite> mEffect;
};

// The factories are static because the table holds plain function pointers; each returns a new
// window that the caller must take over.
const WindowType kSampleWindowTypes[] = {
    {"SampleBox", &TSampleBox::Create},
    {"SampleSprite", &TSampleSprite::Create},
    {"SampleEffect", &TSampleEffect::Create},
};

}  // namespace

WindowTypeTable SampleWindowTypes() { return TableOf(kSampleWindowTypes); }

}  // namespace Brassmoor
