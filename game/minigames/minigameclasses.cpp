#include "game/minigames/minigameclasses.h"

#include <cstring>

#include "game/minigames/minigamebase.h"
#include "game/minigames/minigamelist.h"
#include "game/scene/openerlist.h"

namespace Brassmoor {

#define BRASSMOOR_DECLARE_MINIGAME(cls) \
    std::unique_ptr<MinigameBase> New##cls(const TS50::TString& dir, const MinigameArgs& args);
BRASSMOOR_MINIGAMES(BRASSMOOR_DECLARE_MINIGAME, BRASSMOOR_DECLARE_MINIGAME)
#undef BRASSMOOR_DECLARE_MINIGAME

// The openers name their classes as text; naming each one's factory here makes a misspelt class fail the build
// instead of a scene's click.
#define BRASSMOOR_OPENED_CLASS(lua, reach, puzzleClass, kind) &New##puzzleClass,
[[maybe_unused]] const MinigameFactory kOpenedClasses[] = {BRASSMOOR_OPENERS(BRASSMOOR_OPENED_CLASS)};
#undef BRASSMOOR_OPENED_CLASS

namespace {

struct Entry {
    const char* name;
    MinigameFactory factory;
};

#define BRASSMOOR_MINIGAME_ENTRY(cls) {#cls, &New##cls},
const Entry kClasses[] = {BRASSMOOR_MINIGAMES(BRASSMOOR_MINIGAME_ENTRY, BRASSMOOR_MINIGAME_ENTRY){nullptr, nullptr}};
#undef BRASSMOOR_MINIGAME_ENTRY

}  // namespace

MinigameFactory FindMinigameClass(const TS50::TString& puzzleClass) {
    for (const Entry& entry : kClasses) {
        if (entry.name && std::strcmp(entry.name, puzzleClass.CStr()) == 0) return entry.factory;
    }
    return nullptr;
}

}  // namespace Brassmoor
