#pragma once

#include "core/base/clock.h"

namespace Brassmoor {

// The accumulated play time in milliseconds, carried across runs in the current player's "globalTime": made and
// started by the init callback, saved by the shutdown callback, and read by the game window between its ticks.
extern TS50::TClockPtr gPlayClock;

}  // namespace Brassmoor
