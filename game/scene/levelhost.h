#pragma once

#include "core/base/tstring.h"

namespace Brassmoor {

// What a scene's logic asks of the game window hosting it: the scene API's game-window commands. The game window
// implements it; a logic built without one (a puzzle's peep view) has none of these commands in its Lua state.
// Each command may be called from inside a logic run or a timer callback, so the host must not delete the calling
// logic before the call returns. Main thread only.
class LevelHost {
public:
    virtual ~LevelHost() = default;

    // Slides to the scene "levels/" + level, coming in from the offset (dx, dy).
    virtual void actionChangeLevel(TS50::TString level, int dx, int dy) = 0;
    // Stores "CurLevel" = level and goes back to the main menu.
    virtual void actionQuit(TS50::TString level) = 0;
    // Marks the menu puzzle's pending piece, stores "menuPuzzle" = n - 1 and "NextLevel" = level, and goes back to
    // the main menu.
    virtual void actionQuitPuzzle(TS50::TString level, int n) = 0;
};

}  // namespace Brassmoor
