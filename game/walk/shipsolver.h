#pragma once

#include <memory>

#include "game/walk/solver.h"

namespace Brassmoor {

// The solver of both monitor ship games (MinigameZX, MinigameZX2): it steers the ship line by line to a place from
// which the rest of the course can be passed, moving as early in each line as it can, and clears docks on the
// screen where the game can.
std::unique_ptr<MinigameSolver> NewShipGameSolver();

}  // namespace Brassmoor
