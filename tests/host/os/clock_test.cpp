/*
 * Checks that the 32-bit millisecond clock agrees with the 64-bit one, that a sleep lasts at least
 * as long as asked, and that the long clock does not step back between reads.
 */
#include "host/os/clock.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Clock, ShortClockIsTheLowBitsOfTheLongOne) {
    // The short reading is taken between two long ones, so it can be no further from the first
    // than the second is. With low bits 0xFFFFFFFF before and 1 after the wrap, the subtraction
    // still gives 2.
    const std::uint64_t before = GetTimeMs64();
    const std::uint32_t shortNow = GetTimeMs();
    const std::uint64_t after = GetTimeMs64();
    // Differences in 32-bit arithmetic stay right across a wrap of the short clock.
    EXPECT_LE(static_cast<std::uint32_t>(shortNow - static_cast<std::uint32_t>(before)), after - before);
}

TEST(Clock, SleepWaitsAtLeastTheTimeAndNeverRunsBackwards) {
    const std::uint64_t start = GetTimeMs64();
    const std::uint32_t shortStart = GetTimeMs();
    SleepMs(30);
    EXPECT_GE(GetTimeMs64() - start, 30u);
    EXPECT_GE(static_cast<std::uint32_t>(GetTimeMs() - shortStart), 30u);

    std::uint64_t last = GetTimeMs64();
    for (int i = 0; i < 1000; ++i) {
        SleepMs(0);
        const std::uint64_t now = GetTimeMs64();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
}  // namespace host
