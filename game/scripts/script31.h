#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 31, the hall chapter 3 starts from: the doors left to scene 32 and right to scene 33, each open for five
// seconds after a first click and passable while open, the lift up to scene 34, the peep view "31spy", and pieces
// for the neighbouring rooms' tasks. The first visit renews the puzzle-piece task and plays the chapter's opening.
//
// Progress lives in the player's values "Part3Start", "door32", "door33" (this hall's doors), "door34" (the lift
// taken up) and "door31_34" (the lift taken down, cleared here); "door31" and "door31_33" are the rooms' own doors.
class Script31 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
