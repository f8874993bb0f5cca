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
        b.Bind(s, "actionMgPhoto", host, &LevelHost::actionMgPhoto);
        b.Bind(s, "actionMgPhotoExt", host, &LevelHost::actionMgPhotoExt);
        b.Bind(s, "actionMgCode", host, &LevelHost::actionMgCode);
        b.Bind(s, "actionMgCode2", host, &LevelHost::actionMgCode2);
        b.Bind(s, "actionMgSpy", host, &LevelHost::actionMgSpy);
        b.Bind(s, "actionMgRot", host, &LevelHost::actionMgRot);
        b.Bind(s, "actionMgPair", host, &LevelHost::actionMgPair);
        b.Bind(s, "actionMgBubbles", host, &LevelHost::actionMgBubbles);
        b.Bind(s, "actionMgAds", host, &LevelHost::actionMgAds);
        b.Bind(s, "actionMgZX", host, &LevelHost::actionMgZX);
        b.Bind(s, "actionMgZX2", host, &LevelHost::actionMgZX2);
        b.Bind(s, "actionMgChain", host, &LevelHost::actionMgChain);
        b.Bind(s, "actionMgCircle", host, &LevelHost::actionMgCircle);
        b.Bind(s, "actionMgWater", host, &LevelHost::actionMgWater);
        b.Bind(s, "actionMgPhotoSqrt", host, &LevelHost::actionMgPhotoSqrt);
        b.Bind(s, "actionMgFinal", host, &LevelHost::actionMgFinal);
        b.Bind(s, "actionMgAstro", host, &LevelHost::actionMgAstro);
        b.Bind(s, "actionMgTable", host, &LevelHost::actionMgTable);
        // Not one of the game's: the test scenes open our own lock with it.
        b.Bind(s, "actionMgTestLock", host, &LevelHost::actionMgTestLock);
        // Not one of the game's Lua commands either: no compiled scene opens the pouring vessels, so a Lua scene of
        // the sample does.
        b.Bind(s, "actionMgBox", host, &LevelHost::actionMgBox);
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
