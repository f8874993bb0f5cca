/*
 * Checks how a skeletal animation is sampled, saved and loaded, and how playing time is mapped
 * into its duration. Channel makes keys whose pose follows from their index, so ExpectKey can test
 * a sample against one number, whole or fractional. The message tests save such an animation,
 * change or reparse the message and load it again. The loop tests cover the time mapping first as
 * a plain function and then through an instance driven by a clock that the test sets by hand.
 */
#include "core/model/skeletalanimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/model/quat.h"
#include "proto/p3d.pb.h"
#include "tests/core/model/modeltestsupport.h"

namespace TS50::testing {
namespace {

TVec4 AboutZ(float degrees) {
    const float half = degrees * 3.14159265358979f / 360.0f;
    return TVec4(0.0f, 0.0f, std::sin(half), std::cos(half));
}

// A channel whose key k turns 30k degrees about z, stands at (k, 0, 0) and scales by 1 + k.
TAnimationChannel Channel(const char* bone, int keys) {
    // The three lists grow together, since loading drops a channel whose key counts differ.
    TAnimationChannel channel;
    channel.bone = bone;
    for (int k = 0; k < keys; ++k) {
        channel.rotations.push_back(AboutZ(30.0f * k));
        channel.translations.emplace_back(static_cast<float>(k), 0.0f, 0.0f);
        channel.scales.emplace_back(1.0f + k, 1.0f + k, 1.0f + k);
    }
    return channel;
}

// A failed sample is reported but doesn't stop the test, so the caller then compares a default
// pose and may report further failures.
Pose SampleOf(TSkeletalAnimation& animation, const char* bone, float time) {
    Pose pose;
    EXPECT_TRUE(animation.Sample(bone, time, pose.rotation, pose.translation, pose.scale)) << bone << " at " << time;
    return pose;
}

// Key k of Channel, or the point a of the way from key k to key k + 1.
void ExpectKey(const Pose& pose, float k, const std::string& label) {
    // A fractional k works because translation and scale are linear in k and the turns share one
    // axis. For k = 1.5 this expects x = 1.5, a scale of 2.5 and 45 degrees.
    EXPECT_NEAR(pose.translation.x, k, kTolerance) << label;
    EXPECT_NEAR(pose.scale.y, 1.0f + k, kTolerance) << label;
    const TVec4 expected = AboutZ(30.0f * k);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pose.rotation[i], expected[i], kTolerance) << label;
}

TEST(SkeletalAnimationSample, FindsKeysAtTheRateOfTheFirstMultiKeyChannel) {
    // Two seconds, four keys: two keys a second; the last key is reached at 1.5 s and held.
    TSkeletalAnimation animation("walk", {Channel("hip", 4)}, 2.0f);
    EXPECT_EQ(animation.GetKeyCount(), 4);
    EXPECT_FLOAT_EQ(animation.GetKeyRate(), 2.0f);
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f}, {0.5f, 1.0f}, {0.75f, 1.5f}, {1.5f, 3.0f}, {2.0f, 3.0f}, {-1.0f, 0.0f}, {7.0f, 3.0f},
    };
    // The key position is time times rate, held within the first and last key: 0.75 s * 2 = 1.5
    // lies halfway between keys 1 and 2, 2.0 s gives 4 and is held at 3, and -1 s gives -2 and is
    // held at 0.
    for (const auto& [time, key] : cases) ExpectKey(SampleOf(animation, "hip", time), key, "t " + std::to_string(time));
}

TEST(SkeletalAnimationSample, ShortChannelsHoldTheirKeys) {
    // The one-key channel comes first, so taking the rate from channel 0 would fail here. The
    // short channel runs at the same two keys a second: 0.25 s is position 0.5, and 1.0 s is
    // position 2, past its last key 1.
    TSkeletalAnimation animation("walk", {Channel("single", 1), Channel("hip", 4), Channel("short", 2)}, 2.0f);
    EXPECT_EQ(animation.GetKeyCount(), 4) << "a one-key channel sets no rate";
    for (float time : {0.0f, 1.0f, 2.0f}) ExpectKey(SampleOf(animation, "single", time), 0.0f, "one key");
    ExpectKey(SampleOf(animation, "short", 0.25f), 0.5f, "between its two keys");
    ExpectKey(SampleOf(animation, "short", 1.0f), 1.0f, "past its last key");
}

TEST(SkeletalAnimationSample, AllSingleKeysGiveRateZeroAndKeyZero) {
    TSkeletalAnimation animation("still", {Channel("hip", 1)}, 2.0f);
    EXPECT_EQ(animation.GetKeyRate(), 0.0f);
    ExpectKey(SampleOf(animation, "hip", 1.3f), 0.0f, "one key");
}

TEST(SkeletalAnimationSample, AnUnknownBoneAnswersNothingAndLeavesTheOutputs) {
    TSkeletalAnimation animation("walk", {Channel("hip", 4)}, 2.0f);
    // The nines are marks that no key of the channel contains, so a write to an output would show.
    TVec4 rotation(9, 9, 9, 9);
    TVec3 translation(9, 9, 9), scale(9, 9, 9);
    EXPECT_FALSE(animation.Sample("Hip", 0.5f, rotation, translation, scale)) << "ids compare case-sensitively";
    EXPECT_EQ(rotation.x, 9.0f);
    EXPECT_EQ(translation.y, 9.0f);
    EXPECT_EQ(scale.z, 9.0f);
}

TEST(SkeletalAnimationSample, AZeroDurationAnswersKeyZero) {
    // The key rate would be 4 / 0: the index of every sample would come from an infinite or NaN product.
    for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TSkeletalAnimation animation("flash", {Channel("hip", 4)}, duration);
        EXPECT_EQ(animation.GetKeyRate(), 0.0f) << duration;
        for (float time : {0.0f, 1.0f}) ExpectKey(SampleOf(animation, "hip", time), 0.0f, "zero duration");
    }
}

TEST(SkeletalAnimationSample, AChannelWithoutKeysAnswersNothing) {
    // The second channel has keys and sets a rate, so the refusal comes from the empty channel and
    // not from an animation without keys.
    TSkeletalAnimation animation("empty", {Channel("hip", 0), Channel("arm", 3)}, 2.0f);
    TVec4 rotation;
    TVec3 translation, scale;
    EXPECT_FALSE(animation.Sample("hip", 0.5f, rotation, translation, scale));
}

TsProtoBuf::SkeletalAnimation WalkMessage() {
    TsProtoBuf::SkeletalAnimation message;
    // The message comes from the save code itself, so the loading tests below also depend on
    // SaveToProtoBuf.
    TSkeletalAnimation("walk", {Channel("hip", 3), Channel("arm", 2)}, 1.5f).SaveToProtoBuf(message);
    return message;
}

TEST(SkeletalAnimationMessage, RoundTrips) {
    TsProtoBuf::SkeletalAnimation read;
    ASSERT_TRUE(read.ParseFromString(WalkMessage().SerializeAsString()));
    std::shared_ptr<TSkeletalAnimation> animation = TSkeletalAnimation::CreateFromProtoBuf("models/man", read);
    EXPECT_EQ(animation->GetName(), "walk");
    EXPECT_FLOAT_EQ(animation->GetDuration(), 1.5f);
    EXPECT_EQ(animation->GetLoadState(), kAssetLoaded);
    ASSERT_EQ(animation->GetChannels().size(), 2u);
    EXPECT_EQ(animation->GetChannels()[1].bone, "arm");
    // Three keys in 1.5 s make two keys a second, so 1.0 s lands on key 2, the last.
    ExpectKey(SampleOf(*animation, "hip", 1.0f), 2.0f, "last key of hip");

    TsProtoBuf::SkeletalAnimation again;
    // The call through a MessageLite pointer must write the same bytes as the call by reference in
    // WalkMessage.
    animation->SaveToProtoBuf(static_cast<google::protobuf::MessageLite*>(&again));
    EXPECT_EQ(again.SerializeAsString(), read.SerializeAsString());
}

TEST(SkeletalAnimationMessage, AChannelWhoseKeyCountsDifferIsLeftOut) {
    TsProtoBuf::SkeletalAnimation message = WalkMessage();
    // This leaves hip with 3 rotations, 2 translations and 3 scales, and the next line leaves arm
    // with no scales. Both channels are dropped, yet the animation is still created.
    message.mutable_channels(0)->mutable_translations()->RemoveLast();
    message.mutable_channels(1)->mutable_scales()->Clear();
    std::shared_ptr<TSkeletalAnimation> animation = TSkeletalAnimation::CreateFromProtoBuf("models/man", message);
    EXPECT_TRUE(animation->GetChannels().empty());
}

TEST(SkeletalAnimationClass, AnswersForItsBases) {
    auto animation = std::make_shared<TSkeletalAnimation>("walk", std::vector<TAnimationChannel>{}, 1.0f);
    EXPECT_STREQ(animation->GetClassName(), "TSkeletalAnimation");
    for (auto id : {TSkeletalAnimation::ClassId(), T3dAnimation::ClassId(), TAnimation::ClassId(), TAsset::ClassId()})
        EXPECT_TRUE(animation->IsKindOf(id));
    EXPECT_EQ(AsT3dAnimation(animation), animation);
    // A null pointer passes through the cast as null.
    EXPECT_FALSE(AsT3dAnimation(nullptr));
}

struct LoopCase {
    std::int32_t mode;
    float elapsed;
    float expected;
};

TEST(AnimationLoop, WrapsAndMirrorsOutsideTheDuration) {
    const std::vector<LoopCase> cases = {
        {kLoopWrap, 5.0f, 1.0f},   {kLoopWrap, -0.5f, 1.5f},  {kLoopWrap, 4.0f, 0.0f},
        {kLoopMirror, 3.0f, 1.0f}, {kLoopMirror, 5.0f, 1.0f}, {kLoopMirror, 4.5f, 0.5f},
        {7, 2.5f, 1.5f},           {kLoopWrap, 3.0f, 1.0f},   {kLoopMirror, -0.5f, 0.5f},
    };
    for (const LoopCase& c : cases)
        EXPECT_NEAR(LoopAnimationTime(c.elapsed, 2.0f, c.mode), c.expected, kTolerance)
            << "mode " << c.mode << " elapsed " << c.elapsed;
}

class AnimationInstanceTime : public ::testing::Test {
protected:
    // The clock is set back to 0 before the instance is made, because calls within a test share it
    // and the instance counts from its creation. Moving it afterwards makes clockMs the elapsed
    // time in milliseconds.
    float TimeAt(std::int32_t mode, float duration, int clockMs, float startTime = 0.0f) {
        auto animation = std::make_shared<TSkeletalAnimation>("walk", std::vector<TAnimationChannel>{}, duration);
        clock->SetTime(0);
        T3dAnimationInstance instance(animation, mode, startTime, 1.0f, clock);
        clock->SetTime(clockMs);
        return instance.GetTime();
    }
    // Each test gets its own fixture object, and so its own clock.
    TClockPtr clock = MakeClock();
};

TEST_F(AnimationInstanceTime, FollowsTheLoopMode) {
    EXPECT_NEAR(TimeAt(kLoopWrap, 2.0f, 5000), 1.0f, kTolerance);
    // Playing once holds the end of the animation, where wrapping gives 1.0 for the same 5
    // seconds.
    EXPECT_NEAR(TimeAt(kLoopOnce, 2.0f, 5000), 2.0f, kTolerance);
    EXPECT_NEAR(TimeAt(kLoopMirror, 2.0f, 4500), 0.5f, kTolerance);
    EXPECT_NEAR(TimeAt(kLoopWrap, 2.0f, 1250), 1.25f, kTolerance);
    EXPECT_NEAR(TimeAt(kLoopWrap, 2.0f, 0, 0.5f), 0.5f, kTolerance) << "the start time seeks into the animation";
}

TEST_F(AnimationInstanceTime, AZeroDurationStaysAtZero) {
    for (std::int32_t mode : {kLoopWrap, kLoopOnce, kLoopMirror}) {
        const float t = TimeAt(mode, 0.0f, 1500);
        // The exact comparison also fails on NaN, which a remainder by a zero duration would
        // produce.
        EXPECT_EQ(t, 0.0f) << "mode " << mode;
    }
}

TEST(AnimationInstance, AReferenceToNothingGivesAnInstanceWithoutAnimation) {
    // Create must return an instance even when the reference finds no animation, since the result
    // is used without a null check. Its time stays at 0 and it keeps the weight it was given.
    std::shared_ptr<T3dAnimationInstance> instance =
        T3dAnimationInstance::Create("models/none.p3d<walk>", 0, 0.0f, 1.0f, MakeClock());
    EXPECT_FALSE(instance->GetAnimation());
    EXPECT_EQ(instance->GetTime(), 0.0f);
    EXPECT_EQ(instance->GetWeight(), 1.0f);
}

}  // namespace
}  // namespace TS50::testing
