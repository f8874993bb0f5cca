#pragma once

// Every puzzle class, one line each, read by both the class table (minigameclasses.cpp) and the solver table
// (game/walk/solvers.cpp): S(ClassName) for a class the walk can solve, U(ClassName) for one it cannot. The
// class's file defines
//   std::unique_ptr<MinigameBase> NewClassName(const TS50::TString& dir, const MinigameArgs& args);
// and a solved class's solver file
//   std::unique_ptr<MinigameSolver> NewSolverClassName();
#define BRASSMOOR_MINIGAMES(S, U) \
    S(MinigameSpy)                \
    S(MinigamePhoto)              \
    S(MinigameBubbles)            \
    S(MinigameCode)               \
    S(MinigameCode2)              \
    S(MinigameCode3)              \
    S(MinigameRot)                \
    S(MinigamePhotoExt)           \
    U(MinigameBonus)              \
    S(MinigameTestLock)           \
    S(MinigameCircle)             \
    S(MinigamePhotoSqrt)          \
    S(MinigamePhotoSqrt2)         \
    S(MinigamePair)               \
    S(MinigameBox)                \
    S(MinigameRot2)               \
    S(MinigameAstro)              \
    S(MinigameTable)              \
    S(MinigameAds)                \
    S(MinigameKran)               \
    S(MinigamePlitka)             \
    S(MinigameWt)                 \
    S(MinigameRomb)               \
    S(MinigamePento)              \
    S(MinigamePath)               \
    S(MinigameChain)              \
    S(MinigameWater)              \
    S(MinigameZX)                 \
    S(MinigameZX2)
