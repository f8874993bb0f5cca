/*
 * Turns the name of a puzzle class into a new solver for it. One macro list is expanded twice,
 * first into a factory declaration per class and then into a table of names and factories, so the
 * two cannot drift apart. MakeSolver searches that table in order.
 */
#include <cstring>

#include "game/harness/solver.h"

// Every solver, one line each: X(ClassName) for the puzzle class it plays. The solver's file defines
//   std::unique_ptr<MinigameSolver> NewSolverClassName();
#define BRASSMOOR_SOLVERS(X) \
    X(MinigameSpy)           \
    X(MinigamePhoto)         \
    X(MinigameBubbles)       \
    X(MinigameCode)          \
    X(MinigameCode2)         \
    X(MinigameCode3)         \
    X(MinigameRot)           \
    X(MinigamePhotoExt)      \
    X(MinigameTestLock)      \
    X(MinigameCircle)        \
    X(MinigamePhotoSqrt)     \
    X(MinigamePhotoSqrt2)    \
    X(MinigamePair)          \
    X(MinigameBox)           \
    X(MinigameRot2)          \
    X(MinigameAstro)         \
    X(MinigameTable)         \
    X(MinigameAds)           \
    X(MinigameKran)          \
    X(MinigamePlitka)        \
    X(MinigameWt)            \
    X(MinigameRomb)          \
    X(MinigamePento)         \
    X(MinigamePath)          \
    X(MinigameChain)         \
    X(MinigameWater)         \
    X(MinigameZX)            \
    X(MinigameZX2)

namespace Brassmoor {

// Declared outside the unnamed namespace, so that the names link to the definitions in the
// solvers' own files.
#define BRASSMOOR_DECLARE_SOLVER(cls) std::unique_ptr<MinigameSolver> NewSolver##cls();
BRASSMOOR_SOLVERS(BRASSMOOR_DECLARE_SOLVER)
#undef BRASSMOOR_DECLARE_SOLVER

namespace {

struct Entry {
    const char* name;
    std::unique_ptr<MinigameSolver> (*make)();
};

#define BRASSMOOR_SOLVER_ENTRY(cls) {#cls, &NewSolver##cls},
// X(MinigamePath) becomes {"MinigamePath", &NewSolverMinigamePath}. The null entry closes the
// list, and the lookup steps over it by testing the name.
const Entry kSolvers[] = {BRASSMOOR_SOLVERS(BRASSMOOR_SOLVER_ENTRY){nullptr, nullptr}};
#undef BRASSMOOR_SOLVER_ENTRY

}  // namespace

// The match is exact, case included; a class outside the list gives null.
std::unique_ptr<MinigameSolver> MakeSolver(const TS50::TString& puzzleClass) {
    for (const Entry& entry : kSolvers) {
        if (entry.name && std::strcmp(entry.name, puzzleClass.CStr()) == 0) return entry.make();
    }
    return nullptr;
}

}  // namespace Brassmoor
