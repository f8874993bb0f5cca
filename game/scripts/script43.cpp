/*
 * Turns clicks in scene 43 into item pickups, tasks, minigames and picture changes. RunLogic tests
 * them from top to bottom, and what it starts reports back by name: "43photo" and "bonus041" end
 * in MinigameFinished, the "case01" timer in TimerFinished. Those callbacks change the pictures,
 * sectors and saved values that later runs of RunLogic test, so a name has to stay the same at
 * both ends.
 */
#include "game/scripts/script43.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

void Script43::Start() {
    actionFlowerAdd("flower", 255, 605);
    actionFlowerAdd("flower", 311, 568);
    actionFlowerAdd("flower", 607, 744);
    actionFlowerAdd("flower", 682, 738);
    actionAnimationAdd("zfront");
    // RunLogic sets this value before it starts the bonus and nothing in this script clears it, so
    // leaving midway brings the bonus back on the next entry.
    if (actionGetGlobal("Part4Finish") == 1) actionMgFinal("bonus041", "start", 20000);
    sceneMessages({"msg_shape", "msg_elephant", "msg_bone", "msg_ship", "msg_viewopen"}, {}, "");
}

void Script43::RunLogic() {
    if (logicSectorClick("_42")) actionChangeLevel("42", -1024, 0);
    if (logicSectorClick("_ispy")) actionMgSpy("43spy");
    if (actionGetGlobal("slon43") == 0) {
        // Testing for the item before adding the task keeps the click that adds the task from also
        // counting as a use of the item in the same run.
        if (logicTaskExist("tslon43") && logicSectorItemClick("_slon", "slon43")) actionMgPhoto("43photo", "");
        if (!logicTaskExist("tslon43") && logicSectorClick("_slon")) actionTaskAdd("tslon43", "slon43", 4, "", 0);
    }
    if (actionGetGlobal("key43") == 0) {
        if (logicTaskExist("tkey43") && logicSectorItemClick("_key", "key43")) {
            actionSetGlobal("key43", 1);
            actionImageShow("ship_a", false);
            actionImageShow("ship_b", false);
            actionImageShow("ship_c", false);
            actionTaskDel("tkey43");
            actionSetGlobal("Part4Finish", 1);
            actionSound("bonus041");
            actionMgFinal("bonus041", "start", 20000);
        }
        if (!logicTaskExist("tkey43") && logicSectorClick("_key")) actionTaskAdd("tkey43", "key43", 1, "", 0);
    }

    // A click that opens the container does not also take the piece inside.
    bool opened = false;
    // The picture "case01" is itself the open state: while it shows, clicks on the sector are
    // ignored here and cannot start the five seconds again.
    if (!logicImageVisible("case01") && logicSectorClick("_case01")) {
        actionSound("43case_open");
        actionImageShow("case01", true);
        actionTimer("case01", 5000);
        opened = true;
        if (actionGetGlobal("lvl43pento") == 0) actionImageShow("pento02", true);
    }
    if (logicTaskExist("tpento44") && !opened && logicImageClick("pento02")) {
        actionImageShow("pento02", false);
        // The item gets the separate picture "pento02done", because the closing timer hides
        // "pento02" whether or not it was taken.
        actionImageShow("pento02done", true);
        actionImageToItem("pento02done", "pento44");
        actionSetGlobal("lvl43pento", 1);
    }
    if (logicTaskExist("tslon43")) CollectImageDone("slon01", "slon43");
    if (logicTaskExist("tcost42")) CollectImageDone("cost01", "cost42");
    if (logicTaskExist("tmore44")) {
        CollectImageDone("ship01", "ship44");
        CollectImageDone("ship02", "ship44");
    }
    if (logicTaskExist("tpento44")) CollectImageDone("pento01", "pento44");
    for (const char* piece : {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"})
        CollectImageDone(piece, "pazzle");
    // Past what can be taken, the hint points at what asks for the things lying about until it has asked.
    if (actionGetGlobal("slon43") == 0 && !logicTaskExist("tslon43")) hintAt("mg01");
    if (!opened) NotWantedYet("tpento44", "pento02", "msg_shape");
    NotWantedYet("tslon43", "slon01", "msg_elephant");
    NotWantedYet("tcost42", "cost01", "msg_bone");
    NotWantedYet("tmore44", "ship01", "msg_ship");
    NotWantedYet("tmore44", "ship02", "msg_ship");
    NotWantedYet("tpento44", "pento01", "msg_shape");
    // Past the scene's own work the hint points at its one way out, back to scene 42.
    hintAt("way42");
}

void Script43::MinigameFinished(TString name) {
    if (name == "43photo") {
        actionSetGlobal("slon43", 1);
        actionSectorEnable("_slon", false);
        actionImageShow("mg01", false);
        actionImageShow("mg02", true);
        actionTaskDel("tslon43");
        actionAnimationAdd("door");
        actionImageShowFast("door01", false);
        actionImageShowFast("door02", false);
        actionSound("43door");
        // RunLogic tests no saved value before it opens "43spy", so this sector's enabled flag is
        // the gate to the peep view.
        actionSectorEnable("_ispy", true);
        say("msg_viewopen");
    } else if (name == "bonus041") {
        // Start and RunLogic both start the bonus under this name, so either route ends here.
        actionQuitPuzzle("51", 4);
    }
}

void Script43::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "case01") {
        actionImageShow("case01", false);
        // A piece not taken in time is not lost: "lvl43pento" is still 0, so the next opening
        // shows it again.
        actionImageShow("pento02", false);
        actionSound("43case_close");
    }
}

}  // namespace Brassmoor
