/*
 * Checks how the XML of a timeline becomes key frames: which attribute decides the kind, how frame
 * numbers and times are stored, and how jumps to a named key frame are resolved. Each test parses
 * a short text and looks at the key frames or the total duration. The fixture comes from the file
 * tests, whose log helper shows whether an unknown name was reported.
 */
#include "core/anim/timeline.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/anim/animtestsupport.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50::testing {
namespace {

using TimelineRead = file_test::FileLayerTest;

TEST_F(TimelineRead, KeyFrameAttributesGiveKindFrameAndTime) {
    // Frames count from 1 in the XML and from 0 in memory, so frame="3" is stored as 2. When
    // attributes compete, jumpto wins over frame and lua, and lua wins over frame. A jump stores
    // frame 0, while a lua or comment key frame keeps the frame it was given.
    struct Case {
        const char* keyframe;
        // The word "pause" is matched with its case: "Pause" is read as a number instead and gives
        // 0.
        std::int32_t kind, frame, time;
        const char* argument;
    } cases[] = {
        {R"(<keyframe frame="3" time="120"/>)", T2dKeyFrame::kFrame, 2, 120, ""},
        {R"(<keyframe frame="3"/>)", T2dKeyFrame::kFrame, 2, kKeyFrameDefaultTime, ""},
        {R"(<keyframe frame="3" jumpto="2"/>)", T2dKeyFrame::kJumpTo, 0, kKeyFrameDefaultTime, "2"},
        {R"(<keyframe jumpto="1" lua="x=1"/>)", T2dKeyFrame::kJumpTo, 0, kKeyFrameDefaultTime, "1"},
        {R"(<keyframe frame="2" lua="x=1"/>)", T2dKeyFrame::kLua, 1, kKeyFrameDefaultTime, "x=1"},
        {R"(<keyframe switchtotimeline="run"/>)", T2dKeyFrame::kSwitch, 0, kKeyFrameDefaultTime, "run"},
        {R"(<keyframe comment="hello" frame="4"/>)", T2dKeyFrame::kComment, 3, kKeyFrameDefaultTime, "hello"},
        {R"(<keyframe time="40"/>)", T2dKeyFrame::kWait, 0, 40, ""},
        {R"(<keyframe time="pause"/>)", T2dKeyFrame::kWait, 0, kKeyFramePause, ""},
        {R"(<keyframe time="Pause"/>)", T2dKeyFrame::kWait, 0, 0, ""},
    };
    for (const Case& c : cases) {
        auto timeline = ParseTimeline(std::string("<timeline>") + c.keyframe + "</timeline>");
        // Asserted because the next line takes the first key frame.
        ASSERT_EQ(timeline->GetKeyFrames().size(), 1u) << c.keyframe;
        const T2dKeyFrame& k = timeline->GetKeyFrames()[0];
        EXPECT_EQ(k.kind, c.kind) << c.keyframe;
        EXPECT_EQ(k.frame, c.frame) << c.keyframe;
        EXPECT_EQ(k.time, c.time) << c.keyframe;
        EXPECT_EQ(k.argument, c.argument) << c.keyframe;
    }
}

TEST_F(TimelineRead, NamedJumpsResolveToIndexAndName) {
    auto timeline = ParseTimeline(R"(<timeline name="walk" frametime="80">
        <keyframe frame="1" name="start"/><keyframe frame="2"/><keyframe jumpto="2"/>
        <keyframe jumpto="start"/><keyframe jumpto="nowhere"/><keyframe frame="3" name="end" time="pause"/>
        <keyframe jumpto="end"/></timeline>)");
    const auto& k = timeline->GetKeyFrames();
    EXPECT_EQ(timeline->GetName(), "walk");
    EXPECT_EQ(timeline->GetFrameTime(), 80);
    // A numeric jump keeps its text unchanged. A named one becomes index and name: "start" is on
    // key frame 0, giving "0;start", and "end" on key frame 5, giving "5;end". An unknown name
    // gets index 0 and a log line.
    EXPECT_EQ(k[2].argument, "2");
    EXPECT_EQ(k[3].argument, "0;start");
    EXPECT_EQ(k[4].argument, "0;nowhere");
    EXPECT_TRUE(file_test::LogContains("Frame name not found: nowhere"));
    EXPECT_EQ(k[6].argument, "5;end");
    // Two frames at the default time; the pause counts nothing.
    EXPECT_FLOAT_EQ(timeline->GetDuration(), 0.16f);
    // The frame time is applied when the duration is asked for, not while reading: 2 * 80 ms gives
    // 0.16 s before the change and 2 * 100 ms gives 0.2 s after it. Jumps add nothing.
    timeline->SetFrameTime(100);
    EXPECT_FLOAT_EQ(timeline->GetDuration(), 0.2f);
}

TEST_F(TimelineRead, UnnamedTimelineIsMainWithFrameTimeZero) {
    auto timeline = ParseTimeline("<timeline><keyframe frame=\"1\"/></timeline>");
    EXPECT_EQ(timeline->GetName(), "main");
    EXPECT_EQ(timeline->GetFrameTime(), 0);
    // The default time is answered with the timeline's own frame time, which is 0 when the element
    // gives none, so the total below is 0 too.
    EXPECT_EQ(timeline->KeyFrameDuration(timeline->GetKeyFrames()[0], kKeyFrameDefaultTime), 0);
    EXPECT_FLOAT_EQ(timeline->GetDuration(), 0.0f);
}

}  // namespace
}  // namespace TS50::testing
