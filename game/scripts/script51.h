#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 51, where chapter 5 begins: the opening bonus (which renews the chapter's puzzle-piece task until it has
// played to its end), the door to scene 52 open for five seconds, the case that shows a water piece for as long,
// and the valve puzzle the finished water task opens, whose solution stops the fountain of scene 52 and changes
// its peep view.
//
// Progress lives in the player's values "Part5Start", "lvl51water", "52water"/"52Water" and the door value
// "door51_52" (with scene 52's "door52_51", the two doors hand their open state over), and in the pictures' and
// sectors' saved flags.
class Script51 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
