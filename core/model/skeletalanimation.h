#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/anim/animation.h"
#include "core/base/vec.h"

namespace TsProtoBuf {
class SkeletalAnimation;
}

namespace TS50 {

// An animation that poses bones: asked for one bone at one time, it answers a rotation, a translation and a scale.
class T3dAnimation : public TAnimation {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&T3dAnimation::ClassId); }
    const char* GetClassName() const override { return "T3dAnimation"; }
    // Its own id, TAnimation's, or what the animation a proxy stands for answers.
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TAnimation::IsKindOf(id); }
    bool IsA(TClassId id) const override { return IsKindOf(id); }

    using TAnimation::TAnimation;

    // The pose of the bone with that id at the time (seconds, held to 0 .. duration); false, leaving the outputs
    // alone, when the animation does not move that bone.
    virtual bool Sample(const TString& boneId, float time, TVec4& rotation, TVec3& translation, TVec3& scale) = 0;
    // Keys per second.
    virtual float GetKeyRate() const = 0;
};

using T3dAnimationPtr = std::shared_ptr<T3dAnimation>;

// The keys of one bone, evenly spaced over the animation; the three lists have one length.
struct TAnimationChannel {
    TString bone;  // the bone's id
    std::vector<TVec4> rotations;
    std::vector<TVec3> translations;
    std::vector<TVec3> scales;
};

// Key-framed bone channels of a model file. Complete when made and never changed afterwards.
class TSkeletalAnimation final : public T3dAnimation {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TSkeletalAnimation::ClassId); }
    const char* GetClassName() const override { return "TSkeletalAnimation"; }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || T3dAnimation::IsKindOf(id); }
    bool IsA(TClassId id) const override { return IsKindOf(id); }

    TSkeletalAnimation(const TString& name, std::vector<TAnimationChannel> channels, float duration);

    // The animation of the message, cached as baseName<name>. A channel whose three key lists differ in length is
    // left out with a log line.
    static std::shared_ptr<TSkeletalAnimation> CreateFromProtoBuf(const TString& baseName,
                                                                  const TsProtoBuf::SkeletalAnimation& message);

    bool Process() override { return GetLoadState() == kAssetLoaded; }
    float GetDuration() override { return mDuration; }
    // Writes into a TsProtoBuf::SkeletalAnimation; any other message is left alone.
    void SaveToProtoBuf(google::protobuf::MessageLite* message) const override;
    void SaveToProtoBuf(TsProtoBuf::SkeletalAnimation& message) const;

    // Keys are found at the rate of the first channel with two or more keys; a channel with fewer keys holds its
    // last one, and a channel without keys answers nothing.
    bool Sample(const TString& boneId, float time, TVec4& rotation, TVec3& translation, TVec3& scale) override;
    // The key count of the first channel with two or more rotation keys; 0 when there is none.
    std::int32_t GetKeyCount() const;
    // GetKeyCount / duration; 0 when the duration is not positive or so small that the rate would not be a finite
    // number, so that every sample answers key 0.
    float GetKeyRate() const override;

    const std::vector<TAnimationChannel>& GetChannels() const { return mChannels; }

private:
    std::vector<TAnimationChannel> mChannels;
    float mDuration;
};

// The 3D animation an animation is or, for a proxy, stands for; empty otherwise.
T3dAnimationPtr AsT3dAnimation(const TAnimationPtr& animation);

// Loop modes of a 3D animation instance.
constexpr std::int32_t kLoopWrap = 0;
constexpr std::int32_t kLoopOnce = 1;
constexpr std::int32_t kLoopMirror = 2;  // and every other value

// Where a looping animation of that duration stands after t seconds (t outside 0 .. duration): wrapped round
// (kLoopWrap) or played back and forth (any other mode). 0 for a duration that is not positive.
float LoopAnimationTime(float t, float duration, std::int32_t loopMode);

// One playback of a 3D animation, blended into a skeleton's pose with a weight (0 leaves it out).
class T3dAnimationInstance final : public TAnimationInstance {
public:
    // The animation "file<name>" refers to (its file loaded now), started startTime seconds in; an instance
    // without animation when the reference names none. Without a clock the instance makes and starts its own.
    static std::shared_ptr<T3dAnimationInstance> Create(const TString& reference, std::int32_t loopMode,
                                                        float startTime, float weight, const TClockPtr& clock);

    T3dAnimationInstance(const TAnimationPtr& animation, std::int32_t loopMode, float startTime, float weight,
                         const TClockPtr& clock);

    // Seconds into the animation: the elapsed time inside 0 .. duration, else per the loop mode (play once holds
    // the ends). 0 for an animation without a positive duration.
    float GetTime() override;

    float GetWeight() const { return mWeight; }
    void SetWeight(float weight) { mWeight = weight; }
    std::int32_t GetLoopMode() const { return mLoopMode; }
    void SetLoopMode(std::int32_t loopMode) { mLoopMode = loopMode; }

private:
    float mWeight;
    std::int32_t mLoopMode;
};

using T3dAnimationInstancePtr = std::shared_ptr<T3dAnimationInstance>;

}  // namespace TS50
