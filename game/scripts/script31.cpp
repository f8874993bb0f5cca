/*
 * Runs a hub scene with two side doors, a lift and loose items for tasks given elsewhere. Start
 * places the door animations according to where the player came from and, on the first visit,
 * begins the chapter with a bonus picture. RunLogic opens doors and collects items, while
 * TimerFinished shuts the doors again. A side door takes two clicks, one to open it and one to go
 * through.
 */
#include "game/scripts/script31.h"

#include "core/base/random.h"

namespace Brassmoor {

using TS50::TString;

namespace {

// The numbering has gaps: pieces 01 and 03 are not collected by this scene.
const char* const kScene31LoosePieces[] = {"pazzle02", "pazzle04", "pazzle05", "pazzle06", "pazzle07"};

}  // namespace

void Script31::Start() {
    actionAnimationAdd("tv");
    // Starts the loop at a random point from 0 to 13999, so visits do not all begin on the same
    // picture.
    actionAnimationSetTime("tv", TS50::rand() % 14000);
    // Read before the first visit's step below sets it: on that visit the bonus's end adds the lift door.
    if (actionGetGlobal("Part3Start") != 0) {
        actionAnimationAdd("door34");
        // The mark for arriving by the lift is cleared once used, so the next visit gets the
        // resting time 10000 unless it is set again.
        if (actionGetGlobal("door31_34") == 1) {
            actionAnimationSetTime("door34", 2500);
            actionSetGlobal("door31_34", 0);
        } else {
            actionAnimationSetTime("door34", 10000);
        }
    }
    actionAnimationAdd("zfront");
    actionAnimationAdd("door32");
    actionAnimationAdd("door33");
    actionAnimationSetTime("door32", actionGetGlobal("door31") == 1 ? 2000 : 5000);
    actionAnimationSetTime("door33", actionGetGlobal("door31_33") == 1 ? 2000 : 5000);
    if (actionGetGlobal("Part3Start") == 0) {
        actionTaskDel("pazzle");
        actionTaskAdd("pazzle", "pazzle", 25, "", 0);
        // Set before the bonus ends, so a later visit adds the lift door in Start even if that end
        // was never reached.
        actionSetGlobal("Part3Start", 1);
        actionSound("bonus022");
        actionMgFinal("bonus022", "end", 6000);
    }
    actionAnimationAdd("lamp");
    sceneMessages({"msg_code", "msg_apple", "msg_postcard"}, {}, "");
}

void Script31::RunLogic() {
    if (logicSectorClick("_31spy")) actionMgSpy("31spy");
    // A click on a closed door only opens it: the rule that goes through is asked first.
    if (logicSectorClick("_32") && actionGetGlobal("door32") == 1) actionChangeLevel("32", -1024, 0);
    if (logicSectorClick("_32") && actionGetGlobal("door32") == 0) {
        actionAnimationSetTime("door32", 0);
        actionSound("31doorL_open");
        actionSetGlobal("door32", 1);
        // The closing sound comes at 4 seconds and the door counts as shut at 5, so a click in the
        // last second still goes through.
        actionTimer("door32", 5000);
        actionTimer("door32sound", 4000);
    }
    if (logicSectorClick("_33") && actionGetGlobal("door33") == 1) actionChangeLevel("33", 1024, 0);
    if (logicSectorClick("_33") && actionGetGlobal("door33") == 0) {
        actionAnimationSetTime("door33", 0);
        actionSetGlobal("door33", 1);
        actionSound("31doorR_open");
        actionTimer("door33", 5000);
        actionTimer("door33sound", 4000);
    }
    // Unlike the side doors, the lift opens and leaves on a single click.
    if (logicSectorClick("_34")) {
        actionAnimationSetTime("door34", 0);
        actionSound("31lift");
        actionSetGlobal("door34", 1);
        actionChangeLevel("34", 0, -768);
    }
    if (logicTaskExist("tcode34")) CollectImageDone("code01", "code34");
    if (logicTaskExist("tapple32")) CollectImageDone("apple01", "apple32");
    if (logicTaskExist("tpost33")) {
        CollectImageDone("post02", "post33");
        CollectImageDone("post03", "post33");
    }
    for (const char* piece : kScene31LoosePieces) CollectImageDone(piece, "pazzle");
    // Each call pairs with a collecting rule above, for clicks made before the task exists.
    NotWantedYet("tcode34", "code01", "msg_code");
    NotWantedYet("tapple32", "apple01", "msg_apple");
    NotWantedYet("tpost33", "post02", "msg_postcard");
    NotWantedYet("tpost33", "post03", "msg_postcard");
}

void Script31::MinigameFinished(TString name) {
    if (name == "bonus022") {
        actionSetGlobal("Part3Start", 1);
        actionAnimationAdd("door34");
        // Gives the lift door the same resting time that Start uses on later visits.
        actionAnimationSetTime("door34", 10000);
    }
}

void Script31::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "door32") {
        actionSetGlobal("door32", 0);
    } else if (name == "door33") {
        actionSetGlobal("door33", 0);
    } else if (name == "door32sound") {
        actionSound("31doorL_close");
    } else if (name == "door33sound") {
        actionSound("31doorR_close");
    }
}

}  // namespace Brassmoor
