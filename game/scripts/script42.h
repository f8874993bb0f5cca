#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 42, between scenes 41, 43 and 44: six containers each open for five seconds with pieces for the tasks of
// scenes 43 and 44 inside, and the "cost" object whose four pieces open the rhomb slide; its stick then finishes
// the object and opens the way up to scene 44.
//
// Progress lives in the player's values "cost42" (0 untouched, 1 slide solved, 2 finished), "lvl42case06",
// "lvl42pento03", "lvl42pento01" and "lvl42case05" (pieces taken), "lvl42pento02" and "lvl42case01" (a container
// open, cleared by its timer), and in the pictures' and sectors' saved flags.
class Script42 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
