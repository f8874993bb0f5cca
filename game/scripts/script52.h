#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 52, between scene 51 (through a door open for five seconds, whose open state the two scenes hand over)
// and scene 53 (through an upper door the key opens): the peep view, the tile task whose finished tiles open the
// tile walk and with it a case holding a water piece, the ball, and the fountain, whose sound and water effects
// run until scene 51's valve puzzle is solved.
//
// Progress lives in the door value "door52_51", scene 51's "door51_52" and "52Water", the task list and the
// pictures' and sectors' saved flags ("door53" shown is the open upper door).
class Script52 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
