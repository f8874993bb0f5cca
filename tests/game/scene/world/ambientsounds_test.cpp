/*
 * Checks how a scene's ambient sounds are read from ini text and then started, paused, looped and
 * faded. A test writes the ini, loads it into one slot and looks at the parsed groups, their
 * playing flag or the mixed samples. Two clocks matter: an Update of the set counts 20 ms of
 * waiting, while Step renders sound time. Tests about waits alone call just Update; those where a
 * sound has to end move both together through Tick. Sound files are put in place before the ini
 * whose sections name them is loaded.
 */
#include "game/scene/world/ambientsounds.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game/scenesoundtest.h"

namespace {

using Brassmoor::AmbientGroup;
using Brassmoor::AmbientSounds;
using Brassmoor::AmbientValue;
using sound_test::GainOf;
using TS50::TString;

// The parsed part of an AmbientValue. Its current value is left out because it is drawn from the
// range and could not be compared with a fixed expectation. A fixed entry has its number in min
// and 0 in max.
struct Value {
    float min, max;
    bool isRange;
};

std::vector<Value> PlainValues(const std::vector<AmbientValue>& list) {
    std::vector<Value> out;
    for (const AmbientValue& v : list) out.push_back({v.min, v.max, v.isRange});
    return out;
}

// Floats compare exactly, so text such as 0.2 must parse to the very float of the literal 0.2f.
bool operator==(const Value& a, const Value& b) { return a.min == b.min && a.max == b.max && a.isRange == b.isRange; }

// Lets a failed list comparison print its entries readably; gtest finds the operator because it
// shares the namespace of Value.
std::ostream& operator<<(std::ostream& out, const Value& v) {
    return out << (v.isRange ? "range " : "fixed ") << v.min << "/" << v.max;
}

// One slot is refilled by each load. The reference Ini returns points into the set now in the
// slot, so a test must not use it after the next load.
class AmbientSoundsTest : public game_test::SceneSoundTest {
protected:
    // Loads scene "11" from the text into the test's slot.
    const std::vector<AmbientGroup>& Ini(const std::string& text) {
        Put("audio/environmental/11.ini", text);
        AmbientSounds::Load("11", set_);
        return set_->GetGroups();
    }
    // Steps the set and 20 ms of sound together.
    void Tick() {
        // The set goes first, so that a sound it starts is already heard in the same 20 ms.
        set_->Update();
        Step(20);
    }

    std::unique_ptr<AmbientSounds> set_;
};

// Numbers are kept as written, even -0.5 or 3 for a volume; nothing is clamped while reading.
TEST_F(AmbientSoundsTest, ListsReadNumbersAndRangesUpToTheLineEnd) {
    const struct {
        const char* line;
        std::vector<Value> volumes;
    } cases[] = {
        {"volume=0.5", {{0.5f, 0, false}}},
        {"volume=0.2/0.4", {{0.2f, 0.4f, true}}},
        {"volume= 0.2 / 0.4 , 0.7", {{0.2f, 0.4f, true}, {0.7f, 0, false}}},
        {"VOLUME=1,-.5,+3", {{1, 0, false}, {-0.5f, 0, false}, {3, 0, false}}},
        {"Volume=0.5 // quiet", {{0.5f, 0, false}}},
        {"volume=", {{1, 0, false}}},  // nothing read: the default entry
        {"volume=0.5 and more", {{0.5f, 0, false}}},
        {"volume = 0.5", {{1, 0, false}}},  // not the key "volume="
    };
    // With "\r\n" the carriage return must not count as text after the value. The pan line that
    // follows shows that a volume line, however odd, does not swallow the next one.
    for (const char* lineEnd : {"\n", "\r\n"}) {
        for (const auto& c : cases) {
            const auto& groups = Ini(std::string("[wind]") + lineEnd + c.line + lineEnd + "pan=0.25" + lineEnd);
            ASSERT_EQ(groups.size(), 1u) << c.line;
            EXPECT_EQ(PlainValues(groups[0].volumes), c.volumes) << c.line;
            EXPECT_EQ(PlainValues(groups[0].pans), (std::vector<Value>{{0.25f, 0, false}})) << c.line;
        }
    }
    EXPECT_TRUE(LogHas("section \"wind\": ignored \"and more\" after the value"));
}

// Key names ignore case while section names keep theirs. An unknown key such as colour is passed
// over without disturbing the rest, and the two kinds of line end may be mixed in one file.
TEST_F(AmbientSoundsTest, SectionsKeepTheirNamesAndReadEveryKey) {
    const auto& groups =
        Ini("/* the garden */\n"
            "[Birds]\n"
            "delay=2\n"
            "PAUSE=1/3, 5\n"
            "pan=-1,1\n"
            "loop=2\n"
            "fade=0.5\n"
            "colour=red\n"
            "[wind]\r\n"
            "loop=1\r\n"
            "fade=4\r\n");
    ASSERT_EQ(groups.size(), 2u);
    const AmbientGroup& birds = groups[0];
    EXPECT_EQ(birds.name, TString("Birds"));
    EXPECT_EQ(PlainValues(birds.delays), (std::vector<Value>{{2, 0, false}}));
    EXPECT_EQ(PlainValues(birds.pauses), (std::vector<Value>{{1, 3, true}, {5, 0, false}}));
    EXPECT_EQ(PlainValues(birds.pans), (std::vector<Value>{{-1, 0, false}, {1, 0, false}}));
    EXPECT_EQ(PlainValues(birds.volumes), (std::vector<Value>{{1, 0, false}}));
    EXPECT_FALSE(birds.loop) << "only 1 loops";
    EXPECT_FLOAT_EQ(birds.fade, 0.5f);
    EXPECT_TRUE(birds.firstWait);
    EXPECT_FALSE(birds.isPlaying);
    const AmbientGroup& wind = groups[1];
    EXPECT_EQ(wind.name, TString("wind"));
    EXPECT_TRUE(wind.loop);
    EXPECT_FLOAT_EQ(wind.fade, 4.0f);
    // For the range 1/3 the current value lies anywhere from 1 to 3; for the fixed 5 both bounds
    // are 5, so it must be exactly 5.
    for (const AmbientValue& pause : birds.pauses) {
        EXPECT_GE(pause.current, pause.min);
        EXPECT_LE(pause.current, pause.isRange ? pause.max : pause.min);
    }
}

// A key ahead of the first section leaves the whole set empty, even though [wind] follows. A
// closing bracket counts only at the end of the line, trailing spaces aside; otherwise the rest of
// the line, bracket included, becomes the name. A name that climbs out of the folder keeps its
// group but gets no sound.
TEST_F(AmbientSoundsTest, MalformedFilesAreLoggedAndReadSafely) {
    const struct {
        const char* text;
        std::vector<std::string> groups;
        const char* log;
    } cases[] = {
        {"", {}, nullptr},
        {"volume=1\n[wind]\n", {}, "\"audio/environmental/11.ini\" line 1: no section \"[name]\""},
        {"[wind\nvolume=0.5\n", {"wind"}, "line 1: section \"wind\" has no closing ']'"},
        {"[wind]  \nvolume=\n[rain]\nloop=\n[hail]", {"wind", "rain", "hail"}, nullptr},
        {"[../../secret]\n", {"../../secret"}, "refused the sound of section \"../../secret\""},
        {"[wind]\x01\x02garbage\xff\n", {"wind]\x01\x02garbage\xff"}, "has no closing ']'"},
    };
    for (const auto& c : cases) {
        const auto& groups = Ini(c.text);
        std::vector<std::string> names;
        for (const AmbientGroup& g : groups) names.push_back(g.name.CStr());
        EXPECT_EQ(names, c.groups) << c.text;
        if (c.log) {
            EXPECT_TRUE(LogHas(c.log)) << c.log;
        }
    }
}

TEST_F(AmbientSoundsTest, AFileOfThousandsOfSectionsKeepsTheFirstThirtyTwoAndSaysSo) {
    PutSound("audio/ambient/wind.ogg", 1.0, 4000);
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "[wind]\r\nvolume=0.1/0.9, 0.5\r\npause=1/3\r\n";
    const auto& groups = Ini(text);
    EXPECT_EQ(groups.size(), 32u);
    EXPECT_TRUE(LogHas("\"audio/environmental/11.ini\" line 97: more than 32 sections; the rest are ignored"))
        << LogText();
    // Three ticks are only 60 ms, so the pause of at least one second does not hold back the first
    // start.
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_TRUE(groups.back().isPlaying);
}

// The slot gets a set even without a file, so callers can update it without a null check.
TEST_F(AmbientSoundsTest, MissingFileGivesAnEmptySet) {
    AmbientSounds::Load("99", set_);
    ASSERT_TRUE(set_);
    EXPECT_TRUE(set_->GetGroups().empty());
    set_->Update();
}

TEST_F(AmbientSoundsTest, SectionWithoutListsPlaysAtOnceAtFullVolumeCentred) {
    PutSound("audio/ambient/wind.ogg", 1.0, 4000);
    Ini("[wind]\n");
    set_->Update();
    EXPECT_TRUE(set_->GetGroups()[0].isPlaying);
    // Samples alternate left and right, so the first two are one frame. Both at 4000 means that
    // neither the default volume nor the centre position weakens the sound.
    const std::vector<std::int16_t> mix = Step(30);
    EXPECT_EQ(mix[0], 4000);
    EXPECT_EQ(mix[1], 4000);
}

TEST_F(AmbientSoundsTest, TheDelayStartsTheSoundOnTheStepThatReachesIt) {
    PutSound("audio/ambient/wind.ogg", 1.0, 4000);
    const struct {
        const char* delay;
        int step;
    } cases[] = {{"0", 1}, {"0.05", 3}, {"0.06", 3}, {"2", 100}, {"-1", 1}};
    for (const auto& c : cases) {
        Ini(std::string("[wind]\ndelay=") + c.delay + "\n");
        int started = 0;
        for (int step = 1; step <= 200 && !started; ++step) {
            set_->Update();
            if (set_->GetGroups()[0].isPlaying) started = step;
        }
        EXPECT_EQ(started, c.step) << c.delay;
    }
}

TEST_F(AmbientSoundsTest, AnAbsurdDelayWaitsForeverWithoutOverflow) {
    PutSound("audio/ambient/wind.ogg", 1.0, 4000);
    Ini("[wind]\ndelay=99999999999\n");
    // The delay in milliseconds does not fit an int and is held at the largest one. A wrapped
    // value could turn negative and, like the delay of -1, start the sound at once.
    EXPECT_EQ(set_->GetGroups()[0].WaitMs(), INT_MAX);
    for (int step = 0; step < 10; ++step) set_->Update();
    EXPECT_FALSE(set_->GetGroups()[0].isPlaying);
}

TEST_F(AmbientSoundsTest, ThePauseRangeWaitsBetweenItsBoundsAfterEveryEnd) {
    PutSound("audio/ambient/bird.ogg", 0.05, 4000);
    Ini("[bird]\npause=1/3\n");
    const AmbientGroup& bird = set_->GetGroups()[0];
    int ends = 0, endStep = 0, wait = 0;
    bool was = false;
    for (int step = 0; step < 1000 && ends < 3; ++step) {
        Tick();
        // The flag falling from playing to silent marks an end; the wait drawn for the next play
        // is read on that same step.
        if (was && !bird.isPlaying) {
            ++ends;
            endStep = step;
            wait = bird.WaitMs();
            EXPECT_FALSE(bird.firstWait);
            EXPECT_GE(wait, 1000);
            EXPECT_LE(wait, 3000);
        } else if (!was && bird.isPlaying && ends > 0) {
            // Counted 20 ms per step from the end.
            EXPECT_EQ(step - endStep, (wait + 19) / 20) << "after end " << ends;
        }
        was = bird.isPlaying;
    }
    EXPECT_EQ(ends, 3);
}

TEST_F(AmbientSoundsTest, ALoopingGroupFadesInOverThreeSecondsWhateverItsFade) {
    PutSound("audio/ambient/wind.ogg", 0.5, 10000);
    Ini("[wind]\nloop=1\nfade=0.5\n");
    set_->Update();
    EXPECT_FLOAT_EQ(set_->GetGroups()[0].fade, 3.0f);
    const std::vector<std::int16_t> early = Step(600);
    // At 0.6 s a three-second fade is a fifth done, below the quarter used as the bound; the
    // file's 0.5 s fade would already have ended. The last but one sample is the left one of the
    // final frame.
    EXPECT_LT(early[early.size() - 2], 10000 * GainOf(0.25f)) << "still fading in at 0.6 s";
    Step(2700);
    for (int step = 0; step < 150; ++step) Tick();
    // Past the fade and well past the end of the 0.5 s sound, the loop plays on at full level.
    EXPECT_NEAR(NextLevel(), 10000, 20);
    EXPECT_TRUE(set_->GetGroups()[0].isPlaying);
}

TEST_F(AmbientSoundsTest, SetVolumeChangesOnlyTheStartedPlaysOfThatName) {
    PutSound("audio/ambient/wind.ogg", 5.0, 1000);
    PutSound("audio/ambient/rain.ogg", 5.0, 2000);
    Ini("[wind]\n[rain]\ndelay=0.1\n");
    set_->Update();
    set_->SetVolume("rain", 0.5f);  // not started yet: keeps its own volume
    // The rain's 0.1 s delay is up on the fifth update, so both sounds play by now and their full
    // levels add up to 3000.
    for (int step = 0; step < 5; ++step) set_->Update();
    EXPECT_EQ(NextLevel(), 3000);
    set_->SetVolume("wind", 0.5f);
    EXPECT_NEAR(NextLevel(), 1000 * GainOf(0.5f) + 2000, 2.0);
}

TEST_F(AmbientSoundsTest, TheNextSceneReplacesTheSetAndTheOldOneFadesOutOverTenSeconds) {
    PutSound("audio/ambient/wind.ogg", 1.0, 8000);
    PutSound("audio/ambient/rain.ogg", 1.0, 1000);
    Put("audio/environmental/12.ini", "[rain]\nloop=1\ndelay=20\n");
    Ini("[wind]\nloop=1\n");
    set_->Update();
    Step(3300);
    ASSERT_NEAR(NextLevel(), 8000, 20);
    // The rain waits 20 s and the new set is not updated below, so whatever is still heard comes
    // from the old wind.
    AmbientSounds::Load("12", set_);
    EXPECT_EQ(set_->GetGroups()[0].name, TString("rain"));
    const std::vector<std::int16_t> fading = Step(5000);
    EXPECT_GT(fading[fading.size() - 2], 0) << "still audible half way through the fade";
    EXPECT_LT(fading[fading.size() - 2], 8000);
    // Together with the 5 s above this makes 10.2 s, just past the fade. The old play must then be
    // released, not merely silent.
    Step(5200);
    EXPECT_EQ(NextLevel(), 0);
    EXPECT_EQ(manager_->GetActiveCount(), 0u);
}

// The group stays in the set with its values read, but updates must pass over it instead of
// starting a sound it does not have.
TEST_F(AmbientSoundsTest, ASectionWithoutItsSoundStaysSilent) {
    Ini("[ghost]\nvolume=0.3\n");
    const AmbientGroup& ghost = set_->GetGroups()[0];
    EXPECT_FALSE(ghost.sound);
    EXPECT_EQ(PlainValues(ghost.volumes), (std::vector<Value>{{0.3f, 0, false}}));
    for (int step = 0; step < 5; ++step) set_->Update();
    EXPECT_FALSE(ghost.isPlaying);
    EXPECT_EQ(manager_->GetActiveCount(), 0u);
}

}  // namespace
