/*
 * Turns the XML form of a 2D timeline into a list of keyframes and works out how long it plays.
 * Reading collects the keyframes first and finishes afterwards, because a jump may name a keyframe
 * further down. Finishing rewrites named jumps to carry an index and sums the times. Durations
 * depend on the default frame time, so changing that computes the sum again.
 */
#include "core/anim/timeline.h"

#include <tinyxml.h>

#include <cstdlib>

#include "core/base/debuglog.h"

namespace TS50 {

namespace {

const char* NonEmpty(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value && *value ? value : nullptr;
}

// The frame attribute sets the kind first, then a command attribute may override it. With frame
// "3" and a lua attribute the result is a Lua step that keeps frame index 2; with jumpto the frame
// goes back to 0.
T2dKeyFrame ReadKeyFrame(const TiXmlElement& element) {
    T2dKeyFrame keyFrame;
    if (const char* frame = NonEmpty(element, "frame")) {
        keyFrame.kind = T2dKeyFrame::kFrame;
        keyFrame.frame = std::atoi(frame) - 1;  // files count frames from 1
    } else {
        keyFrame.kind = T2dKeyFrame::kWait;
    }
    if (const char* name = element.Attribute("name")) keyFrame.name = name;
    struct TCommand {
        const char* attribute;
        std::int32_t kind;
        bool keepsFrame;
    };
    static const TCommand kCommands[] = {{"jumpto", T2dKeyFrame::kJumpTo, false},
                                         {"switchtotimeline", T2dKeyFrame::kSwitch, false},
                                         {"lua", T2dKeyFrame::kLua, true},
                                         {"comment", T2dKeyFrame::kComment, true}};
    // The first non-empty attribute in table order wins, so jumpto beats lua when both are given.
    for (const TCommand& command : kCommands) {
        if (const char* argument = NonEmpty(element, command.attribute)) {
            keyFrame.kind = command.kind;
            keyFrame.argument = argument;
            if (!command.keepsFrame) keyFrame.frame = 0;
            break;
        }
    }
    const char* time = NonEmpty(element, "time");
    if (!time)
        keyFrame.time = kKeyFrameDefaultTime;
    else if (std::string(time) == "pause")
        keyFrame.time = kKeyFramePause;
    else
        keyFrame.time = std::atoi(time);
    return keyFrame;
}

}  // namespace

std::int32_t T2dAnimation::ResolveTime(std::int32_t time, std::int32_t defaultTime) const {
    if (time == kKeyFramePause) return 0;
    // With a frame time of 40, the marker gives 40 when defaultTime is the marker too, and 100
    // when defaultTime is 100.
    if (time == kKeyFrameDefaultTime) return defaultTime == kKeyFrameDefaultTime ? GetFrameTime() : defaultTime;
    return time;
}

std::int32_t T2dAnimation::KeyFrameDuration(const T2dKeyFrame& keyFrame, std::int32_t defaultTime) const {
    switch (keyFrame.kind) {
        case T2dKeyFrame::kJumpTo:
        case T2dKeyFrame::kSwitch:
        case T2dKeyFrame::kLua:
            return 0;
        default:
            return ResolveTime(keyFrame.time, defaultTime);
    }
}

std::shared_ptr<TKeyFramedAnimation> TKeyFramedAnimation::ReadTimeline(const TiXmlElement& timeline) {
    const char* name = NonEmpty(timeline, "name");
    const char* frameTime = timeline.Attribute("frametime");
    auto animation = std::make_shared<TKeyFramedAnimation>(name ? name : "main", frameTime ? std::atoi(frameTime) : 0);
    for (const TiXmlElement* keyFrame = timeline.FirstChildElement("keyframe"); keyFrame;
         keyFrame = keyFrame->NextSiblingElement("keyframe"))
        animation->AddKeyFrame(ReadKeyFrame(*keyFrame));
    animation->Finish();
    return animation;
}

std::int32_t TKeyFramedAnimation::FindKeyFrame(const TString& name) const {
    for (std::size_t i = 0; i < mKeyFrames.size(); ++i)
        if (mKeyFrames[i].name == name) return static_cast<std::int32_t>(i);
    return -1;
}

void TKeyFramedAnimation::SetFrameTime(std::int32_t ms) {
    mFrameTime = ms;
    ComputeDuration();
}

void TKeyFramedAnimation::Finish() {
    for (T2dKeyFrame& keyFrame : mKeyFrames) {
        if (keyFrame.kind != T2dKeyFrame::kJumpTo) continue;
        const std::uint32_t first = keyFrame.argument.GetChar(0);
        // A target starting with a digit is taken as an index already. This also leaves "2;walk"
        // untouched if Finish runs again.
        if (first >= '0' && first <= '9') continue;
        std::int32_t index = FindKeyFrame(keyFrame.argument);
        if (index == -1) {
            DebugOut(TString::Format("Frame name not found: %s", keyFrame.argument));
            index = 0;
        }
        // A jump to "walk", the third keyframe, becomes "2;walk".
        keyFrame.argument = TString::Format("%d;%s", index, keyFrame.argument);
    }
    ComputeDuration();
}

void TKeyFramedAnimation::ComputeDuration() {
    std::int64_t ms = 0;
    // Comment keyframes are left out here, although KeyFrameDuration would give them a time. Times
    // of 100, default and pause with a frame time of 50 add up to 150 ms, or 0.15 seconds.
    for (const T2dKeyFrame& keyFrame : mKeyFrames)
        if (keyFrame.kind == T2dKeyFrame::kFrame || keyFrame.kind == T2dKeyFrame::kWait)
            ms += KeyFrameDuration(keyFrame, kKeyFrameDefaultTime);
    mDuration = static_cast<float>(ms) / 1000.0f;
}

}  // namespace TS50
