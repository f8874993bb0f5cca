/*
 * Produces pseudo-random numbers from two separate sources. TRandom fills its state from a seed or
 * key, rebuilds the whole block once it is used up and tempers one word per draw; its float,
 * double and integer draws all come from GenRandInt32. The free functions rand and srand share one
 * atomic seed instead.
 */
#include "core/base/random.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace TS50 {

namespace {

constexpr std::uint32_t kDefaultKey[4] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};
constexpr int kShift = 397;
constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;

}  // namespace

TRandom::TRandom() : mIndex(kStateSize + 1) { InitByArray(kDefaultKey, 4); }

void TRandom::InitGenRand(std::uint32_t seed) {
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    mIndex = kStateSize;
}

void TRandom::InitByArray(const std::uint32_t* key, int length) {
    if (!key) length = 0;
    InitGenRand(19650218u);
    int i = 1, j = 0;
    // At least kStateSize rounds, so a short key still reaches the whole state: 4 words are
    // repeated 156 times. A key longer than the state is read in full.
    for (int k = std::max(kStateSize, length); k > 0; --k) {
        const std::uint32_t add = length > 0 ? key[j] + static_cast<std::uint32_t>(j) : 0u;
        mState[i] = (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1664525u)) + add;
        ++i;
        ++j;
        if (i >= kStateSize) {
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (int k = kStateSize - 1; k > 0; --k) {
        mState[i] =
            (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        ++i;
        if (i >= kStateSize) {
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
    }
    mState[0] = 0x80000000u;
}

void TRandom::Regenerate() {
    auto twist = [](std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
        const std::uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
        return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    };
    // Must run upwards in place: from k = 227 on, (k + 397) % 624 reaches words already renewed in
    // this pass, and the sequence depends on that.
    for (int k = 0; k < kStateSize; ++k)
        mState[k] = twist(mState[k], mState[(k + 1) % kStateSize], mState[(k + kShift) % kStateSize]);
    mIndex = 0;
}

std::uint32_t TRandom::GenRandInt32() {
    if (mIndex >= kStateSize) Regenerate();
    std::uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

double TRandom::GenRandRes53() {
    // 27 high bits and 26 low bits join into a 53-bit integer, so the largest result is (2^53 - 1)
    // / 2^53.
    const std::uint32_t a = GenRandInt32() >> 5, b = GenRandInt32() >> 6;
    return (a * 67108864.0 + b) / 9007199254740992.0;
}

float TRandom::GenRandFloat() { return static_cast<float>(GenRandInt32() >> 8) * (1.0f / 16777216.0f); }

int TRandom::RandomInt(int low, int high) {
    if (high < low) std::swap(low, high);
    const double u = GenRandRes53();
    // In 64 bits: the span of two ints does not fit in one. The product can round up to the span itself for
    // wide ranges, hence the clamp.
    const std::int64_t span = static_cast<std::int64_t>(high) - low + 1;
    // For 1 to 6 the span is 6: u = 0.5 gives 1 + 3 = 4, and u just below 1 gives 1 + 5 = 6.
    const std::int64_t value = low + static_cast<std::int64_t>(std::floor(u * static_cast<double>(span)));
    return static_cast<int>(std::min<std::int64_t>(value, high));
}

namespace {

std::atomic<std::uint32_t> gRandSeed{1};

}  // namespace

int rand() {
    std::uint32_t seed = gRandSeed.load(std::memory_order_relaxed);
    std::uint32_t next;
    // A failed exchange reloads seed, so next is worked out afresh instead of repeating another
    // thread's step. From seed 1, next is 2745024 and the result 41.
    do {
        next = seed * 214013u + 2531011u;
    } while (!gRandSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7fffu);
}

void srand(unsigned int seed) { gRandSeed.store(seed, std::memory_order_relaxed); }

}  // namespace TS50
