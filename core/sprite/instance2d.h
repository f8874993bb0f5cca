#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/anim/animation.h"
#include "core/anim/timeline.h"
#include "core/render/animatedtexture.h"

namespace TS50 {

class TScript;

// The script Lua keyframes run in (the window manager's); null while there is none, and then Lua keyframes
// run as keyframes without commands. Main thread only.
using TAnimationScriptSource = std::function<TScript*()>;
void SetAnimationScriptSource(TAnimationScriptSource source);
// Defines what keyframe code uses in the script: gAnimData, kTimePause, kTimeDefault, GotoFrame, GotoTimeline,
// Gosub and Returnsub. Every window script runs it once when it is made.
bool InstallAnimationLua(TScript& script);

// Plays one timeline of an animated texture against a clock: walks its keyframes, runs their jumps, timeline
// switches and Lua, and answers the texture frame to show. Lua keyframes see the instance as gAnimData[key]
// (and as thisAnim while they run), where key is GetLuaKey. A Lua keyframe whose run its budget stops, or that fails
// with a Lua error, is logged once and from then on runs as a keyframe without commands, in every instance that
// plays its timeline. Main thread
// only.
class T2dAnimationInstance final : public TAnimationInstance {
public:
    // Consecutive keyframes run in one update without any of them waiting before the run counts as a cycle
    // and playback stops.
    static constexpr std::int32_t kMaxInstantSteps = 1000;

    static std::shared_ptr<T2dAnimationInstance> Create(const TAnimationPtr& animation, const TClockPtr& clock);
    T2dAnimationInstance(const TAnimationPtr& animation, const TClockPtr& clock);
    ~T2dAnimationInstance() override;

    void Update() override;
    void SetAnimation(const TAnimationPtr& animation) override;
    // Rewinds to the start on the new clock.
    void SetClock(const TClockPtr& clock) override;
    // Resuming from a pause keyframe moves on past it.
    void Pause(bool pause) override;
    // Only rewinding is supported: any other time is logged and rewinds.
    void Seek(float seconds) override;

    // The texture frame to show; -1 before the first update.
    std::int32_t GetFrame() const { return mKeyFrameIndex == -1 ? -1 : mTextureFrame; }
    // Shows another texture frame until a keyframe sets one (a sprite's frame set by hand).
    void SetTextureFrame(std::int32_t frame) { mTextureFrame = frame; }
    // The texture of a timeline switched to by file name, handed over once.
    std::shared_ptr<TAnimatedTexture> TakeSwitchedTexture() { return std::move(mSwitchedTexture); }
    std::int32_t GetKeyFrameIndex() const { return mKeyFrameIndex; }
    bool IsActive() const { return mActive; }
    const std::shared_ptr<T2dAnimation>& GetTimeline() const { return mTimeline; }
    // "0x" and the instance's whole address in hexadecimal: its gAnimData key, unique among live instances.
    const TString& GetLuaKey() const { return mLuaKey; }

private:
    const T2dKeyFrame& KeyFrame(std::int32_t index) const;
    std::int32_t KeyFrameCount() const;
    std::int32_t KeyFrameDuration(const T2dKeyFrame& keyFrame) const;
    std::int32_t Step();
    // Runs Step until it asks to wait, guarding against keyframes that cycle without waiting.
    std::int32_t RunSteps();
    bool CheckEnd();
    bool SwitchToTimeline(const TString& name);
    std::int32_t RunLua(const T2dKeyFrame& keyFrame);
    TScript* MakeLuaData();

    std::shared_ptr<T2dAnimation> mTimeline;
    std::int32_t mLastUpdate;
    std::int32_t mRemaining = 0;
    std::int32_t mKeyFrameIndex = -1;
    std::int32_t mTextureFrame = -1;
    std::int32_t mDefaultFrameTime = kKeyFrameDefaultTime;
    bool mDelayed = false;
    std::int32_t mResumeIndex = 0;
    bool mActive = true;
    bool mLuaDataMade = false;
    bool mSwitched = false;
    std::int32_t mInstantSteps = 0;
    std::shared_ptr<TAnimatedTexture> mSwitchedTexture;
    TString mLuaKey;
};

}  // namespace TS50
