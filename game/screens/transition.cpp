/*
 * Plays two picture animations in turn, driven by a timer. The constructor loads both and starts
 * the fade out; StartFadeIn or the style flag merely sets mFadingIn, and the next tick starts the
 * other animation. The clock that decides on closing is separate from this and is started in Init
 * for the "fade" style.
 */
#include "game/screens/transition.h"

#include "core/base/debuglog.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/window/message.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"
#include "game/scene/levelimages.h"

namespace Brassmoor {

using TS50::TString;

namespace {

AniAnimation* Loaded(LevelImages& images, const char* name) {
    AniAnimation* animation = images.LoadAnimation(name);
    // An entry without layers has nothing to play, so it is taken out of the set again and the
    // caller gets null, as for a failed load.
    if (animation && animation->layers.empty()) {
        TS50::DebugOut(TString::Format("TTransition: %s has no animation \"%s\"", images.GetDir(), name));
        images.RemoveAnimation(name);
        return nullptr;
    }
    return animation;
}

}  // namespace

TS50::TWindow* TTransition::Create() { return new TTransition(); }

TTransition::TTransition() {
    if (TS50::TWindowManager* manager = TS50::GetWindowManager(); manager && manager->GetScript())
        mBindings.Bind(*manager->GetScript(), "StartFadeIn", this, &TTransition::StartFadeIn);
    mImages = std::make_unique<LevelImages>("levels/addimages");
    Loaded(*mImages, "fadein");
    if (AniAnimation* fadeOut = Loaded(*mImages, "fadeout")) {
        fadeOut->time = 0;
        fadeOut->playing = true;
    }
    mClock = TS50::MakeClock();
}

TTransition::~TTransition() = default;

bool TTransition::StartFadeIn() {
    mFadingIn = true;
    return false;
}

void TTransition::Init(TS50::TWindowStyle& style) {
    if (style.GetBool("fade", false)) {
        mFadingIn = true;
        // Stops the fade out begun by the constructor, so that the two do not play together.
        if (AniAnimation* fadeOut = mImages->FindAnimation("fadeout")) fadeOut->playing = false;
        mClock->Start();
    }
    TWindow::Init(style);
}

void TTransition::PostChildrenInit(TS50::TWindowStyle& style) {
    StartTimer(kTickMs, 1);
    TWindow::PostChildrenInit(style);
}

bool TTransition::OnTimer() {
    mImages->Update();
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) manager->Invalidate();
    // Also true again whenever "fadein" is found stopped, in which case it is rewound and
    // replayed.
    if (AniAnimation* fadeIn = mImages->FindAnimation("fadein"); fadeIn && mFadingIn && !fadeIn->playing) {
        fadeIn->time = 0;
        fadeIn->playing = true;
    }
    // At 980 ms the ticks go on; at 1000 ms the message is sent, and answering false ends them.
    if (mClock->GetTime() < kCloseAfterMs) return true;
    SendMessageUp(new TS50::TMessage(TS50::TMessage::kCloseWindow, kCloseMessage, nullptr));
    return false;
}

void TTransition::Draw() {
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (!renderer) return;
    TS50::TBegin2dGuard block(renderer->Begin2d());
    mImages->DrawImages();
    if (mImages->ropes) mImages->ropes->Draw(mImages->offset);
    mImages->DrawAnimations();
    mImages->DrawFx();
}

}  // namespace Brassmoor
