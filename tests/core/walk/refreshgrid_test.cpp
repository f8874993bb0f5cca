#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/walk/walkclock.h"

namespace {

using TS50::TRefreshGrid;

// A run at real speed on a fake wall clock: each frame asks for its refresh when the work of the frame before has
// ended, sleeps until it and works for its time. Answers where each frame started.
std::vector<std::uint64_t> Starts(TRefreshGrid& grid, std::uint64_t startMs, const std::vector<std::uint64_t>& workMs) {
    std::vector<std::uint64_t> starts;
    std::uint64_t now = startMs;
    for (const std::uint64_t work : workMs) {
        const std::uint64_t due = grid.Next(now);
        EXPECT_GE(due, now) << "frame " << starts.size() << " would start before it asked";
        starts.push_back(due);
        now = due + work;
    }
    return starts;
}

// Frames of short work start a step apart; after one that ran long (130 ms on a 20 ms grid) the next starts on the
// first refresh after it, and the ones after it each a whole step later again, never back to back to catch up.
TEST(RefreshGrid, TheFramesAfterALongOneStillStartAStepApartOnTheGrid) {
    struct Case {
        const char* what;
        std::uint32_t stepMs;
        std::vector<std::uint64_t> workMs;
        std::vector<std::uint64_t> starts;  // after the start at 1000
    };
    const Case cases[] = {
        {"short frames", 20, {5, 5, 5, 5}, {20, 40, 60, 80}},
        {"a long frame", 20, {5, 130, 5, 5, 5, 5}, {20, 40, 180, 200, 220, 240}},
        {"work of a whole step", 20, {20, 20, 3}, {20, 40, 60}},
        {"work a little over a step", 20, {21, 3, 3}, {20, 60, 80}},
        {"a 16 ms grid", 16, {1, 40, 1}, {16, 32, 80}},
        {"no step: a millisecond", 0, {0, 0, 5, 0}, {1, 2, 3, 8}},
    };
    for (const Case& c : cases) {
        TRefreshGrid grid(1000, c.stepMs);
        const std::vector<std::uint64_t> starts = Starts(grid, 1000, c.workMs);
        std::vector<std::uint64_t> after;
        for (const std::uint64_t start : starts) after.push_back(start - 1000);
        EXPECT_EQ(after, c.starts) << c.what;
    }
}

// A frame that asks exactly on its refresh starts there; one that asks between refreshes waits for the next one.
TEST(RefreshGrid, AFrameAskingOnOrBetweenRefreshesStartsOnTheFirstNotBeforeIt) {
    TRefreshGrid grid(0, 20);
    EXPECT_EQ(grid.Next(20), 20u);
    EXPECT_EQ(grid.Next(41), 60u);
    EXPECT_EQ(grid.Next(60), 80u) << "the refresh at 60 was taken: the next frame starts on the one after it";
    EXPECT_EQ(grid.Next(500), 500u);
    EXPECT_EQ(grid.Next(501), 520u);
}

}  // namespace
