#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 11, where a new game begins and chapter 1 ends: the tutorial hints, the door to scene 12, the peep view
// behind the flap, the engine repaired with the key, the pipe and the "e" set, the box with its code, lamp puzzle
// and lever, and the train whose picture puzzle finishes the chapter.
//
// Progress lives in the player's values "tutor" (tutorial stage, 4 and 5 written by the other scenes of the
// chapter), "bolt11" (0, bolts 1-3, parts fitted 4-5, -1 running), "box11" (0 shut, 1 open, 2 red, 3 green),
// "11svetofor", "door11to12", "door11Spy" and "Part1Finish", and in the pictures' and sectors' saved flags.
class Script11 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;

private:
    void StartEngineFx();
};

}  // namespace Brassmoor
