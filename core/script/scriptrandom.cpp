#include "core/script/scriptrandom.h"

namespace TS50 {

int ScriptRandRange(TRandom& random, int low, int high) { return random.RandomInt(low, high); }

float ScriptRandFloat(TRandom& random) {
    // 24 bits fit a float's mantissa exactly; more would round values near 1 up to 1.
    return static_cast<float>(random.GenRandInt32() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace TS50
