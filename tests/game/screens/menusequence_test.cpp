/*
 * Runs MenuSequence against small scripts and checks which entry it has reached and which
 * animations play. Make writes a script to its own file and reads it over the fixture's picture
 * set. StepAt then moves the fake clock, updates the set and steps the sequence once, so one call
 * stands for one frame. Playing and GetIndex show the outcome, and the later tests cover late
 * frames, odd scripts and effects.
 */
#include "game/screens/menusequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/scene/levelimagestest.h"

namespace game_test {
namespace {

using Brassmoor::AniAnimation;
using Brassmoor::LevelImages;
using Brassmoor::MenuSequence;

constexpr const char* kAnimation = "addLayer(\"l\", false, 0)\naddKeyPos(0, 0, 0)\naddKeyPos(5000, 10, 0)\n";

// Sequences over the picture set "levels/t" with the animations a, b and c, under an engine time only the test
// advances.
class MenuSequenceTest : public LevelImagesTest {
protected:
    // Make dereferences set_, so the set has to be built here before a test makes its first
    // sequence.
    void SetUp() override {
        LevelImagesTest::SetUp();
        for (const char* name : {"a", "b", "c"}) Put(std::string(kDir) + "/" + name + ".ani", kAnimation);
        set_ = Build("");
    }
    MenuSequence Make(const std::string& text) {
        // The counter gives each sequence a file of its own, seq1.lua, seq2.lua and so on, so a
        // loop of cases never rereads an earlier script.
        const std::string file = std::string(kDir) + "/seq" + std::to_string(++files_) + ".lua";
        Put(file, text);
        return MenuSequence(*set_, file.c_str());
    }
    // The set's clock stands at ms; the window then steps the sequence for one frame.
    void StepAt(MenuSequence& sequence, int ms) {
        // ms is a total, not a step: going from 999 to 1000 advances by 1, and repeating 1000
        // gives a second frame at the same time. It must not be below now_, or the unsigned cast
        // wraps to a huge advance.
        time_.Advance(static_cast<std::uint32_t>(ms - now_));
        now_ = ms;
        // The set takes over the new engine time first; stepping before it would judge the entries
        // by the previous frame's clock.
        set_->Update();
        sequence.Step();
    }
    // The names of the playing animations, in name order.
    std::string Playing() const {
        std::string names;
        for (const char* name : {"a", "b", "c"}) {
            if (const AniAnimation* animation = set_->FindAnimation(name); animation && animation->playing)
                names += name;
        }
        return names;
    }

    // Declared before set_, so it is destroyed after it.
    TS50::TFakeEngineTime time_{50000};
    std::unique_ptr<LevelImages> set_;
    int now_ = 0;
    int files_ = 0;
};

// The chain advances at most one entry per frame, by the set's clock, and the last animation before "stop" plays
// on once the sequence has finished.
TEST_F(MenuSequenceTest, EntriesStartOnePerFrameByTheClockAndTheLastPlaysOnAfterTheEnd) {
    // Entry times count from the start of the sequence, not from the previous entry: b and c are
    // both due at 1000 and the end at 1500. The stop is an entry too, hence four.
    MenuSequence sequence = Make("addAnimation(0, 'a') addAnimation(1000, 'b') addAnimation(1000, 'c') stop(1500)");
    ASSERT_EQ(sequence.GetEntries().size(), 4u);
    struct Step {
        int ms;
        int index;
        const char* playing;
        bool finished;
    };
    // The two rows at 1000 are two frames: both b and c are due, but the first frame takes only b.
    // At 9000 c has run for 8000, past its last key at 5000, and still counts as playing.
    const Step steps[] = {
        {0, 0, "a", false},    {999, 0, "a", false}, {1000, 1, "b", false}, {1000, 2, "c", false},
        {1400, 2, "c", false}, {1500, 3, "c", true}, {9000, 3, "c", true},
    };
    for (const Step& step : steps) {
        StepAt(sequence, step.ms);
        SCOPED_TRACE(step.ms);
        EXPECT_EQ(sequence.GetIndex(), step.index);
        EXPECT_EQ(Playing(), step.playing);
        EXPECT_EQ(sequence.IsFinished(), step.finished);
    }
}

TEST_F(MenuSequenceTest, PassedEntriesAdvanceOnePerFrameAndARepeatedAnimationRestartsFromZero) {
    MenuSequence sequence = Make("addAnimation(0, 'a') addAnimation(100, 'b') addAnimation(200, 'a') stop(300)");
    StepAt(sequence, 0);
    StepAt(sequence, 5000);
    EXPECT_EQ(sequence.GetIndex(), 1);
    EXPECT_EQ(Playing(), "b");
    StepAt(sequence, 5000);
    EXPECT_EQ(sequence.GetIndex(), 2);
    EXPECT_EQ(Playing(), "a");
    // The clock is at 5000 here, so 0 shows that the second entry for a starts it afresh instead
    // of carrying on its first run.
    EXPECT_EQ(set_->FindAnimation("a")->time, 0);
    StepAt(sequence, 5000);
    EXPECT_TRUE(sequence.IsFinished());
}

// Files that would leave the stepping without a next entry: checked when they are read.
TEST_F(MenuSequenceTest, AFileWithoutStopOrAnimationOrWithAMissingOneIsMadeSafe) {
    struct Case {
        const char* what;
        const char* text;
        std::size_t entries;
        int framesToFinish;  // -1: never
        const char* logged;
    };
    // A script without stop gets a closing entry, so two animations make three entries. The
    // missing animation takes no entry, which leaves a and the stop.
    const Case cases[] = {
        {"no stop: over at its last entry", "addAnimation(0, 'a') addAnimation(100, 'b')", 3, 3, "has no stop"},
        {"stop first: over at once", "stop(0) addAnimation(0, 'a')", 0, 0, "plays no animation"},
        {"empty file", "", 0, 0, "plays no animation"},
        {"a missing animation is left out", "addAnimation(0, 'nosuch') addAnimation(100, 'a') stop(200)", 2, 2,
         "animation \"nosuch\" not found"},
        {"entries after stop are ignored", "addAnimation(0, 'a') stop(100) addAnimation(200, 'b')", 2, 2,
         "after stop is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuSequence sequence = Make(c.text);
        EXPECT_EQ(sequence.GetEntries().size(), c.entries);
        EXPECT_TRUE(LogHas(c.logged));
        int frames = 0;
        // The limit of 10 frames ends the loop even if a sequence never finishes.
        while (!sequence.IsFinished() && frames < 10) {
            // 1000 is beyond the largest entry time in the table, 200, so each frame takes one
            // entry and the frame count equals the entry count.
            StepAt(sequence, now_ + 1000);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToFinish);
        EXPECT_EQ(set_->FindAnimation("nosuch"), nullptr);
    }
}

TEST_F(MenuSequenceTest, AddAnimationFxBindsAnEffectToALayerWithoutAnEntry) {
    // The effect lands in the set's list, not in the sequence: the two entries are a and the stop.
    // The layer l is the one kAnimation adds.
    MenuSequence sequence = Make("addAnimationFx('spark', 'a', 'l') addAnimation(0, 'a') stop(10)");
    EXPECT_EQ(sequence.GetEntries().size(), 2u);
    ASSERT_EQ(set_->GetEffects().size(), 1u);
    EXPECT_EQ(std::string(set_->GetEffects()[0].animation.CStr()), "a");
    EXPECT_EQ(std::string(set_->GetEffects()[0].layer.CStr()), "l");
}

}  // namespace
}  // namespace game_test
