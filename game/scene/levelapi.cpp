#include "core/script/script.h"
#include "game/items/gameitems.h"
#include "game/scene/levelhost.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"

namespace Brassmoor {

// The scene API as the scene's Lua sees it: one global per command, in the order of the table the scene data was
// written against. The game-window commands and the puzzle openers are there only with a host; the openers are the
// host's own, shared with the compiled scripts.
void LevelLogic::BindSceneApi(LevelHost* host) {
    TS50::TScript& s = *mScript;
    TS50::TLuaBindings& b = mBindings;

    b.Bind(s, "logicDebugClick", this, &LevelLogic::logicDebugClick);
    b.Bind(s, "logicSectorClick", this, &LevelLogic::logicSectorClick);
    b.Bind(s, "logicSectorItemClick", this, &LevelLogic::logicSectorItemClick);
    b.Bind(s, "logicImageClick", this, &LevelLogic::logicImageClick);
    b.Bind(s, "actionImageToItem", this, &LevelLogic::actionImageToItem);
    b.Bind(s, "actionGetGlobal", this, &LevelLogic::actionGetGlobal);
    b.Bind(s, "actionSetGlobal", this, &LevelLogic::actionSetGlobal);
    b.Bind(s, "actionTimer", this, &LevelLogic::actionTimer);
    b.Bind(s, "actionMsg", this, &LevelLogic::actionMsg);
    b.Bind(s, "actionTipAdd", this, &LevelLogic::actionTipAdd);
    b.Bind(s, "actionSound", this, &LevelLogic::actionSound);

    if (host) {
        b.Bind(s, "actionChangeLevel", host, &LevelHost::actionChangeLevel);
        b.Bind(s, "actionQuit", host, &LevelHost::actionQuit);
        b.Bind(s, "actionQuitPuzzle", host, &LevelHost::actionQuitPuzzle);
        // The openers the table marks for Lua; the others are the compiled scripts' only.
#define BRASSMOOR_OPENER_BIND_Lua(lua) b.Bind(s, #lua, host, &LevelHost::lua);
#define BRASSMOOR_OPENER_BIND_Script(lua)
#define BRASSMOOR_OPENER_BIND(lua, reach, puzzleClass, kind) BRASSMOOR_OPENER_BIND_##reach(lua)
        BRASSMOOR_OPENERS(BRASSMOOR_OPENER_BIND)
#undef BRASSMOOR_OPENER_BIND
#undef BRASSMOOR_OPENER_BIND_Script
#undef BRASSMOOR_OPENER_BIND_Lua
    }

    LevelImages* images = &mImages;
    b.Bind(s, "actionFxAdd", images, &LevelImages::actionFxAdd);
    b.Bind(s, "actionFxDel", images, &LevelImages::actionFxDel);
    b.Bind(s, "actionFlowerAdd", images, &LevelImages::actionFlowerAdd);
    b.Bind(s, "actionAnimationAdd", images, &LevelImages::actionAnimationAdd);
    b.Bind(s, "actionAnimationDel", images, &LevelImages::actionAnimationDel);
    b.Bind(s, "actionAnimationSetTime", images, &LevelImages::actionAnimationSetTime);
    b.Bind(s, "actionAnimationSetBack", images, &LevelImages::actionAnimationSetBack);
    b.Bind(s, "actionAnimationFxAdd", images, &LevelImages::actionAnimationFxAdd);
    b.Bind(s, "actionRopeAdd", images, &LevelImages::actionRopeAdd);
    b.Bind(s, "actionRopeVerticalAdd", images, &LevelImages::actionRopeVerticalAdd);
    b.Bind(s, "logicImageVisible", images, &LevelImages::logicImageVisible);
    b.Bind(s, "actionImageShow", images, &LevelImages::actionImageShow);
    b.Bind(s, "actionImageShowFast", images, &LevelImages::actionImageShowFast);
    b.Bind(s, "actionSectorEnable", images, &LevelImages::actionSectorEnable);
    b.Bind(s, "actionImageShowLevel", images, &LevelImages::actionImageShowLevel);
    b.Bind(s, "actionSectorEnableLevel", images, &LevelImages::actionSectorEnableLevel);

    if (mItems) {
        b.Bind(s, "logicTaskExist", mItems, &GameItems::logicTaskExist);
        b.Bind(s, "actionTaskAdd", mItems, &GameItems::actionTaskAdd);
        b.Bind(s, "actionTaskDel", mItems, &GameItems::actionTaskDel);
        b.Bind(s, "actionItemAdd", mItems, &GameItems::actionItemAdd);
        b.Bind(s, "actionItemSub", mItems, &GameItems::actionItemSub);
        b.Bind(s, "actionItemDel", mItems, &GameItems::actionItemDel);
    }
}

}  // namespace Brassmoor
