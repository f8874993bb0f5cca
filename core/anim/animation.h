#pragma once

#include <cstdint>
#include <memory>

#include "core/asset/asset.h"
#include "core/base/clock.h"
#include "core/base/tstring.h"

namespace google::protobuf {
class MessageLite;
}

namespace TS50 {

// Every animation, 2D timeline or 3D skeletal track, is an asset with a name and a length. Always held by
// shared pointers.
class TAnimation : public TAsset {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TAnimation::ClassId); }
    const char* GetClassName() const override { return "TAnimation"; }
    // Its own ids; otherwise what the animation it stands for (a proxy's) answers.
    bool IsKindOf(TClassId id) const override;
    // Its own ids only.
    bool IsA(TClassId id) const override { return id == ClassId() || id == TAsset::ClassId(); }

    explicit TAnimation(const TString& name) : mName(name) {}

    const TString& GetName() const { return mName; }
    // The animation a stand-in resolves to; empty for an animation that is itself real.
    virtual std::shared_ptr<TAnimation> GetRealAnimation() const { return nullptr; }
    // The length in seconds.
    virtual float GetDuration() = 0;
    // Writes the animation into a model file message; 2D animations write nothing.
    virtual void SaveToProtoBuf(google::protobuf::MessageLite* message) const { (void)message; }

    // The animation a textual reference "file<name>options" names: a timeline of an animated texture for ".xml"
    // and ".anm" files, else an animation of a model container. A container that has not loaded yet gives a
    // proxy that resolves later, unless noProxy (which loads the container now). Empty for references without
    // a '<' ... '>' pair, unknown files and unknown names. Defined with the animated textures
    // (core/render/animatedtexture.cpp), which it reaches for the texture timelines.
    static std::shared_ptr<TAnimation> GetFromReference(const TString& reference, bool noProxy);

private:
    TString mName;
};

using TAnimationPtr = std::shared_ptr<TAnimation>;

// Stands for an animation of a model container that was not loaded when the reference was made. Resolves at
// most once, on first use, by asking the container for the element named between the angle brackets.
class TProxyAnimation final : public TAnimation {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TProxyAnimation::ClassId); }
    const char* GetClassName() const override { return "TProxyAnimation"; }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TAnimation::IsKindOf(id); }
    bool IsA(TClassId id) const override { return IsKindOf(id); }

    TProxyAnimation(const TString& reference, std::shared_ptr<TAsset> container)
        : TAnimation(reference), mContainer(std::move(container)) {}

    // Never loaded by the loader: refuses with a log line.
    bool Process() override;
    std::shared_ptr<TAnimation> GetRealAnimation() const override;
    float GetDuration() override;
    // The animation, loading the container now when it has not loaded; empty when it failed or has no such
    // animation.
    std::shared_ptr<TAnimation> Resolve() const;

private:
    std::shared_ptr<TAsset> mContainer;
    mutable std::shared_ptr<TAnimation> mResolved;
};

// One playback of an animation against a clock: the clock time at which playback started and, while paused,
// the time it was paused at. Always held by a shared pointer. Times are the clock's milliseconds.
class TAnimationInstance : public std::enable_shared_from_this<TAnimationInstance> {
public:
    // Without a clock the instance makes and starts its own.
    TAnimationInstance(const TAnimationPtr& animation, const TClockPtr& clock);
    virtual ~TAnimationInstance() = default;
    TAnimationInstance(const TAnimationInstance&) = delete;
    TAnimationInstance& operator=(const TAnimationInstance&) = delete;

    // Brings playback up to the clock; the base only pulls the start back when the clock went backwards.
    virtual void Update();
    // Seconds played, clamped to 0..the animation's duration.
    virtual float GetTime();
    virtual void SetAnimation(const TAnimationPtr& animation) { mAnimation = animation; }
    // Start and pause marks stay as they are.
    virtual void SetClock(const TClockPtr& clock) { mClock = clock; }
    // Pausing at clock time 0 still pauses (a separate flag marks the pause, not the time).
    virtual void Pause(bool pause);
    // Seconds since the start, unclamped.
    virtual float GetElapsed();
    // A negative time counts as 0. A paused instance stays paused at the new place.
    virtual void Seek(float seconds);
    // Keeps the elapsed time as the start, unpauses and lets the animation go.
    virtual void Stop();

    const TAnimationPtr& GetAnimation() const { return mAnimation; }
    const TClockPtr& GetClock() const { return mClock; }
    bool IsPaused() const { return mPaused; }

protected:
    int Now() const { return mClock->GetTime(); }

private:
    TAnimationPtr mAnimation;
    int mStartTime = 0;
    int mPausedAt = 0;
    bool mPaused = false;
    TClockPtr mClock;
};

}  // namespace TS50
