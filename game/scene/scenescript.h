#pragma once

#include "core/base/tstring.h"
#include "game/scene/sceneapi.h"

namespace Brassmoor {

// A scene's logic in compiled form, as the scene's LevelLogic runs it in place of the folder's "start.lua" and
// "logic.lua". The compiled scenes themselves (ScriptBase and one subclass per scene folder) stand above the scene
// in game/scripts; the game window makes the one of its scene folder and hands it to the logic, which owns it and
// sets its context, the scene API's fields. Main thread only.
class SceneScript : public SceneApi {
public:
    virtual ~SceneScript() = default;

    // Once per scene event (click, pointer move, hint request).
    virtual void RunLogic() = 0;
    // Once, while the scene's logic is built, before any event: rebuilds the scene from the saved values.
    virtual void Start() = 0;
    // A puzzle opened from the scene under name was solved and closed.
    virtual void MinigameFinished(TS50::TString name) = 0;
    // A timer of the scene ran out, or was still pending when the scene went.
    virtual void TimerFinished(TS50::TString name) = 0;
};

}  // namespace Brassmoor
