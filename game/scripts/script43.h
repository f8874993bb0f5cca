#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 43, where chapter 4 ends: the "slon" stand whose four pieces open the jigsaw, which in turn opens the door to
// the peep view; the key from scene 44 that sends the ships off and plays the chapter's closing bonus, whose end
// quits to the main menu with scene 51 next; a container with a piece for five seconds, and pieces for the tasks of
// scenes 42 and 44.
//
// Progress lives in the player's values "slon43", "key43", "Part4Finish" (the closing bonus is due: every later
// entry plays it again) and "lvl43pento", and in the pictures' and sectors' saved flags.
class Script43 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
