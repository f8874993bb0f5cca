#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 44, above scene 42: the shape board opened with ten shape pieces, the map whose sea piece and eight ship
// pieces open the link board, the old man who speaks in clouds (his sector off while one shows, for good after the
// last), two containers showing pieces for five seconds, and the key for scene 43 shown after the link board.
//
// Progress lives in the player's values "more44", "lvl44pento", "lvl44pazzle01" and "lvl44case01", in the task list
// and in the pictures' and sectors' saved flags ("mg02" marks the shape board solved).
class Script44 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;

private:
    void Cloud(const char* cloud, const char* sound);
};

}  // namespace Brassmoor
