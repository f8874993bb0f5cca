#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 32, the room behind the hall's left door: its door back to the hall, the case with a postcard, the picture
// puzzle "32photo" whose photo hangs on the empty frame, the three apples, and the reward once both are in place:
// the character's cloud, then 2000 ms later the case with the kiosk's coin. Clicking the character shows a hint
// cloud.
//
// Progress lives in the player's values "door31" (this room's door), "lvl32post03" (the case's postcard taken),
// "pic32" (0 empty frame, 1 photo hung, 2 reward started) and "apple32", and in the saved picture flags, which is
// how the coin shown by a timer fired while the room is left is still there on the next visit. The reward's timers
// are kept with the player's values like every scene timer, so a program that ends within them does not lose it.
class Script32 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
