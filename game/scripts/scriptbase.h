#pragma once

#include <initializer_list>

#include "core/base/tstring.h"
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
// The helpers are the scene API's commands (game/scene/sceneapi.h), inherited: they carry the names of the scene's
// Lua functions and run the same code as those, so a compiled script and a Lua scene behave alike. The context is
// set by the logic that owns the script; host is null when the logic has no game window and items may be null: the
// helpers needing them then log and do nothing (queries answer false). Main thread only.
class ScriptBase : public SceneScript {
public:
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
    // A picture lying about for a task that may not be asked for yet: a click on it while the task is not in the
    // panel shows the scene's message banner, which says why it stays. A scene asks it after its takes, so that a
    // hint points first at what can be taken.
    void NotWantedYet(const TS50::TString& task, const TS50::TString& image, const TS50::TString& banner);
    // A thing a task in the panel asks for, lying in a scene.
    struct Wanted {
        const char* task;
        const char* image;
    };
    // Whether any of the things still lies in the level while its task is in the panel: where a scene past its own
    // work points the hint on.
    bool WantedLeftIn(const TS50::TString& level, std::initializer_list<Wanted> things);

    // The scene scripts' own names for the combined steps.
    void CollectImage(const TS50::TString& image, const TS50::TString& item) { ImageClickToItem(image, item); }
    void CollectNumberedImages(const TS50::TString& prefix, int count, const TS50::TString& item) {
        NumberedImagesClickToItem(prefix, count, item);
    }
    void CollectImageDone(const TS50::TString& image, const TS50::TString& item) { ImageClickDoneToItem(image, item); }
    void AddPlanePart() { EnablePlane33Step(); }
};

}  // namespace Brassmoor
