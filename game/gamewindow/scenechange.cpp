#include "game/gamewindow/scenechange.h"

#include <algorithm>
#include <cmath>

#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "game/effects/fxsprite.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "game/scene/scenename.h"
#include "game/scene/world/sky.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr float kSlideStepPerMs = 0.0015f;
constexpr float kSlideStepMost = 0.05f;

}  // namespace

TString CheckedSceneName(const TString& level, const char* from) {
    if (IsSceneName(level)) return level;
    TS50::DebugOut(TString::Format("TGame: scene name \"%s\" from %s is not allowed; opening \"%s\"",
                                   TS50::EscapeForLog(level), from, kFirstScene));
    return kFirstScene;
}

SceneChange::SceneChange(Host& host, SceneSlots& current, Sky& sky) : mHost(host), mCurrent(current), mSky(sky) {}

SceneChange::~SceneChange() {
    // Each logic before its pictures; the window's teardown has committed and finished them.
    mRetired.logic.reset();
    mNext.logic.reset();
}

void SceneChange::Ask(const TString& level, int dx, int dy) {
    mPhase = Phase::kAsked;
    mAskedLevel = level;
    mAskedDx = dx;
    mAskedDy = dy;
}

void SceneChange::Start(const TString& wanted, int dx, int dy) {
    // The change runs from here: another one asked for is refused until its slide has ended.
    mPhase = Phase::kBuilding;
    mNextLevel = CheckedSceneName(wanted, "a scene change");
    mSlideVector = TVec2(static_cast<float>(dx), static_cast<float>(dy));
    PlayGameSound("sfxLvlChange");
    mHost.SceneDecided(mNextLevel);
    mHost.SwitchAmbient(mNextLevel);
    mNext.images = std::make_unique<LevelImages>(LevelFolder(mNextLevel), LevelImages::Build::kInSteps);
    mBuildStep = BuildStep::kEntries;
}

void SceneChange::Arrive(const TString& level) {
    mPhase = Phase::kBuilding;
    mNextLevel = level;
    mSlideVector = TVec2();
    mNext.images = std::make_unique<LevelImages>(LevelFolder(mNextLevel), LevelImages::Build::kInSteps);
    mBuildStep = BuildStep::kEntries;
}

void SceneChange::Build() {
    switch (mBuildStep) {
        case BuildStep::kEntries:
            // The first scene shares the loader with the window's own pictures, asked for with it.
            if (mNext.images->BuildStep(mCurrent.images ? LevelImages::kStepPixels : LevelImages::kStepPixels / 2)) {
                TS50::DebugOut("LevelImages Init...");
                mBuildStep = BuildStep::kSpark;
            }
            return;
        case BuildStep::kSpark:
            mNext.spark = CreateFxSprite(1, kSparkEffect);
            mBuildStep = BuildStep::kLogic;
            return;
        case BuildStep::kLogic:
            mNext.logic = mHost.MakeLogic(mNextLevel, *mNext.images, true);
            mBuildStep = BuildStep::kStart;
            return;
        case BuildStep::kStart:
            break;
    }
    // The start may ask for a puzzle (opened when the slide ends) or another change (refused); neither may touch
    // the slots being built. The pictures' clock starts over, so that the animations it starts begin now, as they
    // would in a scene built at once.
    mPhase = Phase::kStarting;
    mNext.images->ResetAnimations();
    mNext.logic->RunStart();
    TS50::DebugOut("LevelLogic Init...");
    if (!mCurrent.images) {
        TakeArrived();
        return;
    }
    mNext.images->offset = mSlideVector;
    mPhase = Phase::kSliding;
    mSlidePhase = 0.0f;
    mSky.Scroll(TVec2(-mSlideVector.x, -mSlideVector.y));
}

void SceneChange::Tick(int elapsedMs) {
    // The slide moves from the tick after the one that built the scene, as from the tick after a change at once.
    const bool sliding = mPhase == Phase::kSliding;
    if (mPhase == Phase::kAsked) {
        Start(mAskedLevel, mAskedDx, mAskedDy);
    } else if (mPhase == Phase::kBuilding) {
        Build();
    }
    // Before the slide step: the tick that ends a slide does no more than that.
    ReleaseRetiredPart();
    if (sliding) SlideStep(elapsedMs);
}

void SceneChange::UpdateNext() {
    if (mPhase == Phase::kSliding && mNext.images) mNext.images->Update();
}

void SceneChange::DrawNext() {
    if (mPhase == Phase::kSliding && mNext.images) mNext.images->DrawAll();
}

void SceneChange::SlideStep(int elapsedMs) {
    mSlidePhase += std::min(static_cast<float>(std::max(elapsedMs, 0)) * kSlideStepPerMs, kSlideStepMost);
    if (mSlidePhase >= TS50::kPi) {
        EndSlide();
        return;
    }
    const float k = 0.5f + 0.5f * std::cos(mSlidePhase);
    // Whole pixels: a picture between pixels is filtered on every texel, which costs the software renderer a slower
    // path for the same look; the two scenes keep abutting since the slide vector is whole too.
    const TVec2 moved(-mSlideVector.x * (1.0f - k), -mSlideVector.y * (1.0f - k));
    const TVec2 out(std::round(moved.x), std::round(moved.y));
    mCurrent.images->offset = out;
    mCurrent.logic->GetTips().screenOffset = out;
    mNext.images->offset = TVec2(out.x + mSlideVector.x, out.y + mSlideVector.y);
    mSky.SetSlide(TVec2(std::round(moved.x * 0.5f), std::round(moved.y * 0.5f)));
}

void SceneChange::EndSlide() {
    mPhase = Phase::kIdle;
    mSlidePhase = 0.0f;
    // The new scene takes the slots first: timers the old logic fires as it goes must find the new scene current.
    std::unique_ptr<LevelLogic> oldLogic = std::move(mCurrent.logic);
    std::unique_ptr<LevelImages> oldImages = std::move(mCurrent.images);
    mCurrent.images = std::move(mNext.images);
    mCurrent.logic = std::move(mNext.logic);
    mCurrent.images->offset = TVec2();
    mHost.FinishLogic(*oldLogic);
    // Hints the old scene caught or spent during the slide are stored; the new meter was read before it.
    mCurrent.logic->GetTips().ReadStoredCount();
    ReleaseRetired();
    mRetired.logic = std::move(oldLogic);
    mRetired.images = std::move(oldImages);
    mRetired.spark = std::move(mCurrent.spark);
    // The commit waits for the disk (milliseconds): it comes in the next tick, the first at rest.
    mRetired.commitPending = true;
    mSky.Commit();
    mCurrent.spark = mNext.spark ? std::move(mNext.spark) : CreateFxSprite(1, kSparkEffect);
    mNext.spark.reset();
}

void SceneChange::TakeArrived() {
    mPhase = Phase::kIdle;
    mCurrent.images = std::move(mNext.images);
    mCurrent.logic = std::move(mNext.logic);
    mCurrent.spark = mNext.spark ? std::move(mNext.spark) : CreateFxSprite(1, kSparkEffect);
    mNext.spark.reset();
}

bool SceneChange::ReleaseRetiredPart() {
    if (mRetired.commitPending) {
        mRetired.commitPending = false;
        mHost.CommitProgress();
        return true;
    }
    // The logic first: it refers to its pictures.
    if (mRetired.logic) {
        mRetired.logic.reset();
        return true;
    }
    if (mRetired.images) {
        if (!mRetired.images->ReleaseLastEffect()) mRetired.images.reset();
        return true;
    }
    if (mRetired.spark) {
        mRetired.spark.reset();
        return true;
    }
    return false;
}

void SceneChange::Drop() {
    ReleaseRetired();
    mNext.logic.reset();
    mNext.images.reset();
    mNext.spark.reset();
    mPhase = Phase::kIdle;
}

}  // namespace Brassmoor
