/*
 * Plays an animation against a millisecond clock, and lets a proxy stand in for an animation whose
 * container loads only when first needed. A playback stores no position: elapsed time is the
 * clock, or the pause mark while paused, minus the start mark, so pausing and seeking work by
 * moving these marks. A proxy's duration, and type checks beyond its own ids, go through one
 * resolve step whose outcome is kept in the asset's load state.
 */
#include "core/anim/animation.h"

#include <algorithm>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"

namespace TS50 {

namespace {

// Unsigned 32-bit differences, so a wrapped clock still gives the right span.
float SecondsBetween(int from, int to) {
    return static_cast<float>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from)) / 1000.0f;
}

}  // namespace

// For a proxy the last test can load the container, because it asks for the real animation.
bool TAnimation::IsKindOf(TClassId id) const {
    if (id == ClassId() || id == TAsset::ClassId()) return true;
    std::shared_ptr<TAnimation> real = GetRealAnimation();
    return real && real->IsKindOf(id);
}

bool TProxyAnimation::Process() {
    DebugOut("TProxyAnimation::Process : TProxyAnimations should never try to load.");
    return false;
}

std::shared_ptr<TAnimation> TProxyAnimation::GetRealAnimation() const {
    // A proxy being destroyed answers nothing.
    if (weak_from_this().expired()) return nullptr;
    return Resolve();
}

float TProxyAnimation::GetDuration() {
    std::shared_ptr<TAnimation> real = Resolve();
    return real ? real->GetDuration() : 0.0f;
}

std::shared_ptr<TAnimation> TProxyAnimation::Resolve() const {
    auto* self = const_cast<TProxyAnimation*>(this);
    if (GetLoadState() == kAssetLoaded) return mResolved;
    if (GetLoadState() == kAssetFailed) return nullptr;
    if (mContainer->GetLoadState() == kAssetNotLoaded) mContainer->LoadNow();
    if (mContainer->GetLoadState() == kAssetLoaded) {
        const TString& name = GetName();
        // Both brackets stay in the name looked up: "a.dae<walk>x" gives open 5 and close 10, so
        // the six characters "<walk>".
        const std::int32_t open = name.FindChar('<', TStringFlags(TStringFlags::kBackwards));
        const std::int32_t close = name.FindChar('>', TStringFlags(TStringFlags::kBackwards));
        mResolved = AssetCast<TAnimation>(mContainer->FindAnyElement(name.Substring(open, close - open + 1)));
        self->SetLoadState(mResolved ? kAssetLoaded : kAssetFailed);
        return mResolved;
    }
    // A container that is neither loaded nor failed leaves the proxy unsettled, so a later call
    // tries again.
    if (mContainer->GetLoadState() == kAssetFailed) self->SetLoadState(kAssetFailed);
    return nullptr;
}

TAnimationInstance::TAnimationInstance(const TAnimationPtr& animation, const TClockPtr& clock)
    : mAnimation(animation), mClock(clock) {
    if (!mClock) {
        mClock = MakeClock();
        mClock->Start();
    }
    mStartTime = Now();
}

void TAnimationInstance::Update() {
    const int now = Now();
    if (now < mStartTime) mStartTime = Now();
}

float TAnimationInstance::GetTime() {
    const int now = Now();
    // Before the start the unsigned span would wrap to a huge value and clamp to the animation's
    // end, so this case is caught first.
    if (now < mStartTime || !mAnimation) return 0.0f;
    const float t = std::min(GetElapsed(), mAnimation->GetDuration());
    return t > 0.0f ? t : 0.0f;
}

void TAnimationInstance::Pause(bool pause) {
    if (pause) {
        if (!mPaused) {
            mPausedAt = Now();
            mPaused = true;
        }
    } else if (mPaused) {
        // Moves the start by the time spent paused: start 1000, paused at 3000 and resumed at 5000
        // gives start 3000, still 2 seconds in.
        mStartTime += Now() - mPausedAt;
        mPausedAt = 0;
        mPaused = false;
    }
}

float TAnimationInstance::GetElapsed() { return SecondsBetween(mStartTime, mPaused ? mPausedAt : Now()); }

void TAnimationInstance::Seek(float seconds) {
    seconds = std::max(seconds, 0.0f);
    const int now = Now();
    mStartTime = now - static_cast<int>(seconds * 1000.0f);
    // While paused, elapsed time is measured up to the pause mark, so the mark has to move
    // together with the start.
    if (mPaused) mPausedAt = now;
}

void TAnimationInstance::Stop() {
    mStartTime = static_cast<int>(GetElapsed() * 1000.0f);
    mPausedAt = 0;
    mPaused = false;
    mAnimation.reset();
}

}  // namespace TS50
