/*
 * These tests check how a picture set keeps its animations' time, without drawing to a screen. A
 * fake engine time moves only when a test advances it; Update then reads the set's clock and
 * passes the elapsed time to the animations that play. Layer positions and alphas follow from each
 * animation's time, so the tests compare them with values worked out from the keys of one shared
 * script. The rest covers the commands that add, load, turn, rewind and delete animations, and the
 * limits of an int time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/base/clock.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/scene/levelimagestest.h"

namespace game_test {
namespace {

using Brassmoor::AniAnimation;
using Brassmoor::LevelImages;
using TS50::TVec2;

// A door that slides along x from 0 to 1000 ms and fades out, once, and a lamp that repeats every 200 ms.
constexpr const char* kDoor = R"(
    addLayer("door", false, 0)
    addKeyImage(0, "door_a")
    addKeyPos(0, 100, 50)
    addKeyPos(1000, 300, 50)
    addKeyColor(0, 1, 1, 1, 1)
    addKeyColor(1000, 1, 1, 1, 0)
    addLayer("lamp", true, 1)
    addKeyPos(0, 0, 0)
    addKeyPos(200, 20, 0)
)";

// Picture sets under an engine time that only the test advances, so the sets' clocks read what the test says.
class LevelImagesAnimationTest : public LevelImagesTest {
protected:
    // The set's clock runs ms further, then the set updates.
    void Run(LevelImages& set, int ms) {
        // The time has to move before the update, since Update is what turns the clock's progress
        // into animation time. Advancing alone changes no animation.
        time_.Advance(static_cast<std::uint32_t>(ms));
        set.Update();
    }

    // Starting at 50000 instead of 0 exposes a set that takes the raw engine time for its own: the
    // first step below expects an animation time of 0.
    TS50::TFakeEngineTime time_{50000};
};

TEST_F(LevelImagesAnimationTest, PlayingAnimationFollowsTheSetClockAndEndsOnItsLastKeys) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    set->actionAnimationAdd("door");
    // The pointer is fetched once and read after each later update, so the test relies on the
    // animation staying at its address while it is in the set.
    AniAnimation* door = set->FindAnimation("door");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->playing);
    ASSERT_EQ(door->layers.size(), 2u);

    // The first field is the time to add in this step, the second the total expected after it.
    struct Step {
        int runMs;
        int time;
        float doorX, doorAlpha, lampX;
    };
    // Door x is 100 + 200 * t / 1000 and its alpha 1 - t / 1000, both held after 1000 ms. Lamp x
    // is (t % 200) / 10. At 950 that gives 290, 0.05 and 15; at 1100 the door rests at 300 while
    // the lamp is half way through another loop at 10.
    const Step steps[] = {
        {0, 0, 100.0f, 1.0f, 0.0f},       {100, 100, 120.0f, 0.9f, 10.0f},  {400, 500, 200.0f, 0.5f, 10.0f},
        {450, 950, 290.0f, 0.05f, 15.0f}, {150, 1100, 300.0f, 0.0f, 10.0f}, {2900, 4000, 300.0f, 0.0f, 0.0f},
    };
    for (const Step& step : steps) {
        Run(*set, step.runMs);
        EXPECT_EQ(door->time, step.time);
        EXPECT_NEAR(door->LayerPosition(0).x, step.doorX, 1e-3) << step.time;
        EXPECT_NEAR(door->LayerAlpha(0), step.doorAlpha, 1e-5) << step.time;
        EXPECT_NEAR(door->LayerPosition(1).x, step.lampX, 1e-3) << step.time << ": the lamp loops every 200 ms";
    }
}

TEST_F(LevelImagesAnimationTest, AddingAPlayingAnimationAgainDoesNotRestartIt) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    set->actionAnimationAdd("door");
    Run(*set, 300);
    // The second add finds the animation already playing and leaves its time at 300, and the 10 ms
    // that follow are counted once, giving 310.
    set->actionAnimationAdd("door");
    EXPECT_EQ(set->FindAnimation("door")->time, 300);
    Run(*set, 10);
    EXPECT_EQ(set->FindAnimation("door")->time, 310);
}

TEST_F(LevelImagesAnimationTest, BackwardsRunsToZeroAndStaysThereUntilTurnedForward) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    set->actionAnimationAdd("door");
    Run(*set, 500);
    set->actionAnimationSetBack("door", true);
    // 500 - 200 gives 300, and 300 - 400 is cut off at 0 instead of going negative. The further
    // 1000 ms leave no debt either: after turning forward, 40 ms give exactly 40.
    const struct {
        int runMs;
        int time;
    } steps[] = {{200, 300}, {400, 0}, {1000, 0}};
    AniAnimation* door = set->FindAnimation("door");
    for (const auto& step : steps) {
        Run(*set, step.runMs);
        EXPECT_EQ(door->time, step.time);
        EXPECT_TRUE(door->playing) << "it still plays, showing its first keys";
    }
    set->actionAnimationSetBack("door", false);
    Run(*set, 40);
    EXPECT_EQ(door->time, 40);
}

TEST_F(LevelImagesAnimationTest, LoadedAnimationStandsStillUntilGivenATime) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    // Loading puts the animation into the set, where FindAnimation sees it, but leaves its playing
    // flag off, so updates pass it by.
    AniAnimation* door = set->LoadAnimation("door");
    ASSERT_EQ(set->FindAnimation("door"), door);
    Run(*set, 300);
    EXPECT_EQ(door->time, 0);
    EXPECT_FALSE(door->playing);
    // Setting a time also starts the animation. The 300 ms that passed while it stood still are
    // not made up: 700 + 100 gives 800.
    set->actionAnimationSetTime("door", 700);
    EXPECT_TRUE(door->playing);
    Run(*set, 100);
    EXPECT_EQ(door->time, 800);
}

TEST_F(LevelImagesAnimationTest, TheFirstUpdateAfterAGapAddsTheWholeGap) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    set->actionAnimationAdd("door");
    time_.Advance(900);  // no updates meanwhile
    // The set takes no notice of the 900 ms until it is updated, and then adds 900 + 100 in one
    // step.
    EXPECT_EQ(set->FindAnimation("door")->time, 0);
    Run(*set, 100);
    EXPECT_EQ(set->FindAnimation("door")->time, 1000);
}

TEST_F(LevelImagesAnimationTest, ResetRewindsEveryAnimationAndTheClockWithoutRunningThemBackwards) {
    Put("levels/t/door.ani", kDoor);
    Put("levels/t/lamp.ani", kDoor);
    auto set = Build("");
    set->actionAnimationAdd("door");
    // The time is written straight into the animation because the SetTime command would also set
    // its playing flag, which has to stay off for the check below.
    set->LoadAnimation("lamp")->time = 250;
    Run(*set, 500);
    set->ResetAnimations();
    EXPECT_EQ(set->clock->GetTime(), 0);
    EXPECT_EQ(set->FindAnimation("door")->time, 0);
    EXPECT_EQ(set->FindAnimation("lamp")->time, 0);
    EXPECT_FALSE(set->FindAnimation("lamp")->playing) << "playing flags stay";
    // The set's last clock reading must be rewound along with the clock. If it stayed at 500, this
    // update would see 100 - 500 and move the door by -400 ms.
    Run(*set, 100);
    EXPECT_EQ(set->FindAnimation("door")->time, 100) << "only the clock's time since the reset is added";
}

TEST_F(LevelImagesAnimationTest, CommandsOnNamesNotLoadedDoNothing) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    // The file door.ani exists, so these calls could load it; the null result below shows that
    // they look among the loaded animations and stop there.
    set->actionAnimationSetTime("door", 100);
    set->actionAnimationSetBack("door", true);
    set->actionAnimationDel("door");
    set->RemoveAnimation("door");
    EXPECT_EQ(set->FindAnimation("door"), nullptr);
    Run(*set, 10);
    set->DrawAnimations();
}

TEST_F(LevelImagesAnimationTest, DeletingAnAnimationRemovesItAndAddingItAgainStartsFromZero) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    set->actionAnimationAdd("door");
    Run(*set, 300);
    set->actionAnimationDel("door");
    EXPECT_EQ(set->FindAnimation("door"), nullptr);
    set->actionAnimationAdd("door");
    // The set's clock reads 300 here, but a new animation counts from its own zero and not from
    // the clock.
    EXPECT_EQ(set->FindAnimation("door")->time, 0);
}

// A script may set any int time, and a scene left running for 24.8 days carries its clock's reading past the
// largest int. The time stays an int, and the animation goes on looking as its true time says: the door stays
// open and the lamp goes on looping.
TEST_F(LevelImagesAnimationTest, TimeCarriedPastTheLargestIntKeepsTheLoopsGoing) {
    Put("levels/t/door.ani", kDoor);
    auto set = Build("");
    set->actionAnimationAdd("door");
    AniAnimation* door = set->FindAnimation("door");
    // The true time is kept in 64 bits as the yardstick. It starts at 2147483647, where t % 200 is
    // 47; after the first 130 ms it is 177, so the lamp should be at 17.7.
    std::int64_t trueTime = INT_MAX;
    set->actionAnimationSetTime("door", INT_MAX);
    const int steps[] = {130, 130, 1 << 30, 1 << 30, 1 << 30, 77};
    for (const int ms : steps) {
        Run(*set, ms);
        trueTime += ms;
        SCOPED_TRACE(trueTime);
        // The stored time cannot equal the true one any more. It has to stay at or past the door's
        // last key at 1000 and at the same point of the 200 ms loop.
        EXPECT_GE(door->time, 1000);
        EXPECT_NEAR(door->LayerPosition(0).x, 300.0f, 1e-3);
        EXPECT_NEAR(door->LayerPosition(1).x, static_cast<float>(trueTime % 200) / 10.0f, 1e-3);
    }
    // The steps add up to 3 * 2^30 + 337, about 3.22 billion ms, which is beyond the largest int
    // but short of a full 2^32 turn, so the reading is negative.
    EXPECT_LT(set->clock->GetTime(), 0) << "the set's clock reading has wrapped";

    set->actionAnimationSetTime("door", INT_MIN);
    set->actionAnimationSetBack("door", true);
    // Subtracting 10 from the smallest int would overflow an int, so the stop at 0 has to hold for
    // negative start times too.
    Run(*set, 10);
    EXPECT_EQ(door->time, 0) << "running back from the smallest int stops at 0";
}

TEST_F(LevelImagesAnimationTest, MissingAniFileGivesAnEmptyAnimationThatPlaysAndDrawsNothing) {
    auto set = Build("");
    set->actionAnimationAdd("ghost");
    AniAnimation* ghost = set->FindAnimation("ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(LogHas("ghost.ani\" is missing; the animation is empty")) << LogText();
    EXPECT_TRUE(ghost->layers.empty());
    // Time runs on even with no layers, so code that waits on an animation's time is not held up
    // by a missing file.
    Run(*set, 100);
    EXPECT_EQ(ghost->time, 100);
    set->DrawAnimations();
}

}  // namespace
}  // namespace game_test
