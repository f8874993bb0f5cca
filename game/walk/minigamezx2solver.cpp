/*
 * Gives this second ship game the shared ship solver.
 */
#include <memory>

#include "game/walk/shipsolver.h"

namespace Brassmoor {

std::unique_ptr<MinigameSolver> NewSolverMinigameZX2() { return NewShipGameSolver(); }

}  // namespace Brassmoor
