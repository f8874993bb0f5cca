#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 61, the closing tableau after chapter 5: running animations, a radio that plays the five chapter tunes in
// turn and the way right to the gallery of scene 62. Entering it removes the picture-piece task "pazzle".
//
// Progress lives in the player's value "FinRadio", the radio's place 0-4 (never set reads 0, which plays
// "chapter2" first). A value outside 0-4 (a damaged save) plays nothing and stays as it is.
class Script61 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;
};

}  // namespace Brassmoor
