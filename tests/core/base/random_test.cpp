/*
 * Checks two random sources. TRandom is compared with reference outputs and with std::mt19937, and
 * its double, float and integer conversions are checked for range and for the bits they use,
 * partly by drawing from a second generator in the same state. The TS50 rand is checked against
 * the Windows C library sequence and under several threads; all its callers share one state, so
 * the tests call srand before they expect given values.
 */
#include "core/base/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace TS50 {
namespace {

TEST(Random, ReferenceSequences) {
    TRandom single;
    single.InitGenRand(5489);
    const std::uint32_t bySeed[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (std::uint32_t expected : bySeed) EXPECT_EQ(single.GenRandInt32(), expected);

    TRandom keyed;
    const std::uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    keyed.InitByArray(key, 4);
    const std::uint32_t byArray[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (std::uint32_t expected : byArray) EXPECT_EQ(keyed.GenRandInt32(), expected);
    // Output 1000 of the published reference list, well past the first regeneration.
    for (int i = 5; i < 999; ++i) keyed.GenRandInt32();
    EXPECT_EQ(keyed.GenRandInt32(), 3460025646u);
}

TEST(Random, SingleWordSeedMatchesTheStandardEngineOverManyRegenerations) {
    for (std::uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
        TRandom ours;
        ours.InitGenRand(seed);
        std::mt19937 reference(seed);
        // 3000 draws use up the 624-word state more than four times, so block regeneration is
        // compared as well as seeding. ASSERT stops at the first mismatch, and the message then
        // names its seed and draw.
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(ours.GenRandInt32(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, DefaultGeneratorsAgreeAndReseedingChangesThem) {
    TRandom a, b;
    for (int i = 0; i < 700; ++i) ASSERT_EQ(a.GenRandInt32(), b.GenRandInt32());
    TRandom c;
    c.InitGenRand(5489);
    TRandom d;
    EXPECT_NE(c.GenRandInt32(), d.GenRandInt32());

    // A key that is missing or empty still leaves a usable, reproducible generator.
    TRandom e, f;
    e.InitByArray(nullptr, 4);
    f.InitByArray(nullptr, 0);
    EXPECT_EQ(e.GenRandInt32(), f.GenRandInt32());
}

TEST(Random, Res53IsBuiltFromTwoDrawsAndStaysBelowOne) {
    TRandom a, b;
    // b starts in the same state as a, so these are the two draws that a is about to use: 27 high
    // bits and 26 low bits. The largest possible result is (2^53 - 1) / 2^53, just below one.
    const std::uint32_t hi = b.GenRandInt32() >> 5, lo = b.GenRandInt32() >> 6;
    EXPECT_EQ(a.GenRandRes53(), (hi * 67108864.0 + lo) / 9007199254740992.0);
    double low = 1, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const double u = a.GenRandRes53();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        low = std::min(low, u);
        high = std::max(high, u);
    }
    EXPECT_LT(low, 0.001);
    EXPECT_GT(high, 0.999);
}

TEST(Random, FloatKeepsTheTop24BitsAndStaysBelowOneForTheTopDraw) {
    TRandom a, b;
    EXPECT_EQ(a.GenRandFloat(), static_cast<float>(b.GenRandInt32() >> 8) / 16777216.0f);
    // The 36th draw after this seed is 0xFFFFFFC9, which rounds to 1 as a float of all 32 bits.
    a.InitGenRand(508205);
    for (int i = 0; i < 35; ++i) a.GenRandInt32();
    // Keeping 24 bits turns 0xFFFFFFC9 into 0xFFFFFF, and 16777215 / 16777216 fits a float
    // exactly, so nothing rounds up to 1.
    EXPECT_LT(a.GenRandFloat(), 1.0f);
}

TEST(Random, RandomIntStaysInItsRange) {
    TRandom r;
    struct Case {
        int low, high;
    } cases[] = {{3, 3}, {0, 1}, {-5, 5}, {1, 4}, {5, -5}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
        // The bounds may come in either order, as {5, -5} shows, so the expected range is sorted
        // first.
        const int lo = std::min(c.low, c.high), hi = std::max(c.low, c.high);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.RandomInt(c.low, c.high);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        // Small ranges are covered entirely.
        if (static_cast<long long>(hi) - lo < 16) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(hi - lo + 1));
        }
    }
}

TEST(EngineRand, WindowsCLibrarySequence) {
    srand(1);
    // Seed 1 steps to 1 * 214013 + 2531011 = 2745024, whose bits from 16 up give 41.
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(TS50::rand(), expected);
    srand(0);
    for (int expected : {38, 7719, 21238, 2437, 8855}) EXPECT_EQ(TS50::rand(), expected);
    srand(1);
    EXPECT_EQ(TS50::rand(), 41);
    for (int i = 0; i < 10000; ++i) {
        const int v = TS50::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRandMax);
    }
}

TEST(EngineRand, ThreadsShareOneSequenceWithoutLosingSteps) {
    constexpr int kThreads = 4, kDraws = 5000;
    srand(7);
    // Values can repeat and the threads interleave in no fixed order, so only the multisets can be
    // compared. A step lost to a race would hand out one value twice and leave a later one
    // undrawn.
    std::multiset<int> expected;
    for (int i = 0; i < kThreads * kDraws; ++i) expected.insert(TS50::rand());

    srand(7);
    std::multiset<int> drawn;
    std::mutex lock;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            std::vector<int> mine;
            // Draws are gathered outside the lock, because holding it here would serialise the
            // very calls under test.
            for (int i = 0; i < kDraws; ++i) mine.push_back(TS50::rand());
            std::lock_guard<std::mutex> guard(lock);
            drawn.insert(mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace TS50
