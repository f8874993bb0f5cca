#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 53, where chapter 5 ends: the lever lock on the case (code 2133) that holds an arrow of scene 54's clock,
// the clock pieces, and the last puzzle piece, which can be taken once the clock of scene 54 is whole. Taking it
// ends the chapter five seconds later: the menu gets the chapter's stage and scene 61 becomes the next scene. The
// player's value "Part5Fin" keeps the end due, so it comes on every visit and also when the scene is left before
// the five seconds are up (the timer fires as the scene goes).
class Script53 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
