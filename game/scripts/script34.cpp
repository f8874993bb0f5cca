/*
 * Drives the room from astrostage34: RunLogic offers the clicks that fit the stage, and a solved
 * puzzle or placed piece moves it on. MinigameFinished sets 1, 3 and 4, while placing the table
 * piece sets 2 inside RunLogic. The code lock is not tied to a stage, so solving it early jumps
 * past the ring and table puzzles. The small case runs beside this chain with its own two flags
 * and a timer.
 */
#include "game/scripts/script34.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

void Script34::Start() {
    // A solved puzzle adds its animation at once; on a later entry it has to be rebuilt from the
    // stage.
    if (actionGetGlobal("astrostage34") == 3) actionAnimationAdd("zx");
    if (actionGetGlobal("astrostage34") == 4) actionAnimationAdd("zx2");
    actionAnimationAdd("door31");
    if (actionGetGlobal("door34") == 1) {
        actionAnimationSetTime("door31", 2500);
        // Used up on reading, so a later entry that did not come by the lift shows the animation
        // at 10000 instead of 2500.
        actionSetGlobal("door34", 0);
    } else {
        actionAnimationSetTime("door31", 10000);
    }
    actionAnimationAdd("zfront");
    actionRopeVerticalAdd(921.0f, 217.0f, 150.0f);
    actionAnimationAdd("add");
    sceneMessages({"msg_postcard", "msg_code", "msg_apple", "msg_table"}, {}, "");
}

void Script34::RunLogic() {
    if (logicSectorClick("_31")) {
        // Unlike the side rooms' doors, the lift has no open state to wait for: one click starts
        // the animation and leaves. The 768 places the hall one screen below.
        actionSetGlobal("door31_34", 1);
        actionAnimationSetTime("door31", 0);
        actionSound("31lift");
        actionChangeLevel("31", 0, 768);
    }
    if (actionGetGlobal("astrostage34") == 3 && logicSectorClick("_zx")) actionMgZX2("34zx");
    if (logicTaskExist("tcode34") && logicSectorItemClick("_code", "code34")) actionMgCode2("34code", 3132);
    if (!logicTaskExist("tcode34") && logicSectorClick("_code")) actionTaskAdd("tcode34", "code34", 4, "", 0);
    if (logicTaskExist("tcode34")) CollectImageDone("code01", "code34");
    // Stands before the placing of the piece, which sets table34 to 1 and opens the puzzle itself.
    // Placed after it, this test would open the puzzle a second time for the same click.
    if (!logicTaskExist("ttable34") && actionGetGlobal("table34") == 1 && logicSectorClick("_table")) {
        actionMgTable("34table");
    }
    if (actionGetGlobal("astrostage34") == 1) {
        if (logicTaskExist("ttable34") && logicSectorItemClick("_table", "table34")) {
            actionTaskDel("ttable34");
            // Needed before the request below, which runs in the same pass although the stage
            // changes here: the task is already deleted, and just table34 being 1 keeps it from
            // being added again.
            actionSetGlobal("table34", 1);
            actionMgTable("34table");
            actionSetGlobal("astrostage34", 2);
        }
        if (!logicTaskExist("ttable34") && actionGetGlobal("table34") == 0 && logicSectorClick("_table")) {
            actionTaskAdd("ttable34", "table34", 1, "", 0);
        }
        if (logicTaskExist("ttable34")) CollectImageDone("table01", "table34");
    }
    if (actionGetGlobal("astrostage34") == 0) {
        // The task stays until MinigameFinished reports the puzzle solved, so one left unsolved
        // can be reopened with the same item. The table differs: its task goes at once and table34
        // does the reopening.
        if (logicTaskExist("tastro34") && logicSectorItemClick("_astro", "astro34")) actionMgAstro("34astro");
        if (!logicTaskExist("tastro34") && logicSectorClick("_astro")) actionTaskAdd("tastro34", "astro34", 1, "", 0);
    }
    // Taking from the case is asked before opening it, so the opening click cannot also take what it reveals.
    const bool caseOpen = logicImageVisible("case01");
    if (caseOpen && logicImageClick("pazzle01")) {
        actionImageShow("pazzle01", false);
        actionImageShow("pazzle01done", true);
        actionImageToItem("pazzle01done", "pazzle");
        actionSetGlobal("pazzle0134", 1);
    }
    if (caseOpen && logicTaskExist("tpost33") && logicImageClick("post01")) {
        actionImageShow("post01", false);
        actionImageShow("post01done", true);
        actionImageToItem("post01done", "post33");
        actionSetGlobal("post0134", 1);
    }
    if (!logicImageVisible("case01") && logicSectorClick("_case01")) {
        actionImageShow("case01", true);
        actionSound("34case_open");
        if (actionGetGlobal("pazzle0134") == 0) actionImageShow("pazzle01", true);
        if (actionGetGlobal("post0134") == 0) actionImageShow("post01", true);
        actionTimer("case01", 5000);
    }
    if (logicTaskExist("tpost33")) CollectImageDone("post03", "post33");
    if (logicTaskExist("tapple32")) CollectImageDone("apple01", "apple32");
    for (const char* piece : {"pazzle02", "pazzle03", "pazzle04", "pazzle05", "pazzle06"})
        CollectImageDone(piece, "pazzle");
    // Uses the value read before the case was opened. In the opening run it is still false, so
    // that click gets no answer about the postcard.
    if (caseOpen) NotWantedYet("tpost33", "post01", "msg_postcard");
    NotWantedYet("tcode34", "code01", "msg_code");
    NotWantedYet("tpost33", "post03", "msg_postcard");
    NotWantedYet("tapple32", "apple01", "msg_apple");
    NotWantedYet("ttable34", "table01", "msg_table");
}

void Script34::MinigameFinished(TString name) {
    if (name == "34astro") {
        actionSectorEnable("_astro", false);
        actionTaskDel("tastro34");
        actionImageShow("astro01", true);
        // The piece is in view from now on, but RunLogic collects it only after the table has
        // asked for it.
        actionImageShow("table01", true);
        actionSetGlobal("astrostage34", 1);
    } else if (name == "34code") {
        actionSectorEnable("_code", false);
        actionSectorEnable("_zx", true);
        // The lock may be solved while earlier puzzles are still open. At stage 0 with tastro34
        // pending, the stage goes straight to 3, RunLogic's block for stage 0 no longer runs, and
        // the task would stay unsettled if it were not deleted here.
        for (const char* task : {"tcode34", "tastro34", "ttable34"}) actionTaskDel(task);
        actionImageShow("case02", true);
        actionImageShow("apple01", true);
        actionSetGlobal("astrostage34", 3);
        actionAnimationAdd("zx");
    } else if (name == "34zx") {
        actionSectorEnable("_zx", false);
        AddPlanePart();
        for (const char* picture : {"planes", "planew", "plane"}) actionImageShowLevel("33", picture, true);
        // RunLogic starts the ship game at stage 3 alone, so moving to 4 also keeps its plane step
        // from being counted twice.
        actionSetGlobal("astrostage34", 4);
        actionAnimationAdd("zx2");
    }
}

void Script34::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "case01") {
        // Pieces not taken are hidden with the case. Their flags stay 0, so the next opening shows
        // them again.
        for (const char* picture : {"case01", "pazzle01", "post01"}) actionImageShow(picture, false);
        actionSound("34case_close");
    }
}

}  // namespace Brassmoor
