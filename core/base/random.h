#pragma once

#include <cstdint>

namespace TS50 {

// Mersenne Twister (MT19937) pseudo-random generator. A new generator is seeded with a built-in key, so an
// unseeded one gives the same sequence in every run; reseed for different sequences. Not thread-safe.
class TRandom {
public:
    TRandom();

    void InitGenRand(std::uint32_t seed);
    // Seeds from a key of length words; a null key or a length below 1 seeds from an empty key.
    void InitByArray(const std::uint32_t* key, int length);

    std::uint32_t GenRandInt32();
    // Uniform in [0, 1) with 53-bit resolution; never reaches 1.
    double GenRandRes53();
    // Uniform in [0, 1) with 24-bit resolution: a float has no more, and more bits would round values near 1 up to 1.
    float GenRandFloat();
    // Uniform integer in [low, high], both ends included; the bounds may come in either order.
    int RandomInt(int low, int high);

private:
    static constexpr int kStateSize = 624;

    void Regenerate();

    std::uint32_t mState[kStateSize];
    std::int32_t mIndex;  // next word to temper; kStateSize or more: regenerate first
};

// The engine's one C-library-style generator: 15-bit results 0..kRandMax from seed * 214013 + 2531011, the
// seed starting at 1 as after srand(1). Shared by all threads; each call advances the one sequence.
constexpr int kRandMax = 0x7fff;
int rand();
void srand(unsigned int seed);

}  // namespace TS50
