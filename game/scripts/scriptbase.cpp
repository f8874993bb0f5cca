#include "game/scripts/scriptbase.h"

#include "core/base/debuglog.h"
#include "game/items/gameitems.h"
#include "game/scene/levelhost.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;

LevelHost* ScriptBase::Host(const char* helper) {
    if (!host) DebugOut(TString::Format("ScriptBase: %s needs a game window; the scene has none", helper));
    return host;
}

bool ScriptBase::Held() const { return logic && logic->HoldsActions(); }

GameItems* ScriptBase::Items(const char* helper) {
    if (!items) DebugOut(TString::Format("ScriptBase: %s needs the task list; the scene has none", helper));
    return items;
}

bool ScriptBase::logicSectorClick(const TString& sector) { return logic->logicSectorClick(sector); }

bool ScriptBase::logicSectorItemClick(const TString& sector, const TString& item) {
    return logic->logicSectorItemClick(sector, item);
}

bool ScriptBase::logicImageClick(const TString& image) { return logic->logicImageClick(image); }

bool ScriptBase::logicImageVisible(const TString& image) { return images->logicImageVisible(image); }

bool ScriptBase::logicTaskExist(const TString& task) {
    GameItems* list = Items("logicTaskExist");
    return list && list->logicTaskExist(task);
}

void ScriptBase::actionImageShow(const TString& image, bool visible) {
    if (Held()) return;
    images->actionImageShow(image, visible);
}

void ScriptBase::actionImageShowFast(const TString& image, bool visible) {
    if (Held()) return;
    images->actionImageShowFast(image, visible);
}

void ScriptBase::actionImageShowLevel(const TString& level, const TString& image, bool visible) {
    if (Held()) return;
    images->actionImageShowLevel(level, image, visible);
}

void ScriptBase::actionSectorEnable(const TString& sector, bool enabled) {
    if (Held()) return;
    images->actionSectorEnable(sector, enabled);
}

void ScriptBase::actionSectorEnableLevel(const TString& level, const TString& sector, bool enabled) {
    if (Held()) return;
    images->actionSectorEnableLevel(level, sector, enabled);
}

void ScriptBase::actionAnimationAdd(const TString& name) {
    if (Held()) return;
    images->actionAnimationAdd(name);
}

void ScriptBase::actionAnimationDel(const TString& name) {
    if (Held()) return;
    images->actionAnimationDel(name);
}

void ScriptBase::actionAnimationSetTime(const TString& name, int ms) {
    if (Held()) return;
    images->actionAnimationSetTime(name, ms);
}

void ScriptBase::actionFxAdd(const TString& name, float x, float y) {
    if (Held()) return;
    images->actionFxAdd(name, x, y);
}

void ScriptBase::actionFxDel(const TString& name) {
    if (Held()) return;
    images->actionFxDel(name);
}

void ScriptBase::actionAnimationFxAdd(const TString& fx, const TString& animation, const TString& layer) {
    if (Held()) return;
    images->actionAnimationFxAdd(fx, animation, layer);
}

void ScriptBase::actionFlowerAdd(const TString& name, int x, int y) {
    if (Held()) return;
    images->actionFlowerAdd(name, x, y);
}

void ScriptBase::actionRopeAdd(float x1, float y1, float x2, float y2) {
    if (Held()) return;
    images->actionRopeAdd(x1, y1, x2, y2);
}

void ScriptBase::actionRopeVerticalAdd(float x, float y, float length) {
    if (Held()) return;
    images->actionRopeVerticalAdd(x, y, length);
}

void ScriptBase::actionItemAdd(const TString& item) {
    if (Held()) return;
    if (GameItems* list = Items("actionItemAdd")) list->actionItemAdd(item);
}

void ScriptBase::actionItemDel(const TString& item) {
    if (Held()) return;
    if (GameItems* list = Items("actionItemDel")) list->actionItemDel(item);
}

void ScriptBase::actionTaskAdd(const TString& task, const TString& item1, int count1, const TString& item2,
                               int count2) {
    if (Held()) return;
    if (GameItems* list = Items("actionTaskAdd")) list->actionTaskAdd(task, item1, count1, item2, count2);
}

void ScriptBase::actionTaskDel(const TString& task) {
    if (Held()) return;
    if (GameItems* list = Items("actionTaskDel")) list->actionTaskDel(task);
}

void ScriptBase::actionImageToItem(const TString& image, const TString& item) {
    if (Held()) return;
    logic->actionImageToItem(image, item);
}

void ScriptBase::actionSetGlobal(const TString& name, int value) {
    if (Held()) return;
    logic->actionSetGlobal(name, value);
}

int ScriptBase::actionGetGlobal(const TString& name) { return logic->actionGetGlobal(name); }

void ScriptBase::actionTimer(const TString& name, int ms) {
    if (Held()) return;
    logic->actionTimer(name, ms);
}

void ScriptBase::actionSound(const TString& name) {
    if (Held()) return;
    logic->actionSound(name);
}

void ScriptBase::actionChangeLevel(const TString& level, int dx, int dy) {
    if (Held()) return;
    if (LevelHost* window = Host("actionChangeLevel")) window->actionChangeLevel(level, dx, dy);
}

void ScriptBase::actionQuitPuzzle(const TString& level, int n) {
    if (Held()) return;
    if (LevelHost* window = Host("actionQuitPuzzle")) window->actionQuitPuzzle(level, n);
}

void ScriptBase::PlayMusic(const TString& name) {
    if (Held()) return;
    if (LevelHost* window = Host("PlayMusic")) window->PlayMusic(name);
}

void ScriptBase::SetAmbientVolume(const TString& name, float volume) {
    if (Held()) return;
    if (LevelHost* window = Host("SetAmbientVolume")) window->SetAmbientVolume(name, volume);
}

#define BRASSMOOR_OPENER_DEFINE(lua, reach, puzzleClass, kind)                         \
    void ScriptBase::lua(BRASSMOOR_OPENER_PARAMS_##kind(const TString&)) {             \
        if (Held()) return;                                                            \
        if (LevelHost* window = Host(#lua)) window->lua(BRASSMOOR_OPENER_ARGS_##kind); \
    }
BRASSMOOR_OPENERS(BRASSMOOR_OPENER_DEFINE)
#undef BRASSMOOR_OPENER_DEFINE

void ScriptBase::ImageClickToItem(const TString& image, const TString& item) {
    if (logicImageClick(image)) actionImageToItem(image, item);
}

void ScriptBase::NumberedImagesClickToItem(const TString& prefix, int count, const TString& item) {
    for (int i = 1; i <= count; ++i) ImageClickToItem(TString::Format("%s%d", prefix, i), item);
}

void ScriptBase::ImageClickDoneToItem(const TString& image, const TString& item) {
    if (!logicImageClick(image)) return;
    const TString done = image + "done";
    actionImageShow(image, false);
    actionImageShow(done, true);
    actionImageToItem(done, item);
}

void ScriptBase::EnablePlane33Step() {
    const int steps = actionGetGlobal("enablePlane33");
    if (steps >= 2) return;
    actionSetGlobal("enablePlane33", steps + 1);
    if (steps + 1 != 2) return;
    actionImageShowLevel("33", "but02", true);
    actionSectorEnableLevel("33", "_but", true);
}

}  // namespace Brassmoor
