#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/anim/animation.h"
#include "core/base/tstring.h"

class TiXmlElement;

namespace TS50 {

class TAnimatedTexture;

// Keyframe times with a meaning of their own.
constexpr std::int32_t kKeyFramePause = -1;        // stop here until resumed
constexpr std::int32_t kKeyFrameDefaultTime = -2;  // last the timeline's (or instance's) default frame time

// One step of a timeline. Kinds: 0 show a frame and wait, 1 jump to a keyframe, 2 switch to another timeline,
// 3 run Lua, 4 keep the frame and wait, 5 comment.
struct T2dKeyFrame {
    enum Kind : std::int32_t { kFrame = 0, kJumpTo = 1, kSwitch = 2, kLua = 3, kWait = 4, kComment = 5 };
    std::int32_t time = kKeyFramePause;
    std::int32_t frame = 0;
    std::int32_t kind = kWait;
    TString name;
    TString argument;  // jump target, timeline name, Lua code or comment, by kind
};

// A 2D timeline: keyframes played by a T2dAnimationInstance.
class T2dAnimation : public TAnimation {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&T2dAnimation::ClassId); }
    const char* GetClassName() const override { return "T2dAnimation"; }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TAnimation::IsKindOf(id); }

    using TAnimation::TAnimation;

    virtual const std::vector<T2dKeyFrame>& GetKeyFrames() const = 0;
    // Index of the first keyframe of that name, -1 when none.
    virtual std::int32_t FindKeyFrame(const TString& name) const = 0;
    virtual std::int32_t GetFrameTime() const = 0;
    virtual void SetFrameTime(std::int32_t ms) = 0;
    // The animated texture whose timeline this is; empty when it is gone.
    virtual std::shared_ptr<TAnimatedTexture> GetOwner() const = 0;

    // Milliseconds: a pause is 0, the default time is defaultTime (or the frame time when that is also the
    // default marker), anything else as given.
    std::int32_t ResolveTime(std::int32_t time, std::int32_t defaultTime) const;
    // 0 for jumps, switches and Lua; otherwise the resolved time of the keyframe.
    std::int32_t KeyFrameDuration(const T2dKeyFrame& keyFrame, std::int32_t defaultTime) const;
};

// The timeline of a sprite animation file (or its built-in "main" timeline): keyframes in file order, a default
// frame time and a weak link back to the texture that owns it. Built whole, then read-only but for the frame
// time; shared by the texture and every instance playing it.
class TKeyFramedAnimation final : public T2dAnimation {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TKeyFramedAnimation::ClassId); }
    const char* GetClassName() const override { return "TKeyFramedAnimation"; }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || T2dAnimation::IsKindOf(id); }

    TKeyFramedAnimation(const TString& name, std::int32_t frameTime) : T2dAnimation(name), mFrameTime(frameTime) {}

    // Reads a "timeline" element: keyframes, then jump names resolved to "index;name" and the duration.
    static std::shared_ptr<TKeyFramedAnimation> ReadTimeline(const TiXmlElement& timeline);

    const std::vector<T2dKeyFrame>& GetKeyFrames() const override { return mKeyFrames; }
    std::int32_t FindKeyFrame(const TString& name) const override;
    std::int32_t GetFrameTime() const override { return mFrameTime; }
    void SetFrameTime(std::int32_t ms) override;
    std::shared_ptr<TAnimatedTexture> GetOwner() const override { return mOwner.lock(); }
    float GetDuration() override { return mDuration; }

    void SetOwner(const std::shared_ptr<TAnimatedTexture>& owner) { mOwner = owner; }
    void AddKeyFrame(const T2dKeyFrame& keyFrame) { mKeyFrames.push_back(keyFrame); }
    // Resolves named jump targets (unknown names jump to 0, logged) and computes the duration.
    void Finish();

private:
    void ComputeDuration();

    std::vector<T2dKeyFrame> mKeyFrames;
    float mDuration = 0.0f;
    std::int32_t mFrameTime;
    std::weak_ptr<TAnimatedTexture> mOwner;
};

}  // namespace TS50
