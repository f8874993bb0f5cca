#pragma once

#include "core/base/random.h"

namespace TS50 {

// The random numbers that scripts get as "RandRange" and "RandFloat", drawn from an engine generator.

// A uniform integer in [low, high] (bounds in either order), signed: bind it with an int result so that
// negative ranges reach Lua as negative numbers.
int ScriptRandRange(TRandom& random, int low, int high);
// Uniform in [0, 1).
float ScriptRandFloat(TRandom& random);

}  // namespace TS50
