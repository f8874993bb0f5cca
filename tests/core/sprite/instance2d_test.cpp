/*
 * Plays small keyframe timelines against a clock that the tests move by hand, and checks which
 * texture frame is shown at each moment. The first fixture feeds XML timelines to
 * T2dAnimationInstance and supplies the Lua script for keyframes that carry code; the second
 * checks only the time keeping of the base TAnimationInstance. A 2D instance changes its frame in
 * Update, so the clock is advanced first and the instance updated after it. Keyframe times and the
 * clock count milliseconds, while elapsed and seek values are in seconds. Frame numbers in the XML
 * start at 1, those from GetFrame at 0.
 */
#include "core/sprite/instance2d.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/script/luahandle.h"
#include "core/script/script.h"
#include "tests/core/anim/animtestsupport.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

class InstancePlayback : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        ASSERT_TRUE(InstallAnimationLua(script));
        // The callback captures the fixture and hands out a pointer to its script, so TearDown has
        // to clear it before the fixture is destroyed.
        SetAnimationScriptSource([this] { return &script; });
    }
    void TearDown() override {
        SetAnimationScriptSource(nullptr);
        FileLayerTest::TearDown();
    }

    std::shared_ptr<T2dAnimationInstance> Play(const std::string& timelineXml) {
        return T2dAnimationInstance::Create(ParseTimeline(timelineXml), clock.clock);
    }
    // The global as text, "nil" when unset.
    std::string Global(const char* name) {
        lua_State* L = script.GetLuaState();
        TLuaStackGuard guard(L);
        lua_getglobal(L, name);
        // Numbers come back as their text, so a keyframe index of 0 is compared with "0".
        return lua_isnil(L, -1) ? "nil" : LuaToString(L, -1).CStr();
    }

    TestClock clock;
    TScript script;
};

// Frames shown at 0, 50, 100, ... ms.
std::vector<std::int32_t> Expect(std::initializer_list<std::int32_t> frames) { return frames; }

TEST_F(InstancePlayback, FramesPlayInOrderAndTheLastOneHolds) {
    auto instance = Play(R"(<timeline frametime="100"><keyframe frame="1"/><keyframe frame="2"/>
                            <keyframe frame="3"/></timeline>)");
    EXPECT_EQ(instance->GetFrame(), -1) << "nothing before the first update";
    const std::vector<std::int32_t> shown = PlayFrames(*instance, clock, 16, 400);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int t = static_cast<int>(i) * 16;
        // Integer division picks the frame: 112 ms gives 1, and from 300 ms on the cap of 2 stands
        // for the last frame being held.
        EXPECT_EQ(shown[i], std::min(t / 100, 2)) << "at " << t << " ms";
    }
    EXPECT_FALSE(instance->IsActive());
}

TEST_F(InstancePlayback, JumpBackLoopsForever) {
    auto instance = Play(R"(<timeline frametime="100"><keyframe frame="1" name="top"/><keyframe frame="2"/>
                            <keyframe jumpto="top"/></timeline>)");
    // The jump takes no time of its own, so one pass lasts 200 ms and the twelve samples from 0 to
    // 550 ms are three full passes.
    EXPECT_EQ(PlayFrames(*instance, clock, 50, 550), Expect({0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_TRUE(instance->IsActive());
}

TEST_F(InstancePlayback, PauseKeyFrameStopsUntilResumed) {
    auto instance = Play(R"(<timeline frametime="100"><keyframe frame="1"/><keyframe frame="2" time="pause"/>
                            <keyframe frame="3"/><keyframe frame="4"/></timeline>)");
    EXPECT_EQ(PlayFrames(*instance, clock, 50, 1000).back(), 1);
    EXPECT_TRUE(instance->IsPaused());
    instance->Pause(false);
    // The last argument is a time on the clock, not a duration: the clock already stands at 1000,
    // so the samples fall at 1000, 1050, 1100 and 1150 ms. The first of them has already left the
    // pause keyframe.
    EXPECT_EQ(PlayFrames(*instance, clock, 50, 1150), Expect({2, 2, 3, 3})) << "the next keyframe plays in full";
}

TEST_F(InstancePlayback, ALateUpdatePlaysAtMost200Milliseconds) {
    auto instance = Play(R"(<timeline frametime="100"><keyframe frame="1"/><keyframe frame="2"/>
                            <keyframe frame="3"/><keyframe frame="4"/></timeline>)");
    instance->Update();
    clock.Advance(5000);
    instance->Update();
    // Of the 5000 ms only 200 count, which is two keyframes of 100 ms, so the third frame shows.
    // Without the limit the timeline would have reached its last frame, 3.
    EXPECT_EQ(instance->GetFrame(), 2);
}

TEST_F(InstancePlayback, KeyFramesThatCycleWithoutWaitingStopWithALogLine) {
    // Three ways to cycle: two jumps that point at each other, a timeline that switches to itself,
    // and Lua that goes to its own keyframe. The last literal needs the x delimiter because its
    // text contains a parenthesis followed by a quote, which would end a plain raw string.
    const char* cycles[] = {
        R"(<timeline><keyframe frame="1" time="10"/><keyframe jumpto="2" name="a"/><keyframe jumpto="a"/></timeline>)",
        R"(<timeline name="ring"><keyframe switchtotimeline="ring"/></timeline>)",
        R"x(<timeline><keyframe frame="1" time="10"/><keyframe lua="GotoFrame(1)"/></timeline>)x",
    };
    for (const char* timeline : cycles) {
        auto instance = Play(timeline);
        // 20 ms is past the 10 ms of the leading frames, so this one update runs into the cycle.
        clock.Advance(20);
        instance->Update();  // returns: the test would hang otherwise
        EXPECT_FALSE(instance->IsActive()) << timeline;
    }
    EXPECT_TRUE(file_test::LogContains("runs its keyframes in a cycle without waiting"));
}

TEST_F(InstancePlayback, LuaDelayHoldsTheFrameThenGoesOn) {
    auto instance = Play(R"(<timeline frametime="100"><keyframe frame="1"/><keyframe lua="thisAnim.delay = 500"/>
                            <keyframe frame="2"/><keyframe frame="3"/></timeline>)");
    const std::vector<std::int32_t> shown = PlayFrames(*instance, clock, 100, 800);
    // The first frame has its 100 ms, then the delay set at 100 ms holds it until 600 ms. The next
    // frames follow at 600 and 700 ms, and the last one stays.
    EXPECT_EQ(shown, Expect({0, 0, 0, 0, 0, 0, 1, 2, 2}));
}

TEST_F(InstancePlayback, LuaTextureFrameShowsThatFrameForTheDefaultTime) {
    auto instance = Play(R"(<timeline frametime="100"><keyframe lua="thisAnim.textureframe = 4"/>
                            <keyframe frame="2"/></timeline>)");
    // Lua's textureframe is taken as it is, counted from 0, whereas frame="2" in the XML shows as
    // 1.
    EXPECT_EQ(PlayFrames(*instance, clock, 50, 200), Expect({4, 4, 1, 1, 1}));
}

// A key frame's Lua may leave metamethods that raise or loop on the globals and on its thisAnim: the engine's reads
// and writes of them (gAnimData, thisAnim, the commands it takes) are raw and meet none, where a raising one outside
// any protected call ended the game. The command set before still takes effect.
TEST_F(InstancePlayback, KeyFrameMetamethodsThatRaiseOrLoopAreNotMetByTheEngine) {
    for (const std::string body : {"error('hostile')", "while true do end"}) {
        SCOPED_TRACE(body);
        // A clock of its own, from 0.
        clock.clock = MakeClock();
        clock.clock->Start();
        const std::string table = "{__index = function() " + body + " end, __newindex = function() " + body + " end}";
        // The Lua sets its command before it installs the metatables, and changes the globals
        // last, so its own statements meet none of the metamethods. What follows are the engine's
        // accesses.
        auto instance = Play(
            "<timeline frametime=\"100\"><keyframe lua=\"rawset(thisAnim, 'textureframe', 4) "
            "setmetatable(thisAnim, " +
            table + ") setmetatable(_G, " + table + ")\"/><keyframe frame=\"2\"/></timeline>");
        EXPECT_EQ(PlayFrames(*instance, clock, 50, 200), Expect({4, 4, 1, 1, 1}));
        // The instance goes while the metatable is still on the globals, so the removal of its Lua
        // data is put to the same trial.
        instance.reset();
        // Both rounds share the fixture's script, so the globals must be plain again before the
        // next keyframe runs. The call itself works because setmetatable is present in the table
        // and __index is consulted only for absent keys.
        ASSERT_TRUE(script.DoLuaString("setmetatable(_G, nil)"));
    }
}

TEST_F(InstancePlayback, LuaGotoFrameJumpsByName) {
    auto instance = Play(R"x(<timeline frametime="100"><keyframe lua="GotoFrame('late')"/><keyframe frame="1"/>
                            <keyframe frame="6" name="late"/></timeline>)x");
    instance->Update();
    // The jump happens within the same update: one call runs the Lua and already shows frame="6",
    // which is 5 counted from 0.
    EXPECT_EQ(instance->GetFrame(), 5);
}

TEST_F(InstancePlayback, TimelineNameReachesLuaAsAValueNotAsCode) {
    // If this name were pasted into Lua source, its quote would close the string, its brace the
    // table, and the rest would run and set gInjected. As a plain value it arrives unchanged in
    // current.a.
    const std::string name = "x', kf=0 }; gInjected = true; thisAnim.current = { a='";
    TiXmlElement timeline("timeline");
    timeline.SetAttribute("name", name.c_str());
    TiXmlElement keyFrame("keyframe");
    keyFrame.SetAttribute("lua", "gSeenName = thisAnim.current.a; gSeenKeyFrame = thisAnim.current.kf");
    timeline.InsertEndChild(keyFrame);
    auto instance = T2dAnimationInstance::Create(TKeyFramedAnimation::ReadTimeline(timeline), clock.clock);
    instance->Update();
    EXPECT_EQ(Global("gInjected"), "nil");
    EXPECT_EQ(Global("gSeenName"), name);
    EXPECT_EQ(Global("gSeenKeyFrame"), "0");
}

TEST_F(InstancePlayback, LuaDataIsKeyedByTheWholeAddressAndRemovedWithTheInstance) {
    auto first = Play(R"(<timeline><keyframe lua="gFirst = thisAnim"/><keyframe frame="1" time="10"/></timeline>)");
    auto second = Play(R"(<timeline><keyframe lua="gSecond = thisAnim"/><keyframe frame="1" time="10"/></timeline>)");
    first->Update();
    second->Update();
    char whole[64];
    // The key is the address in hex, padded to 16 digits. Keys cut to the low 32 bits could
    // coincide for two instances on a 64-bit platform, and they would then share one entry.
    std::snprintf(whole, sizeof whole, "0x%016" PRIxPTR, reinterpret_cast<std::uintptr_t>(first.get()));
    EXPECT_EQ(first->GetLuaKey(), whole);
    EXPECT_NE(first->GetLuaKey(), second->GetLuaKey());
    script.SetGlobalString("gFirstKey", first->GetLuaKey());
    script.SetGlobalString("gSecondKey", second->GetLuaKey());
    ASSERT_TRUE(
        script.DoLuaString("gSame = tostring(gAnimData[gFirstKey] == gFirst and "
                           "gAnimData[gSecondKey] == gSecond and gFirst ~= gSecond)"));
    EXPECT_EQ(Global("gSame"), "true");
    // gFirst still refers to the table, so it is the entry in gAnimData that has to disappear
    // here, while that of the second instance stays.
    first.reset();
    ASSERT_TRUE(script.DoLuaString("gGone = tostring(gAnimData[gFirstKey] == nil and gAnimData[gSecondKey] ~= nil)"));
    EXPECT_EQ(Global("gGone"), "true");
}

// A Lua keyframe that fails, or that its budget stops, is logged once and then runs as a keyframe without commands
// in every instance that plays the timeline: a loop of the timeline would otherwise pay for it on every pass, and
// once more for each sprite that plays it.
TEST_F(InstancePlayback, ALuaKeyFrameThatFailsOrRunsAwayRunsOnceInAllInstances) {
    SetSetting("luainstructions", "100000");
    // The fixture's script was created before the setting changed, so a second one is created
    // after it.
    TScript budgeted;
    ASSERT_TRUE(InstallAnimationLua(budgeted));
    SetAnimationScriptSource([&budgeted] { return &budgeted; });
    const struct {
        const char* code;
        const char* line;
    } cases[] = {
        {"gRuns = (gRuns or 0) + 1 error('broken')", "failed; it runs no more"},
        {"gRuns = (gRuns or 0) + 1 while true do end", "went past its budget; it runs no more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string timeline = std::string(R"(<timeline name="loop"><keyframe frame="1" time="20"/>)") +
                                     "<keyframe lua=\"" + c.code + R"("/><keyframe frame="2" time="20"/>)" +
                                     R"(<keyframe jumpto="0"/></timeline>)";
        auto first = Play(timeline);
        auto second = Play(timeline);
        // 200 ms are five passes of the 40 ms loop. With two instances the Lua would run ten times
        // if its failure were not remembered.
        for (int i = 0; i < 20; ++i) {
            clock.Advance(10);
            first->Update();
            second->Update();
        }
        EXPECT_TRUE(first->IsActive() && second->IsActive()) << "the timeline plays on";
        lua_State* L = budgeted.GetLuaState();
        lua_getglobal(L, "gRuns");
        // The code counts up before it fails or loops, so even a run that is cut short is counted.
        EXPECT_EQ(lua_tonumber(L, -1), 1.0);
        lua_pop(L, 1);
        // The count is cleared for the next case, which starts again from "gRuns or 0".
        lua_pushnil(L);
        lua_setglobal(L, "gRuns");
        std::ifstream in(GetLogFileName().CStr(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Occurrences(log, c.line), 1u) << log;
    }
    // The callback set above refers to the local script, so it is replaced before that script goes
    // out of scope.
    SetAnimationScriptSource([this] { return &script; });
    SetSetting("luainstructions", "");
}

TEST_F(InstancePlayback, SeekingElsewhereThanTheStartRewindsWithALogLine) {
    auto instance = Play(R"(<timeline frametime="100"><keyframe frame="1"/><keyframe frame="2"/></timeline>)");
    PlayFrames(*instance, clock, 50, 150);
    EXPECT_EQ(instance->GetFrame(), 1);
    instance->Seek(0.5f);
    EXPECT_TRUE(file_test::LogContains("doesn't support arbitrary time offsets"));
    EXPECT_EQ(instance->GetKeyFrameIndex(), 0);
    // Only the keyframe position goes back to the start; the elapsed time takes the requested
    // value.
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 0.5f);
}

class InstanceClock : public ::testing::Test {
protected:
    // A base instance over a timeline of one second.
    std::shared_ptr<TAnimationInstance> Make() {
        auto timeline = std::make_shared<TKeyFramedAnimation>("t", 1000);
        T2dKeyFrame frame;
        frame.kind = T2dKeyFrame::kFrame;
        // The default time stands for the 1000 ms given to the timeline, so this single keyframe
        // makes the duration one second.
        frame.time = kKeyFrameDefaultTime;
        timeline->AddKeyFrame(frame);
        timeline->Finish();
        return std::make_shared<TAnimationInstance>(timeline, clock.clock);
    }
    TestClock clock;
};

TEST_F(InstanceClock, PauseAtClockZeroPauses) {
    auto instance = Make();
    ASSERT_EQ(clock.Time(), 0);
    // A pause time of 0 is a valid one and must not be read as "not paused".
    instance->Pause(true);
    EXPECT_TRUE(instance->IsPaused());
    clock.Advance(300);
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 0.0f) << "a paused instance does not move on";
    instance->Pause(false);
    clock.Advance(100);
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 0.1f);
}

TEST_F(InstanceClock, PauseSeekAndTimeFollowTheClock) {
    auto instance = Make();
    clock.Advance(200);
    instance->Pause(true);
    clock.Advance(100);
    instance->Pause(true);  // the first pause time stays
    // Paused at 200 ms and resumed at 300, the instance skips the 100 ms between and stays at 0.2
    // s. Had the second Pause call replaced the first time, 0.3 would come out.
    instance->Pause(false);
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 0.2f);
    instance->Pause(false);  // not paused: nothing changes
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 0.2f);
    instance->Seek(-1.0f);
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 0.0f);
    instance->Pause(true);
    instance->Seek(0.5f);
    clock.Advance(100);
    EXPECT_TRUE(instance->IsPaused());
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 0.5f);
    instance->Pause(false);
    clock.Advance(800);
    // 0.5 s from the seek plus 0.8 s of running make 1.3 s. GetTime stops at the end of the
    // timeline, while GetElapsed counts on.
    EXPECT_FLOAT_EQ(instance->GetTime(), 1.0f) << "clamped to the duration";
    EXPECT_FLOAT_EQ(instance->GetElapsed(), 1.3f);
}

}  // namespace
}  // namespace TS50::testing
