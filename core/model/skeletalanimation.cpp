/*
 * Turns key-framed bone channels into poses and maps playback time onto them. CreateFromProtoBuf
 * builds a TSkeletalAnimation and hands it to the asset manager when there is one; SaveToProtoBuf
 * writes the channels back. A T3dAnimationInstance turns elapsed seconds into a time within the
 * duration, and Sample takes such a time, finds the two neighbouring keys of one bone and blends
 * them. One key rate serves the whole animation, set by the first channel with two or more
 * rotation keys.
 */
#include "core/model/skeletalanimation.h"

#include <algorithm>
#include <cmath>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/model/quat.h"
#include "core/render/effectconvert.h"
#include "proto/p3d.pb.h"

namespace TS50 {

namespace {

std::size_t KeyCount(const TAnimationChannel& channel) {
    // The lists have one length unless a maker broke that; never read past the shortest.
    return std::min({channel.rotations.size(), channel.translations.size(), channel.scales.size()});
}

}  // namespace

TSkeletalAnimation::TSkeletalAnimation(const TString& name, std::vector<TAnimationChannel> channels, float duration)
    : T3dAnimation(name), mChannels(std::move(channels)), mDuration(duration) {
    SetLoadState(kAssetLoaded);
}

std::shared_ptr<TSkeletalAnimation> TSkeletalAnimation::CreateFromProtoBuf(
    const TString& baseName, const TsProtoBuf::SkeletalAnimation& message) {
    const TString name(message.name().c_str());
    std::vector<TAnimationChannel> channels;
    channels.reserve(static_cast<std::size_t>(message.channels_size()));
    for (const TsProtoBuf::SkeletalAnimation::AnimationChannel& source : message.channels()) {
        const int count = source.rotations_size();
        if (source.translations_size() != count || source.scales_size() != count) {
            DebugOut(TString::Printf(
                "TSkeletalAnimation::CreateFromProtoBuf: %s<%s>: the channel of bone %s has %d rotations, %d "
                "translations and %d scales; it is left out",
                baseName.CStr(), name.CStr(), source.bone().c_str(), count, source.translations_size(),
                source.scales_size()));
            continue;
        }
        TAnimationChannel channel;
        channel.bone = TString(source.bone().c_str());
        channel.rotations.reserve(static_cast<std::size_t>(count));
        channel.translations.reserve(static_cast<std::size_t>(count));
        channel.scales.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            channel.rotations.push_back(Vec4FromProto(source.rotations(i).value()));
            channel.translations.push_back(Vec3FromProto(source.translations(i)));
            channel.scales.push_back(Vec3FromProto(source.scales(i)));
        }
        channels.push_back(std::move(channel));
    }
    auto animation = std::make_shared<TSkeletalAnimation>(name, std::move(channels), message.duration());
    if (TAssetManager* manager = GetAssetManager()) manager->AddAsset(baseName + "<" + name + ">", animation, false);
    return animation;
}

void TSkeletalAnimation::SaveToProtoBuf(google::protobuf::MessageLite* message) const {
    // The static_cast does no check of its own, so the type name is compared first.
    if (message && message->GetTypeName() == "TsProtoBuf.SkeletalAnimation")
        SaveToProtoBuf(*static_cast<TsProtoBuf::SkeletalAnimation*>(message));
}

void TSkeletalAnimation::SaveToProtoBuf(TsProtoBuf::SkeletalAnimation& message) const {
    message.set_name(GetName().CStr());
    message.set_duration(mDuration);
    for (const TAnimationChannel& channel : mChannels) {
        TsProtoBuf::SkeletalAnimation::AnimationChannel* out = message.add_channels();
        out->set_bone(channel.bone.CStr());
        // Stopping at the shortest list keeps the three written lists equal in length, which
        // CreateFromProtoBuf demands when it reads them back.
        for (std::size_t i = 0; i < KeyCount(channel); ++i) {
            Vec4ToProto(channel.rotations[i], *out->add_rotations()->mutable_value());
            Vec3ToProto(channel.translations[i], *out->add_translations());
            Vec3ToProto(channel.scales[i], *out->add_scales());
        }
    }
}

// One-key channels are passed over because they hold a constant pose and say nothing about how
// closely the keys are spaced.
std::int32_t TSkeletalAnimation::GetKeyCount() const {
    for (const TAnimationChannel& channel : mChannels)
        if (channel.rotations.size() >= 2) return static_cast<std::int32_t>(channel.rotations.size());
    return 0;
}

// The count itself is divided, not the count minus one, so the last key is reached one interval
// before the end and held from there: 30 keys over 1 second give a rate of 30, and key 29 is
// reached at 29/30 s.
float TSkeletalAnimation::GetKeyRate() const {
    // A zero, unreadable or vanishingly small duration would make the rate infinite and every key index undefined.
    const float rate = mDuration > 0.0f ? static_cast<float>(GetKeyCount()) / mDuration : 0.0f;
    return std::isfinite(rate) ? rate : 0.0f;
}

bool TSkeletalAnimation::Sample(const TString& boneId, float time, TVec4& rotation, TVec3& translation, TVec3& scale) {
    // A NaN time passes through std::min but fails the comparison on the next line, so it becomes
    // 0 and the cast to an index below stays defined.
    float t = std::min(time, mDuration);
    t = t > 0.0f ? t : 0.0f;
    const auto channel = std::find_if(mChannels.begin(), mChannels.end(),
                                      [&boneId](const TAnimationChannel& c) { return c.bone.Compare(boneId) == 0; });
    if (channel == mChannels.end()) return false;
    const std::size_t n = KeyCount(*channel);
    if (n == 0) return false;

    const auto key = [&](std::size_t i) {
        rotation = channel->rotations[i];
        translation = channel->translations[i];
        scale = channel->scales[i];
    };
    if (n == 1) {
        key(0);
        return true;
    }
    // f is the time counted in keys. With 5 keys over 1.25 seconds the rate is 4, so t = 0.6 gives
    // f = 2.4: keys 2 and 3 are blended with a = 0.4.
    const float f = t * GetKeyRate();
    const std::size_t last = n - 1;
    // Comparing before the cast keeps i0 inside the list for a large f. It also covers a channel
    // shorter than the one that set the rate: with 3 keys and f = 2.4, i0 is 2 and the last key is
    // held.
    const std::size_t i0 = f >= static_cast<float>(last) ? last : static_cast<std::size_t>(f);
    const std::size_t i1 = std::min(i0 + 1, last);
    if (i0 == i1) {
        key(i0);
        return true;
    }
    const float a = f - static_cast<float>(i0);
    rotation = QuatSlerp(channel->rotations[i0], channel->rotations[i1], a);
    translation = Vec3Add(Vec3Scale(channel->translations[i1], a), Vec3Scale(channel->translations[i0], 1.0f - a));
    scale = Vec3Add(Vec3Scale(channel->scales[i1], a), Vec3Scale(channel->scales[i0], 1.0f - a));
    return true;
}

T3dAnimationPtr AsT3dAnimation(const TAnimationPtr& animation) {
    if (!animation) return nullptr;
    // A proxy answers IsA for what it stands for but is not that class itself: follow it first.
    if (TAnimationPtr real = animation->GetRealAnimation()) return AsT3dAnimation(real);
    // The static cast rests on the IsA answer, which speaks for the object itself here because the
    // proxy case has already returned.
    return animation->IsA(T3dAnimation::ClassId()) ? std::static_pointer_cast<T3dAnimation>(animation) : nullptr;
}

float LoopAnimationTime(float t, float duration, std::int32_t loopMode) {
    // The negated comparison also catches a NaN duration.
    if (!(duration > 0.0f)) return 0.0f;
    // A negative t is lifted by whole durations: with duration 3, t = 7 gives 1, and t = -1 gives
    // -1 + ceil(1/3) * 3 = 2.
    if (loopMode == kLoopWrap) return t >= 0.0f ? std::fmod(t, duration) : t + std::ceil(-t / duration) * duration;
    const float m = std::fmod(std::fabs(t), duration);
    // k counts the completed passes, and an odd k means a backward one. With duration 3, t = 4
    // gives m = 1 and k = 1, so 2; t = 7 gives m = 1 and k = 2, so 1. A negative t is mirrored
    // about 0.
    const float k = std::trunc(std::fabs(t) / duration);
    return std::fmod(k, 2.0f) != 0.0f ? duration - m : m;
}

std::shared_ptr<T3dAnimationInstance> T3dAnimationInstance::Create(const TString& reference, std::int32_t loopMode,
                                                                   float startTime, float weight,
                                                                   const TClockPtr& clock) {
    return std::make_shared<T3dAnimationInstance>(TAnimation::GetFromReference(reference, true), loopMode, startTime,
                                                  weight, clock);
}

T3dAnimationInstance::T3dAnimationInstance(const TAnimationPtr& animation, std::int32_t loopMode, float startTime,
                                           float weight, const TClockPtr& clock)
    : TAnimationInstance(animation, clock), mWeight(weight), mLoopMode(loopMode) {
    Seek(startTime);
}

float T3dAnimationInstance::GetTime() {
    const TAnimationPtr& animation = GetAnimation();
    if (!animation) return 0.0f;
    const float t = GetElapsed();
    const float d = animation->GetDuration();
    if (!(d > 0.0f)) return 0.0f;
    // Both ends count as inside, so t equal to the duration still shows the end of the animation,
    // where LoopAnimationTime in wrap mode would already give 0.
    if (t >= 0.0f && t <= d) return t;
    if (mLoopMode == kLoopOnce) return TAnimationInstance::GetTime();
    return LoopAnimationTime(t, d, mLoopMode);
}

}  // namespace TS50
