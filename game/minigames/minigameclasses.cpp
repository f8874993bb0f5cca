#include "game/minigames/minigameclasses.h"

#include <cstring>

#include "game/minigames/minigamebase.h"

// Every puzzle class, one line each: X(ClassName). The class's file defines
//   std::unique_ptr<MinigameBase> NewClassName(const TS50::TString& dir, const MinigameArgs& args);
#define BRASSMOOR_MINIGAMES(X) \
    X(MinigameSpy)             \
    X(MinigamePhoto)           \
    X(MinigameBubbles)         \
    X(MinigameCode)            \
    X(MinigameCode2)           \
    X(MinigameCode3)           \
    X(MinigameRot)             \
    X(MinigamePhotoExt)        \
    X(MinigameBonus)           \
    X(MinigameTestLock)        \
    X(MinigameCircle)          \
    X(MinigamePhotoSqrt)       \
    X(MinigamePhotoSqrt2)      \
    X(MinigamePair)            \
    X(MinigameBox)             \
    X(MinigameRot2)            \
    X(MinigameAstro)           \
    X(MinigameTable)           \
    X(MinigameAds)             \
    X(MinigameKran)            \
    X(MinigamePlitka)          \
    X(MinigameWt)              \
    X(MinigameRomb)            \
    X(MinigamePento)           \
    X(MinigamePath)            \
    X(MinigameChain)           \
    X(MinigameWater)           \
    X(MinigameZX)              \
    X(MinigameZX2)

namespace Brassmoor {

#define BRASSMOOR_DECLARE_MINIGAME(cls) \
    std::unique_ptr<MinigameBase> New##cls(const TS50::TString& dir, const MinigameArgs& args);
BRASSMOOR_MINIGAMES(BRASSMOOR_DECLARE_MINIGAME)
#undef BRASSMOOR_DECLARE_MINIGAME

namespace {

struct Entry {
    const char* name;
    MinigameFactory factory;
};

#define BRASSMOOR_MINIGAME_ENTRY(cls) {#cls, &New##cls},
const Entry kClasses[] = {BRASSMOOR_MINIGAMES(BRASSMOOR_MINIGAME_ENTRY){nullptr, nullptr}};
#undef BRASSMOOR_MINIGAME_ENTRY

}  // namespace

MinigameFactory FindMinigameClass(const TS50::TString& puzzleClass) {
    for (const Entry& entry : kClasses) {
        if (entry.name && std::strcmp(entry.name, puzzleClass.CStr()) == 0) return entry.factory;
    }
    return nullptr;
}

}  // namespace Brassmoor
