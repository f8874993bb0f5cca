/*
 * Holds the one play clock pointer that the game's parts share.
 */
#include "game/player/playclock.h"

namespace Brassmoor {

TS50::TClockPtr gPlayClock;

}  // namespace Brassmoor
