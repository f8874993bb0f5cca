/*
 * Combines the scene commands into steps that several scenes share. Each asks its condition afresh
 * on every run and keeps nothing in the object; the plane's count is a saved value.
 */
#include "game/scripts/scriptbase.h"

namespace Brassmoor {

using TS50::TString;

void ScriptBase::ImageClickToItem(const TString& image, const TString& item) {
    if (logicImageClick(image)) actionImageToItem(image, item);
}

void ScriptBase::NumberedImagesClickToItem(const TString& prefix, int count, const TString& item) {
    // The number is not padded: prefix "nut" and count 2 ask "nut1" and "nut2". A count of 0 asks
    // nothing.
    for (int i = 1; i <= count; ++i) ImageClickToItem(TString::Format("%s%d", prefix, i), item);
}

void ScriptBase::ImageClickDoneToItem(const TString& image, const TString& item) {
    if (!logicImageClick(image)) return;
    const TString done = image + "done";
    actionImageShow(image, false);
    actionImageShow(done, true);
    actionImageToItem(done, item);
}

void ScriptBase::NotWantedYet(const TString& task, const TString& image, const TString& banner) {
    // The task is tested first, so once it is there this rule no longer asks about the picture.
    if (!logicTaskExist(task) && logicImageClick(image)) say(banner);
}

bool ScriptBase::WantedLeftIn(const TString& level, std::initializer_list<Wanted> things) {
    for (const Wanted& thing : things) {
        if (logicTaskExist(thing.task) && logicImageVisibleLevel(level, thing.image)) return true;
    }
    return false;
}

void ScriptBase::EnablePlane33Step() {
    const int steps = actionGetGlobal("enablePlane33");
    if (steps >= 2) return;
    actionSetGlobal("enablePlane33", steps + 1);
    // The first call saves 1 and stops here, the second saves 2 and opens the way, and later calls
    // return above. Calls are counted, not told apart, so each step must call just once.
    if (steps + 1 != 2) return;
    actionImageShowLevel("33", "but02", true);
    actionSectorEnableLevel("33", "_but", true);
}

}  // namespace Brassmoor
