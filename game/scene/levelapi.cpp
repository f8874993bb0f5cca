#include "core/script/script.h"
#include "game/scene/levellogic.h"
#include "game/scene/sceneapi.h"

namespace Brassmoor {

// The scene API as the scene's Lua sees it: one global per command of the list that reaches Lua, in the list's
// order (that of the table the scene data was written against), each calling the logic's own SceneApi. The commands
// of the game window and of the task list are there only when the scene has them.
void LevelLogic::BindSceneApi(LevelHost* host) {
    mLuaApi.logic = this;
    mLuaApi.images = &mImages;
    mLuaApi.items = mItems;
    mLuaApi.host = host;
    TS50::TScript& s = *mScript;
    TS50::TLuaBindings& b = mBindings;
#define BRASSMOOR_SCENE_BIND(name, reach, part, kind, Result, params, args)  \
    if (SceneApi::Reach::reach != SceneApi::Reach::Script && mLuaApi.part) { \
        b.Bind(s, #name, &mLuaApi, &SceneApi::name);                         \
    }
#define BRASSMOOR_SCENE_BIND_OPENER(name, reach, puzzleClass, args) \
    BRASSMOOR_SCENE_OPENER_ROW(BRASSMOOR_SCENE_BIND, name, reach, args)
    BRASSMOOR_SCENE_API(BRASSMOOR_SCENE_BIND, BRASSMOOR_SCENE_BIND_OPENER)
#undef BRASSMOOR_SCENE_BIND_OPENER
#undef BRASSMOOR_SCENE_BIND
}

}  // namespace Brassmoor
