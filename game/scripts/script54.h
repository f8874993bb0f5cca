#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 54, above scene 53: the clock, whose task asks for ten clock pieces and two arrows, used in either order
// (each use turns it one stage on; whole, it opens the chapter's end in scene 53), the case with a clock piece, the
// old man's hint cloud (one at a time), the peep view and the chimney smoke.
//
// The clock's stage is the player's value "clock54": 0 bare, 1 pieces fitted, 2 arrows fitted, 3 whole. "lvl54clock"
// is 1 once the case's clock piece was taken.
class Script54 : public ScriptBase {
public:
    static constexpr int kClockBare = 0;
    static constexpr int kClockPieces = 1;
    static constexpr int kClockArrows = 2;
    static constexpr int kClockWhole = 3;

    // The clock's stage as saved; a value that is no stage reads as the bare clock, so that the clock can still be
    // finished.
    static int ClockStage(ScriptBase& script);

    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;

private:
    // The clock made whole from the stage whose animation goes.
    void CompleteClock(const char* stageAnimation);
};

}  // namespace Brassmoor
