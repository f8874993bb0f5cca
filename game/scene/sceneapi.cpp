/*
 * Generates the body of each SceneApi command from the row list. A call first passes Holds, then
 * Serving picks the part, and that part's member of the same name does the work. A command that is
 * held or has no part returns Result(): false, 0 or nothing.
 */
#include "game/scene/sceneapi.h"

#include "core/base/debuglog.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;

// Without a logic nothing is held, and the call goes on to Serving. Order matters: only an action
// held in a hint search reaches NoteHeldAction.
bool SceneApi::Holds(Kind kind, const char* command) const {
    if (kind != Kind::Action || !logic || !logic->HoldsActions()) return false;
    logic->NoteHeldAction(command);
    return true;
}

// The part's static type selects the overload; a null logic or picture set is passed on without a
// log line.
LevelLogic* SceneApi::Serving(LevelLogic* part, const char*) { return part; }

LevelImages* SceneApi::Serving(LevelImages* part, const char*) { return part; }

GameItems* SceneApi::Serving(GameItems* part, const char* command) {
    if (!part) DebugOut(TString::Format("ScriptBase: %s needs the task list; the scene has none", command));
    return part;
}

LevelHost* SceneApi::Serving(LevelHost* part, const char* command) {
    if (!part) DebugOut(TString::Format("ScriptBase: %s needs a game window; the scene has none", command));
    return part;
}

// Every command the same way: held in a hint search when it is an action, else carried out by its part.
#define BRASSMOOR_SCENE_DEFINE(name, reach, part, kind, Result, params, args) \
    Result SceneApi::name params {                                            \
        if (Holds(Kind::kind, #name)) return Result();                        \
        auto* served = Serving(part, #name);                                  \
        return served ? served->name args : Result();                         \
    }
// puzzleClass is dropped here: actionMgCode becomes an Action row on host, so openers are held
// like other actions.
#define BRASSMOOR_SCENE_DEFINE_OPENER(name, reach, puzzleClass, args) \
    BRASSMOOR_SCENE_OPENER_ROW(BRASSMOOR_SCENE_DEFINE, name, reach, args)
BRASSMOOR_SCENE_API(BRASSMOOR_SCENE_DEFINE, BRASSMOOR_SCENE_DEFINE_OPENER)
#undef BRASSMOOR_SCENE_DEFINE_OPENER
#undef BRASSMOOR_SCENE_DEFINE

}  // namespace Brassmoor
