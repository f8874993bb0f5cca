#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 34, the room at the top of the hall's lift: a chain of four puzzles tracked by the player's value
// "astrostage34" (0 start, 1 ring puzzle "34astro" solved, 2 table piece placed, 3 code lock "34code" solved, 4 ship
// game "34zx" solved). The ship game counts one of the two plane steps of scene 33 and shows the plane there. A small
// case opens for five seconds with a puzzle piece and a postcard; the lift goes back down to the hall.
//
// Further values: "table34" (the table puzzle may be reopened), "pazzle0134" and "post0134" (the case's piece and
// postcard taken), "door34" (read and cleared: the player came up by the lift) and "door31_34" (the lift taken
// down).
class Script34 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
