/*
 * Opens the chapter and runs the scales, the cases, the peep flap and the lamp. Start plays the
 * opening bonus while Part4Start is 0, and its end in MinigameFinished stores the value. RunLogic
 * gathers weights once the scales have asked for them, and the solved scales go through the
 * "arr41" timer before the way to scene 42 opens. The flap and the two cases follow one pattern: a
 * click opens them and a timer of 5000 ms shuts them.
 */
#include "game/scripts/script41.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

void Script41::Start() {
    // Start does not add the lamp's animation, so the value has to begin at 0 to match what is
    // drawn.
    actionSetGlobal("stick0141", 0);
    actionAnimationAdd("stick");
    actionAnimationSetTime("stick", 5000);
    actionFlowerAdd("flower", 37, 534);
    actionFlowerAdd("flower", 189, 399);
    actionFlowerAdd("flower", 620, 523);
    actionFlowerAdd("flower", 26, 416);
    actionFlowerAdd("flower", 147, 430);
    actionFlowerAdd("flower", 154, 490);
    actionRopeVerticalAdd(133.0f, 160.0f, 150.0f);
    actionRopeAdd(644.0f, 293.0f, 779.0f, 395.0f);
    actionAnimationAdd("clock");
    // arr41 is set when the timer of 1500 ms has run, so a later entry puts the animation at that
    // same point instead of playing it again.
    if (actionGetGlobal("arr41") == 1) {
        actionAnimationAdd("arr");
        actionAnimationSetTime("arr", 1500);
    }
    if (actionGetGlobal("Part4Start") == 0) {
        // Deleted before it is added, so the puzzle-piece task starts afresh with 25 wanted. This
        // repeats at each entry until the opening bonus has ended.
        actionTaskDel("pazzle");
        actionTaskAdd("pazzle", "pazzle", 25, "", 0);
        // Hidden until the end of the bonus shows it again together with the smoke.
        actionImageShowFast("plane", false);
        actionSound("bonus032");
        actionMgFinal("bonus032", "out", 6000);
    }
    sceneMessages({"msg_weight", "msg_bone", "msg_elephant", "msg_ship", "msg_shape", "msg_weightsopen"}, {}, "");
}

void Script41::RunLogic() {
    if (logicSectorClick("_42")) actionChangeLevel("42", 1024, 0);
    // The open flap is tested before the closed one, so the click that opens it does not also
    // start the peep view.
    if (actionGetGlobal("door41Spy") == 1 && logicSectorClick("_ispy")) actionMgSpy("41spy");
    if (actionGetGlobal("door41Spy") == 0 && logicSectorClick("_ispy")) {
        actionImageShow("case02", true);
        actionSound("sfxP1DoorPechOpen");
        actionSetGlobal("door41Spy", 1);
        actionTimer("door41Spy", 5000);
    }
    // The task is deleted when the scales are solved, so without this test the next click on them
    // would ask for ten weights again.
    if (actionGetGlobal("wt41") == 0) {
        // Opening the puzzle leaves the task in place; it goes when the puzzle is solved, so
        // scales left unsolved can be tried again.
        if (logicTaskExist("twt41") && logicSectorItemClick("_wt", "wt41")) actionMgWt("41wt");
        if (!logicTaskExist("twt41") && logicSectorClick("_wt")) actionTaskAdd("twt41", "wt41", 10, "", 0);
    }

    // A click that opens a case takes nothing in the same run.
    bool opened = false;
    if (!logicImageVisible("case03") && logicSectorClick("_case03")) {
        actionSound("41case03_open");
        actionImageShow("case03", true);
        actionTimer("case03", 5000);
        opened = true;
        if (actionGetGlobal("lvl41wt") == 0) actionImageShow("wt07", true);
    }
    if (logicTaskExist("twt41") && !opened && logicImageClick("wt07")) {
        actionImageShow("wt07", false);
        actionImageShow("wt07done", true);
        actionImageToItem("wt07done", "wt41");
        actionSetGlobal("lvl41wt", 1);
    }
    if (!logicImageVisible("case011") && logicSectorClick("_case01")) {
        // This case swaps two pictures, case011 for open and case01 for shut, and the visibility
        // of case011 serves as its state.
        actionSound("41case01_open");
        actionImageShow("case011", true);
        actionImageShow("case01", false);
        actionTimer("case01", 5000);
        opened = true;
        // Despite its name, lvl41pento records that cost01 was taken from this case.
        if (actionGetGlobal("lvl41pento") == 0) actionImageShow("cost01", true);
    }
    if (logicTaskExist("tcost42") && !opened && logicImageClick("cost01")) {
        actionImageShow("cost01", false);
        actionImageShow("cost01done", true);
        actionImageToItem("cost01done", "cost42");
        actionSetGlobal("lvl41pento", 1);
    }

    if (logicTaskExist("tslon43")) CollectImageDone("slon01", "slon43");
    if (logicTaskExist("tmore44")) CollectImageDone("ship01", "ship44");
    if (logicTaskExist("tpento44")) CollectImageDone("pento01", "pento44");
    // The loose weights can be taken once the scales have asked for them. The one in the case has
    // its own block above because it also needs a flag.
    if (logicTaskExist("twt41")) {
        for (const char* weight : {"wt01", "wt02", "wt03", "wt04", "wt05", "wt06"}) CollectImageDone(weight, "wt41");
    }
    for (const char* piece : {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"})
        CollectImageDone(piece, "pazzle");

    if (logicSectorClick("_stick01")) {
        // Both directions restart the lever's animation from 0; stick0141 tells whether the lamp
        // is to be added or removed.
        if (actionGetGlobal("stick0141") == 0) {
            actionAnimationAdd("lamp");
            actionAnimationSetTime("stick", 0);
            actionSetGlobal("stick0141", 1);
        } else {
            actionAnimationDel("lamp");
            actionSetGlobal("stick0141", 0);
            actionAnimationSetTime("stick", 0);
        }
        actionSound("41stick");
    }
    // Past what can be taken, the hint points at what asks for the things lying about until it has asked.
    if (actionGetGlobal("wt41") == 0 && !logicTaskExist("twt41")) hintAt("lvl01");
    // In a run that opened a case, the click must not also be answered as one on the piece it
    // revealed.
    if (!opened) {
        NotWantedYet("twt41", "wt07", "msg_weight");
        NotWantedYet("tcost42", "cost01", "msg_bone");
    }
    NotWantedYet("tslon43", "slon01", "msg_elephant");
    NotWantedYet("tmore44", "ship01", "msg_ship");
    NotWantedYet("tpento44", "pento01", "msg_shape");
    for (const char* weight : {"wt01", "wt02", "wt03", "wt04", "wt05", "wt06"})
        NotWantedYet("twt41", weight, "msg_weight");
    // Past the scene's own work the hint points at its one way out, to scene 42, once the raised bar has opened it.
    hintAt("bar02");
}

void Script41::MinigameFinished(TString name) {
    if (name == "41wt") {
        actionAnimationAdd("arr");
        actionImageShowFast("lvl01", false);
        actionImageShowFast("lvl02", false);
        // Solving and opening are two steps: wt41 stops the scales at once, while the bar waits
        // 1500 ms for the pointer's animation.
        actionTimer("arr41", 1500);
        actionSectorEnable("_wt", false);
        actionSetGlobal("wt41", 1);
        actionTaskDel("twt41");
    } else if (name == "bonus032") {
        // Stored only now: a player who leaves while the opening plays sees it again, and the plane with it.
        actionImageShowFast("plane", true);
        actionFxAdd("smoke41", 300.0f, 300.0f);
        actionSetGlobal("Part4Start", 1);
    }
}

void Script41::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "door41Spy") {
        actionImageShow("case02", false);
        actionSound("sfxP1DoorPechClose");
        actionSetGlobal("door41Spy", 0);
    } else if (name == "arr41") {
        // The way is enabled together with the raised bar, so scene 42 cannot be entered while the
        // animation still runs.
        actionSectorEnable("_42", true);
        actionImageShow("bar01", false);
        actionImageShow("bar02", true);
        actionSound("41bar");
        actionSetGlobal("arr41", 1);
        say("msg_weightsopen");
    } else if (name == "case03") {
        actionSound("41case03_close");
        actionImageShow("case03", false);
        // The weight is hidden whether or not it was taken. lvl41wt is left alone, so one not
        // taken comes back at the next opening.
        actionImageShow("wt07", false);
    } else if (name == "case01") {
        actionSound("41case01_close");
        // Puts the shut picture back in place of the open one; without this the opening test in
        // RunLogic would stay false.
        actionImageShow("case011", false);
        actionImageShow("case01", true);
        actionImageShow("cost01", false);
    }
}

}  // namespace Brassmoor
