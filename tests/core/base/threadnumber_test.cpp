/*
 * Checks that each thread keeps one number of its own and that TVtTLS holds a value per thread. A
 * number is given by AssignThreadNumber or, for a thread that skipped it, is still there when
 * GetThreadNumber asks. Numbers go up by one and are not handed out again after a thread ends.
 */
#include "core/base/threadnumber.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace TS50 {
namespace {

TEST(ThreadNumber, StableWithinAThreadAndDistinctAcrossThreads) {
    const std::int32_t mine = GetThreadNumber();
    EXPECT_EQ(mine, GetThreadNumber());

    // Threads the engine did not start still get numbers of their own, never reused.
    std::vector<std::int32_t> numbers(8);
    std::vector<std::thread> threads;
    // The vector has its full size already, so each thread writes an element of its own and needs
    // no lock.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        threads.emplace_back([&numbers, i] { numbers[i] = GetThreadNumber(); });
    for (auto& t : threads) t.join();
    std::set<std::int32_t> distinct(numbers.begin(), numbers.end());
    distinct.insert(mine);
    EXPECT_EQ(distinct.size(), numbers.size() + 1);
}

TEST(ThreadNumber, AssignTakesTheNextNumber) {
    std::int32_t first = -1, second = -1;
    // Joined within the statement, so the first thread has its number before the second one
    // starts.
    std::thread([&] {
        AssignThreadNumber();
        first = GetThreadNumber();
    }).join();
    std::thread([&] {
        AssignThreadNumber();
        second = GetThreadNumber();
    }).join();
    EXPECT_EQ(second, first + 1);
}

TEST(ThreadNumber, AssignKeepsTheNumberTheThreadHolds) {
    std::int32_t first = -1, again = -1;
    std::thread([&] {
        AssignThreadNumber();
        first = GetThreadNumber();
        AssignThreadNumber();
        again = GetThreadNumber();
    }).join();
    EXPECT_EQ(again, first);
}

TEST(VtTLS, ValuesArePerThread) {
    TVtTLS slot;
    slot.Set(42);
    // Starts at -1 so that the expected 0 must come from the other thread's unset slot.
    std::intptr_t seen = -1;
    std::thread([&] { seen = slot.Get(); }).join();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(slot.Get(), 42);
}

}  // namespace
}  // namespace TS50
