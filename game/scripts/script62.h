#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 62, the gallery at the game's end: twenty buttons, each of which shows its pressed picture for 100 ms and
// then replays one of the game's puzzles by its instance name; the way left leads back to scene 61. A replayed
// puzzle's end changes nothing, and the scene keeps no values: its buttons are restored by their timers.
//
// The puzzle opens from the button's timer, so a timer that fires while the scene is torn down or slides out asks
// the game window for a puzzle it refuses with a log line; the button is restored all the same. Its timer is kept
// with the player's values like every scene timer, so a program that ends inside the 100 ms finds the button
// restored, and its puzzle opened, soon after the scene's next start.
class Script62 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
