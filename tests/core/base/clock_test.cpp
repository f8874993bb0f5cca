/*
 * Drives a clock through starts, pauses, resets and direct settings while a fake engine time
 * stands in for the host's, so elapsed times are exact and no test sleeps. The fixture's tests run
 * from two starting times; the plain tests cover the time source and the clock's class identity.
 */
#include "core/base/clock.h"

#include <gtest/gtest.h>

#include "host/os/clock.h"
#include "tests/core/base/fake_time.h"

namespace TS50 {
namespace {

TEST(EngineTime, FollowsTheInstalledSourceAndFallsBackToTheHostClock) {
    {
        TFakeEngineTime time(1234);
        EXPECT_EQ(GetEngineTime(), 1234u);
    }
    // Read before the engine time, so the unsigned difference stays small even if the counter
    // wraps between the two reads.
    const std::uint32_t host = host::GetTimeMs();
    EXPECT_LT(GetEngineTime() - host, 1000u);
}

TEST(Clock, IsAnEngineClassHeldByASharedPointer) {
    const TClockPtr clock = MakeClock();
    EXPECT_STREQ(clock->GetClassName(), "TClock");
    EXPECT_TRUE(clock->IsKindOf(TClock::ClassId()));
    EXPECT_TRUE(clock->IsA(TClock::ClassId()));
    EXPECT_EQ(clock->shared_from_this(), clock);
}

class ClockTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
    // Each case runs once well clear of the wrap and once starting just before it.
    TFakeEngineTime mTime{GetParam()};
    // Must follow mTime: members are built in declaration order, so the fake source is in place
    // before the clock is made and outlives it.
    TClockPtr mClock = MakeClock();
};

TEST_P(ClockTest, NeverStartedClockStandsStillAndFirstStartRunsFromZero) {
    EXPECT_EQ(mClock->GetTime(), 0);
    mTime.Advance(100);
    EXPECT_EQ(mClock->GetTime(), 0);

    mClock->SetTime(500);
    mTime.Advance(100);
    EXPECT_EQ(mClock->GetTime(), 500);

    // The first start discards the 500 set beforehand; later starts keep a set value.
    mClock->Start();
    EXPECT_EQ(mClock->GetTime(), 0);
    mTime.Advance(250);
    EXPECT_EQ(mClock->GetTime(), 250);
}

TEST_P(ClockTest, PauseFreezesAndStartContinuesFromTheFrozenValue) {
    mClock->Start();
    mTime.Advance(700);
    EXPECT_FALSE(mClock->Pause());
    mTime.Advance(300);
    EXPECT_EQ(mClock->GetTime(), 700);

    mClock->Start();
    EXPECT_EQ(mClock->GetTime(), 700);
    mTime.Advance(40);
    EXPECT_EQ(mClock->GetTime(), 740);

    // A second pause adds to the first.
    EXPECT_FALSE(mClock->Pause());
    mTime.Advance(1000);
    mClock->Start();
    // Of 2050 elapsed, the pauses of 300 and 1000 do not count, which leaves 750.
    mTime.Advance(10);
    EXPECT_EQ(mClock->GetTime(), 750);
}

TEST_P(ClockTest, RepeatedPauseAndStartChangeNothing) {
    mClock->Start();
    mTime.Advance(100);
    mClock->Start();
    EXPECT_EQ(mClock->GetTime(), 100);

    EXPECT_FALSE(mClock->Pause());
    mTime.Advance(50);
    // True means the clock was already paused; the reading stays at the first pause's 100.
    EXPECT_TRUE(mClock->Pause());
    mTime.Advance(50);
    EXPECT_EQ(mClock->GetTime(), 100);
    mClock->Start();
    mTime.Advance(5);
    EXPECT_EQ(mClock->GetTime(), 105);
}

TEST_P(ClockTest, SetTimeKeepsTheRunningStateAndResetStopsAtZero) {
    mClock->Start();
    mTime.Advance(100);
    mClock->SetTime(-50);
    mTime.Advance(20);
    EXPECT_EQ(mClock->GetTime(), -30);

    mClock->Pause();
    mClock->SetTime(900);
    mTime.Advance(20);
    EXPECT_EQ(mClock->GetTime(), 900);

    mClock->Start();
    mTime.Advance(20);
    EXPECT_EQ(mClock->GetTime(), 920);

    mClock->Reset();
    mTime.Advance(20);
    EXPECT_EQ(mClock->GetTime(), 0);

    // The clock has been started before, so the next start goes on from the value set meanwhile.
    mClock->SetTime(300);
    mClock->Start();
    mTime.Advance(20);
    EXPECT_EQ(mClock->GetTime(), 320);
}

// 0xFFFFFF00 lies 256 before the 32-bit wrap, so the pause test's first advance of 700 crosses it
// while the clock runs.
INSTANTIATE_TEST_SUITE_P(Times, ClockTest, ::testing::Values(5000u, 0xFFFFFF00u));

}  // namespace
}  // namespace TS50
