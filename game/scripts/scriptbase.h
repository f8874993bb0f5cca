#pragma once

#include "core/base/tstring.h"
#include "game/scene/levelhost.h"
#include "game/scene/scenescript.h"

namespace Brassmoor {

// A scene's logic in compiled form: one subclass per scene folder, run by its LevelLogic in place of the folder's
// "start.lua" and "logic.lua". A script keeps no state of its own; scene progress lives in the scene objects and
// the player's values.
//
// RunLogic runs from the top on every click, pointer move and hint request and asks about the event through the
// logic* helpers, which answer from the logic's event state. Its rules are conditions joined with &&, so a query
// acts only when it is reached: logicImageClick makes its picture a hint target in a hint run, logicSectorClick
// and logicSectorItemClick set the pointer icon in a move. A rule without a click query runs on every event, hint
// runs included, and so must be a state transition: it tests a saved value and changes it. In a hint search (a
// question about where a hint would point) the action helpers do nothing, so the search changes no state.
//
// The helpers carry the names of the scene's Lua functions and call the same operation of the same object, so a
// compiled script and a Lua scene behave alike. The context is set by the logic that owns the script; host is
// null when the logic has no game window and items may be null: the helpers needing them then log and do nothing
// (queries answer false). Main thread only.
class ScriptBase : public SceneScript {
public:
    // ---- Queries of the event (LevelLogic) ----
    bool logicSectorClick(const TS50::TString& sector);
    bool logicSectorItemClick(const TS50::TString& sector, const TS50::TString& item);
    bool logicImageClick(const TS50::TString& image);
    bool logicImageVisible(const TS50::TString& image);
    bool logicTaskExist(const TS50::TString& task);

    // ---- The scene's pictures, sectors, animations and effects (LevelImages) ----
    void actionImageShow(const TS50::TString& image, bool visible);
    void actionImageShowFast(const TS50::TString& image, bool visible);
    void actionImageShowLevel(const TS50::TString& level, const TS50::TString& image, bool visible);
    void actionSectorEnable(const TS50::TString& sector, bool enabled);
    void actionSectorEnableLevel(const TS50::TString& level, const TS50::TString& sector, bool enabled);
    void actionAnimationAdd(const TS50::TString& name);
    void actionAnimationDel(const TS50::TString& name);
    void actionAnimationSetTime(const TS50::TString& name, int ms);
    void actionFxAdd(const TS50::TString& name, float x, float y);
    void actionFxDel(const TS50::TString& name);
    void actionAnimationFxAdd(const TS50::TString& fx, const TS50::TString& animation, const TS50::TString& layer);
    void actionFlowerAdd(const TS50::TString& name, int x, int y);
    void actionRopeAdd(float x1, float y1, float x2, float y2);
    void actionRopeVerticalAdd(float x, float y, float length);

    // ---- Items and tasks (GameItems; the flight through LevelLogic) ----
    void actionItemAdd(const TS50::TString& item);
    void actionItemDel(const TS50::TString& item);
    void actionTaskAdd(const TS50::TString& task, const TS50::TString& item1, int count1, const TS50::TString& item2,
                       int count2);
    void actionTaskDel(const TS50::TString& task);
    void actionImageToItem(const TS50::TString& image, const TS50::TString& item);

    // ---- Per-player values and timers (LevelLogic) ----
    void actionSetGlobal(const TS50::TString& name, int value);
    int actionGetGlobal(const TS50::TString& name);
    void actionTimer(const TS50::TString& name, int ms);
    // A sound of the game's effect table by name.
    void actionSound(const TS50::TString& name);

    // ---- The game window (LevelHost) ----
    void actionChangeLevel(const TS50::TString& level, int dx, int dy);
    void actionQuitPuzzle(const TS50::TString& level, int n);
    void PlayMusic(const TS50::TString& name);
    void SetAmbientVolume(const TS50::TString& name, float volume);

    // ---- Puzzle openers (LevelHost), one per row of the opener table (game/scene/openerlist.h); the scene hears
    // MinigameFinished (name) when the puzzle is solved ----
#define BRASSMOOR_OPENER_DECLARE(lua, reach, puzzleClass, kind) \
    void lua(BRASSMOOR_OPENER_PARAMS_##kind(const TS50::TString&));
    BRASSMOOR_OPENERS(BRASSMOOR_OPENER_DECLARE)
#undef BRASSMOOR_OPENER_DECLARE

    // ---- Combined steps ----
    // When image is clicked: flies it to item.
    void ImageClickToItem(const TS50::TString& image, const TS50::TString& item);
    // ImageClickToItem for prefix + "1" ... prefix + count, in that order, all in the same run.
    void NumberedImagesClickToItem(const TS50::TString& prefix, int count, const TS50::TString& item);
    // When image is clicked: hides it and flies its finished form, image + "done", to item.
    void ImageClickDoneToItem(const TS50::TString& image, const TS50::TString& item);
    // One of the two steps that open the way in scene 33, shared by two scenes: the value "enablePlane33" counts
    // the steps up to 2, and the second shows that scene's "but02" and enables its "_but", loaded or not.
    void EnablePlane33Step();

    // The scene scripts' own names for the combined steps.
    void CollectImage(const TS50::TString& image, const TS50::TString& item) { ImageClickToItem(image, item); }
    void CollectNumberedImages(const TS50::TString& prefix, int count, const TS50::TString& item) {
        NumberedImagesClickToItem(prefix, count, item);
    }
    void CollectImageDone(const TS50::TString& image, const TS50::TString& item) { ImageClickDoneToItem(image, item); }
    void AddPlanePart() { EnablePlane33Step(); }

private:
    // Whether the logic runs a hint search, in which every action is held back: the search only looks.
    bool Held() const;
    // The context part a helper needs, or null after a log line naming the helper.
    LevelHost* Host(const char* helper);
    GameItems* Items(const char* helper);
};

}  // namespace Brassmoor
