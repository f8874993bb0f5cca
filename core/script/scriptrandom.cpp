/*
 * Forwards script random draws to the caller's generator, keeping no state here.
 */
#include "core/script/scriptrandom.h"

namespace TS50 {

int ScriptRandRange(TRandom& random, int low, int high) { return random.RandomInt(low, high); }

float ScriptRandFloat(TRandom& random) { return random.GenRandFloat(); }

}  // namespace TS50
