#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 41, where chapter 4 begins: the chapter's opening bonus on every visit until it has played to its end
// ("Part4Start", stored by that end, which also shows the plane and its smoke), the flap of the peep view, the
// scales whose ten weights open the balance and lift the bar to scene 42, two cases open for five seconds each,
// the lamp lever, and pieces for the tasks of scenes 42 to 44.
//
// Progress lives in the player's values "Part4Start", "door41Spy", "wt41", "arr41", "lvl41wt", "lvl41pento" and
// "stick0141" (the lamp, off at every entry), and in the pictures' and sectors' saved flags.
class Script41 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
