#pragma once

#include "core/base/tstring.h"

namespace Brassmoor {

struct MinigameArgs {         // what the openers hand to a puzzle class's constructor
    TS50::TString name;       // instance name; folder = "levels/" + name
    TS50::TString item;       // MinigamePhoto / MinigameBubbles: the item name
    int code = 0;             // MinigameCode*: the target code
    TS50::TString animation;  // MinigameBonus
    int durationMs = 0;       // MinigameBonus
};

}  // namespace Brassmoor
