#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "game/minigames/minigamelist.h"

namespace game_test {

// Which classes of the puzzle class list (game/minigames/minigamelist.h).
enum class PuzzleClasses {
    kAll,       // every class a scene can open
    kSolvable,  // those a walk solves: not the bonus sequence, which it only plays
};

// The puzzle classes of the class list by name, but the engine's test lock, which only the test scenes open.
inline std::vector<std::string> PuzzleClassNames(PuzzleClasses which) {
    const bool all = which == PuzzleClasses::kAll;
    std::vector<std::string> classes;
#define BRASSMOOR_SOLVABLE_CLASS(cls) classes.push_back(#cls);
#define BRASSMOOR_UNSOLVABLE_CLASS(cls) \
    if (all) classes.push_back(#cls);
    BRASSMOOR_MINIGAMES(BRASSMOOR_SOLVABLE_CLASS, BRASSMOOR_UNSOLVABLE_CLASS)
#undef BRASSMOOR_SOLVABLE_CLASS
#undef BRASSMOOR_UNSOLVABLE_CLASS
    classes.erase(std::remove(classes.begin(), classes.end(), "MinigameTestLock"), classes.end());
    return classes;
}

}  // namespace game_test
