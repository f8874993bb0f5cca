#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 11, where a new game begins and chapter 1 ends: the tutorial hints, the door to scene 12, the peep view
// behind the flap, the engine repaired with the key, the pipe and the "e" set, the box with its code, lamp puzzle
// and lever, and the train whose picture puzzle finishes the chapter.
//
// Progress lives in the player's values "tutor" (tutorial stage, 4 and 5 written by the other scenes of the
// chapter), "bolt11" (0, bolts 1-3, parts fitted 4-5, -1 running), "box11" (0 shut, 1 open, 2 red, 3 green),
// "11svetofor", "door11to12", "door11Spy" and "Part1Finish", and in the pictures' and sectors' saved flags. It writes
// "c1_suit" once the diving gear is whole, for the pool's hint in scene 12; the peep view writes "c1_spypart".
//
// The banners "msg_*" say what the engine and the box want and where used items went, and answer a held item used
// where it does not go, one at a time for a few seconds. The hint points at what may be taken, then at the next thing
// to use or open here, else at the way up.
class Script11 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;

private:
    void StartEngineFx();
    // The engine's second task without the item just fitted: a task of the other item alone, with its count, or
    // none. An item marked done would still answer a click at its last slot in the panel, where the panel then
    // draws the other item, so using the other there would fit the first again.
    void KeepOnlyInEngineTask(const char* item);
    // The hint's targets after the pickups: rules that only name a picture.
    void AskNextSteps();
    // Answers a click on the picture with the banner outside a hint search, so the hint never points there for it.
    void AnswerClick(const char* picture, const char* banner);
};

}  // namespace Brassmoor
