#pragma once

#include <initializer_list>

#include "core/base/tstring.h"
#include "game/scene/levelhost.h"
#include "game/scene/openerlist.h"

// The scene API, one row per command: C(name, reach, part, kind, Result, (parameters), (arguments)), with the puzzle
// openers' table (openerlist.h) taken in as O rows where they stand. From it come the scene's Lua globals
// (LevelLogic::BindSceneApi, bound in the order of the rows) and the compiled scripts' helpers: both call the same
// member of SceneApi, which carries the command out on its part.
//   name   the Lua global, the helper and the member of the part that carries it out;
//   reach  Both   a Lua global and a helper of the compiled scripts;
//          Lua    a Lua global only;
//          Script a helper of the compiled scripts only;
//   part   what serves it (a SceneApi field): logic, images, items or host. Without its part (no game window, no
//          task list) a scene's Lua has no such global and a helper logs and does nothing;
//   kind   Query  answers from the scene and changes nothing, so it runs in a hint search too;
//          Action does nothing in a hint search (LevelLogic::HoldsActions), which only looks;
//          Shared a function of the shared scene scripts (scripts/scenemessages.lua, scripts/scenehints.lua), which
//                 the logic runs in its Lua state as a Lua scene runs it: the one implementation for both forms. It
//                 runs in a hint search too, where the commands it calls hold their actions as for a Lua scene;
//   the parameters, Text for a text, Names for a list of them, and their names again as the arguments.
#define BRASSMOOR_SCENE_API(C, O)                                                                                      \
    C(logicDebugClick, Lua, logic, Query, bool, (Text text), (text))                                                   \
    C(logicSectorClick, Both, logic, Query, bool, (Text sector), (sector))                                             \
    C(logicSectorItemClick, Both, logic, Query, bool, (Text sector, Text item), (sector, item))                        \
    C(logicImageClick, Both, logic, Query, bool, (Text image), (image))                                                \
    C(logicSectorAnyClick, Both, logic, Query, bool, (Text sector), (sector))                                          \
    C(actionImageToItem, Both, logic, Action, void, (Text image, Text item), (image, item))                            \
    C(actionGetGlobal, Both, logic, Query, int, (Text name), (name))                                                   \
    C(logicHoldsActions, Lua, logic, Query, bool, (), ())                                                              \
    C(logicHintSearch, Both, logic, Query, bool, (), ())                                                               \
    C(actionSetGlobal, Both, logic, Action, void, (Text name, int value), (name, value))                               \
    C(actionTimer, Both, logic, Action, void, (Text name, int ms), (name, ms))                                         \
    C(actionMsg, Lua, logic, Action, void, (Text text), (text))                                                        \
    C(actionTipAdd, Lua, logic, Action, void, (float x, float y, float radius), (x, y, radius))                        \
    C(actionSound, Both, logic, Action, void, (Text name), (name))                                                     \
    C(actionChangeLevel, Both, host, Action, void, (Text level, int dx, int dy), (level, dx, dy))                      \
    C(actionQuit, Lua, host, Action, void, (Text level), (level))                                                      \
    C(actionQuitPuzzle, Both, host, Action, void, (Text level, int n), (level, n))                                     \
    C(PlayMusic, Script, host, Action, void, (Text name), (name))                                                      \
    C(SetAmbientVolume, Script, host, Action, void, (Text name, float volume), (name, volume))                         \
    C(sceneMessages, Script, logic, Shared, void, (Names banners, Names holdable, Text refusal),                       \
      (banners, holdable, refusal))                                                                                    \
    C(say, Script, logic, Shared, void, (Text banner), (banner))                                                       \
    C(sayWants, Script, logic, Shared, void, (Text banner, Names items), (banner, items))                              \
    C(refuse, Script, logic, Shared, bool, (Text sector, Names takes), (sector, takes))                                \
    C(messageTimerFinished, Script, logic, Shared, bool, (Text timer), (timer))                                        \
    C(takePieces, Script, logic, Shared, void, (Names pieces), (pieces))                                               \
    C(hintAt, Script, logic, Shared, void, (Text picture), (picture))                                                  \
    BRASSMOOR_OPENERS(O)                                                                                               \
    C(actionFxAdd, Both, images, Action, void, (Text name, float x, float y), (name, x, y))                            \
    C(actionFxDel, Both, images, Action, void, (Text name), (name))                                                    \
    C(actionFlowerAdd, Both, images, Action, void, (Text name, int x, int y), (name, x, y))                            \
    C(actionAnimationAdd, Both, images, Action, void, (Text name), (name))                                             \
    C(actionAnimationDel, Both, images, Action, void, (Text name), (name))                                             \
    C(actionAnimationSetTime, Both, images, Action, void, (Text name, int ms), (name, ms))                             \
    C(actionAnimationSetBack, Lua, images, Action, void, (Text name, bool back), (name, back))                         \
    C(actionAnimationFxAdd, Both, images, Action, void, (Text fx, Text animation, Text layer), (fx, animation, layer)) \
    C(actionRopeAdd, Both, images, Action, void, (float x1, float y1, float x2, float y2), (x1, y1, x2, y2))           \
    C(actionRopeVerticalAdd, Both, images, Action, void, (float x, float y, float length), (x, y, length))             \
    C(logicImageVisible, Both, images, Query, bool, (Text image), (image))                                             \
    C(logicImageVisibleLevel, Script, images, Query, bool, (Text level, Text image), (level, image))                   \
    C(actionImageShow, Both, images, Action, void, (Text image, bool visible), (image, visible))                       \
    C(actionImageShowFast, Both, images, Action, void, (Text image, bool visible), (image, visible))                   \
    C(actionSectorEnable, Both, images, Action, void, (Text sector, bool enabled), (sector, enabled))                  \
    C(actionImageShowLevel, Both, images, Action, void, (Text level, Text image, bool visible),                        \
      (level, image, visible))                                                                                         \
    C(actionSectorEnableLevel, Both, images, Action, void, (Text level, Text sector, bool enabled),                    \
      (level, sector, enabled))                                                                                        \
    C(logicTaskExist, Both, items, Query, bool, (Text task), (task))                                                   \
    C(logicItemComplete, Both, items, Query, bool, (Text item), (item))                                                \
    C(actionTaskAdd, Both, items, Action, void, (Text task, Text item1, int count1, Text item2, int count2),           \
      (task, item1, count1, item2, count2))                                                                            \
    C(actionTaskDel, Both, items, Action, void, (Text task), (task))                                                   \
    C(actionItemAdd, Both, items, Action, void, (Text item), (item))                                                   \
    C(actionItemSub, Lua, items, Action, void, (Text item), (item))                                                    \
    C(actionItemDel, Both, items, Action, void, (Text item), (item))

// An opener row of BRASSMOOR_OPENERS as a row of the scene API for C: an action the host serves.
#define BRASSMOOR_SCENE_OPENER_ROW(C, name, reach, args) \
    C(name, reach, host, Action, void, (BRASSMOOR_OPENER_PARAMS_##args(Text)), (BRASSMOOR_OPENER_ARGS_##args))

namespace Brassmoor {

class GameItems;
class LevelImages;
class LevelLogic;

// The scene API's commands, one member per row of the list, each carried out on its part of the scene. The
// scene's Lua calls them through its globals (on an object of the logic's own) and a compiled script as the helpers
// it inherits, so both forms run the same code, and in a hint search both hold every action here alike.
//
// The context is set by the logic that owns the object; host is null when the logic has no game window and items
// may be null: a command needing one then logs and does nothing (a query answers false or 0). Main thread only.
class SceneApi {
public:
    using Text = const TS50::TString&;
    using Names = std::initializer_list<const char*>;
    enum class Reach { Both, Lua, Script };
    enum class Kind { Query, Action, Shared };

    // Polymorphic so that it starts a compiled scene's object: a helper called through a member pointer of the
    // scene's class then needs no adjustment of the object's address, which the sanitizer's type check would take
    // for a call on an object of another type.
    virtual ~SceneApi() = default;

    LevelLogic* logic = nullptr;
    LevelImages* images = nullptr;
    GameItems* items = nullptr;
    LevelHost* host = nullptr;

    // The commands: Both and Script rows public, the Lua-only ones for the logic's binding alone.
#define BRASSMOOR_SCENE_ACCESS_Both public:
#define BRASSMOOR_SCENE_ACCESS_Script public:
#define BRASSMOOR_SCENE_ACCESS_Lua private:
#define BRASSMOOR_SCENE_DECLARE(name, reach, part, kind, Result, params, args) \
    BRASSMOOR_SCENE_ACCESS_##reach Result name params;
#define BRASSMOOR_SCENE_DECLARE_OPENER(name, reach, puzzleClass, args) \
    BRASSMOOR_SCENE_OPENER_ROW(BRASSMOOR_SCENE_DECLARE, name, reach, args)
    BRASSMOOR_SCENE_API(BRASSMOOR_SCENE_DECLARE, BRASSMOOR_SCENE_DECLARE_OPENER)
#undef BRASSMOOR_SCENE_DECLARE_OPENER
#undef BRASSMOOR_SCENE_DECLARE
#undef BRASSMOOR_SCENE_ACCESS_Lua
#undef BRASSMOOR_SCENE_ACCESS_Script
#undef BRASSMOOR_SCENE_ACCESS_Both

private:
    friend class LevelLogic;

    // Whether a command of that kind does nothing now: an action in the logic's hint search. A held action is
    // told to the logic by its name, for a click it only tries (LevelLogic::TryClick).
    bool Holds(Kind kind, const char* command) const;
    // The part that serves the command, or null; a missing window or task list is logged with the command's name.
    static LevelLogic* Serving(LevelLogic* part, const char* command);
    static LevelImages* Serving(LevelImages* part, const char* command);
    static GameItems* Serving(GameItems* part, const char* command);
    static LevelHost* Serving(LevelHost* part, const char* command);
};

}  // namespace Brassmoor
