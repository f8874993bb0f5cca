#pragma once

#include "core/base/tstring.h"

namespace Brassmoor {

class GameItems;
class LevelImages;

// What an opener hands to a puzzle class's factory. The game window fills the context pointers.
struct MinigameArgs {
    TS50::TString name;            // instance name; folder = "levels/" + name
    TS50::TString item;            // MinigamePhoto / MinigameBubbles: the item name
    int code = 0;                  // MinigameCode*: the target code
    TS50::TString animation;       // MinigameBonus
    int durationMs = 0;            // MinigameBonus
    GameItems* items = nullptr;    // the game's task and inventory list
    LevelImages* scene = nullptr;  // the current scene's picture set
};

}  // namespace Brassmoor
