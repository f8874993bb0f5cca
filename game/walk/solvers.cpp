/*
 * Finds a solver by puzzle class name in a table built from the BRASSMOOR_MINIGAMES list and hands
 * it the clues before its first step. The same list declares the factory functions, so
 * declarations and table entries stay in step.
 */
#include <cmath>
#include <cstring>

#include "game/minigames/minigamebase.h"
#include "game/minigames/minigamelist.h"
#include "game/walk/solver.h"

namespace Brassmoor {

#define BRASSMOOR_NO_SOLVER(cls)  // a class the walk cannot solve has no entry
#define BRASSMOOR_DECLARE_SOLVER(cls) std::unique_ptr<MinigameSolver> NewSolver##cls();
BRASSMOOR_MINIGAMES(BRASSMOOR_DECLARE_SOLVER, BRASSMOOR_NO_SOLVER)
#undef BRASSMOOR_DECLARE_SOLVER

namespace {

struct Entry {
    const char* name;
    std::unique_ptr<MinigameSolver> (*make)();
};

#define BRASSMOOR_SOLVER_ENTRY(cls) {#cls, &NewSolver##cls},
// The closing null entry keeps the array from being empty when no class has a solver; MakeSolver
// skips it.
const Entry kSolvers[] = {BRASSMOOR_MINIGAMES(BRASSMOOR_SOLVER_ENTRY, BRASSMOOR_NO_SOLVER){nullptr, nullptr}};
#undef BRASSMOOR_SOLVER_ENTRY
#undef BRASSMOOR_NO_SOLVER

}  // namespace

SolverStep SolverStep::Drag(int x, int y, TS50::TVec2 from, TS50::TVec2 to, const TS50::TString& why) {
    SolverStep step = Of(kDrag);
    step.x = x;
    step.y = y;
    // Rounds the distance, not each end: 1.5 to 3.25 gives 2, where rounded ends would give 1.
    step.toX = x + static_cast<int>(std::lround(to.x - from.x));
    step.toY = y + static_cast<int>(std::lround(to.y - from.y));
    step.why = why;
    return step;
}

const PuzzleClues::Clue* MinigameSolver::ClueFor(const MinigameBase& puzzle) const {
    return mClues ? mClues->For(PuzzleInstance(puzzle.GetDir())) : nullptr;
}

std::unique_ptr<MinigameSolver> MakeSolver(const TS50::TString& puzzleClass, std::shared_ptr<const PuzzleClues> clues) {
    for (const Entry& entry : kSolvers) {
        if (!entry.name || std::strcmp(entry.name, puzzleClass.CStr()) != 0) continue;
        std::unique_ptr<MinigameSolver> solver = entry.make();
        solver->UseClues(std::move(clues));
        return solver;
    }
    return nullptr;
}

}  // namespace Brassmoor
