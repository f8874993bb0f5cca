/*
 * Links the neighbouring scenes and hides pieces for their tasks in containers that shut by
 * themselves. The value cost42 leads the main work: at 0 the puzzle can be asked for and played,
 * at 1 the stick waits to be pulled, and at 2 the way up is open. RunLogic opens containers and
 * takes pieces, and TimerFinished shuts them. Some lvl42 values record a piece as taken, while
 * lvl42pento02 and lvl42case01 record a container as open, so they go back to 0. The last part of
 * RunLogic chooses where the hint points.
 */
#include "game/scripts/script42.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

void Script42::Start() {
    actionFlowerAdd("flower", 55, 532);
    actionFlowerAdd("flower", 41, 473);
    actionFlowerAdd("flower", 716, 503);
    actionFlowerAdd("flower", 707, 442);
    actionRopeAdd(39.0f, 201.0f, 520.0f, 64.0f);
    // Pulling the stick hides this picture in favour of an animation that Start does not add.
    // Showing it at each entry keeps the stick in the scene afterwards.
    actionImageShowFast("stick01", true);
    // The pull adds this animation without setting a time. On a later entry it is placed at 5000
    // instead of being played from the start.
    if (actionGetGlobal("cost42") == 2) {
        actionAnimationAdd("cost");
        actionAnimationSetTime("cost", 5000);
    }
    actionAnimationAdd("case03");
    // Opening sets this animation to 0 and its container shuts after 5000 ms, so 6000 lies past
    // that run. The same holds for case01 below.
    actionAnimationSetTime("case03", 6000);
    actionAnimationAdd("case01");
    actionAnimationSetTime("case01", 6000);
    // The arrow belongs to stage 1 alone: the solved puzzle adds it and pulling the stick removes
    // it.
    if (actionGetGlobal("cost42") == 1) actionAnimationAdd("arrow");
    sceneMessages({"msg_ship", "msg_shape", "msg_elephant", "msg_lid", "msg_lidopen", "msg_wayupopen"}, {}, "");
}

void Script42::RunLogic() {
    // The offsets give the direction of the next scene in screens of 1024 by 768: right to 43,
    // left to 41 and, with -768, up to 44.
    if (logicSectorClick("_43")) actionChangeLevel("43", 1024, 0);
    if (logicSectorClick("_41")) actionChangeLevel("41", -1024, 0);
    if (logicSectorClick("_44")) actionChangeLevel("44", 0, -768);
    // Guards the request as well as the puzzle. The task is deleted once the puzzle is solved, so
    // without the stage a further click would ask for the four pieces again.
    if (actionGetGlobal("cost42") == 0) {
        if (logicTaskExist("tcost42") && logicSectorItemClick("_cost", "cost42")) actionMgRomb("42romb");
        if (!logicTaskExist("tcost42") && logicSectorClick("_cost")) actionTaskAdd("tcost42", "cost42", 4, "", 0);
    } else if (actionGetGlobal("cost42") == 1 && logicSectorClick("_coststick")) {
        // From 2 on neither branch of this block applies, so the way up is opened once.
        actionSetGlobal("cost42", 2);
        actionSectorEnable("_coststick", false);
        actionAnimationAdd("cost");
        actionImageShowFast("cost01", false);
        actionSectorEnable("_44", true);
        actionImageShowFast("way44", true);
        actionAnimationDel("arrow");
        actionSound("42cost");
        actionImageShowFast("stick01", false);
        actionAnimationAdd("stick");
        // The way opens at the top, away from the stick clicked.
        say("msg_wayupopen");
    }

    // A click that opens a container takes no piece in the same run, from that container or any other.
    bool opened = false;
    if (!logicImageVisible("case06") && logicSectorClick("_case06")) {
        actionSound("42case06_open");
        actionImageShow("case06", true);
        actionTimer("case06", 5000);
        opened = true;
        // lvl42case06 means that ship01 was taken, not that the container is open; the picture
        // case06 tells that.
        if (actionGetGlobal("lvl42case06") == 0) actionImageShow("ship01", true);
    }
    if (logicTaskExist("tmore44") && !opened && logicImageClick("ship01")) {
        actionImageShow("ship01", false);
        actionImageShow("ship01done", true);
        actionImageToItem("ship01done", "ship44");
        actionSetGlobal("lvl42case06", 1);
    }
    if (!logicImageVisible("case04") && logicSectorClick("_case04")) {
        actionSound("42case04_open");
        actionImageShow("case04", true);
        actionTimer("case04", 5000);
        opened = true;
        // Shows the shape again at each opening until it has been taken.
        if (actionGetGlobal("lvl42pento03") == 0) actionImageShow("pento03", true);
    }
    if (logicTaskExist("tpento44") && !opened && logicImageClick("pento03")) {
        actionImageShow("pento03", false);
        actionImageShow("pento03done", true);
        actionImageToItem("pento03done", "pento44");
        actionSetGlobal("lvl42pento03", 1);
    }
    // The open picture case02b stands for the state here, since case02 is the shut one.
    if (!logicImageVisible("case02b") && logicSectorClick("_case02")) {
        actionSound("42case02_open");
        actionImageShow("case02b", true);
        actionImageShow("case02", false);
        actionTimer("case02", 5000);
        opened = true;
        if (actionGetGlobal("lvl42pento01") == 0) actionImageShow("pento01", true);
    }
    if (logicTaskExist("tpento44") && !opened && logicImageClick("pento01")) {
        actionImageShow("pento01", false);
        actionImageShow("pento01done", true);
        actionImageToItem("pento01done", "pento44");
        actionSetGlobal("lvl42pento01", 1);
    }
    if (!logicImageVisible("stick02") && logicSectorClick("_stick02")) {
        actionSound("42stick_open");
        actionImageShow("stick02", true);
        actionImageShow("stick02b", false);
        actionTimer("stick02", 5000);
        opened = true;
        actionAnimationSetTime("case03", 0);
        // Marks the lid as open, unlike lvl42pento01 and lvl42pento03, which mark a shape as
        // taken. The timer sets it back to 0.
        actionSetGlobal("lvl42pento02", 1);
    }
    // The shape stays in view while the lid is shut, so visibility is not enough and the open lid
    // is tested too. No taken flag is needed, because nothing shows pento02 again once it is
    // hidden.
    if (actionGetGlobal("lvl42pento02") == 1 && logicTaskExist("tpento44") && !opened && logicImageClick("pento02")) {
        actionImageShow("pento02", false);
        actionImageShow("pento02done", true);
        actionImageToItem("pento02done", "pento44");
    }
    // Stands before the opening below, which sets the value to 1: in the other order the opening
    // click could also collect the piece.
    if (actionGetGlobal("lvl42case01") == 1) CollectImageDone("pazzle05", "pazzle");
    if (actionGetGlobal("lvl42case01") == 0 && logicSectorClick("_case01")) {
        actionSound("42case01_open");
        actionTimer("case01", 5000);
        // The shutting sound comes half a second before the container counts as shut.
        actionTimer("case01sound", 4500);
        opened = true;
        actionAnimationSetTime("case01", 0);
        actionSetGlobal("lvl42case01", 1);
    }
    // Opening and taking are two branches of one test, so the opening click cannot take pazzle03
    // even though this container does not set opened.
    if (!logicImageVisible("case05b") && logicSectorClick("_case05")) {
        actionSound("42case05_open");
        actionImageShow("case05b", true);
        actionImageShow("case05", false);
        actionTimer("case05", 5000);
        if (actionGetGlobal("lvl42case05") == 0) actionImageShow("pazzle03", true);
    } else if (!opened && logicImageClick("pazzle03")) {
        actionImageShow("pazzle03", false);
        actionImageShow("pazzle03done", true);
        actionImageToItem("pazzle03done", "pazzle");
        actionSetGlobal("lvl42case05", 1);
    }
    if (logicTaskExist("tslon43")) CollectImageDone("slon01", "slon43");
    if (logicTaskExist("tmore44")) CollectImageDone("ship02", "ship44");
    for (const char* piece : {"pazzle01", "pazzle02", "pazzle04"}) CollectImageDone(piece, "pazzle");
    // Covers the containers above that set opened, so a click that opened one of them is not also
    // answered as a click on a piece.
    if (!opened) {
        NotWantedYet("tmore44", "ship01", "msg_ship");
        NotWantedYet("tpento44", "pento03", "msg_shape");
        NotWantedYet("tpento44", "pento01", "msg_shape");
        if (actionGetGlobal("lvl42pento02") == 1) NotWantedYet("tpento44", "pento02", "msg_shape");
        // The shape beside the stick's container is held while its lid is shut.
        if (actionGetGlobal("lvl42pento02") == 0 && logicImageClick("pento02")) say("msg_lid");
        // The open lid shuts again by itself; a click on it meanwhile says so, outside the hint search.
        if (!logicHintSearch() && logicImageClick("stick02")) say("msg_lidopen");
    }
    NotWantedYet("tslon43", "slon01", "msg_elephant");
    NotWantedYet("tmore44", "ship02", "msg_ship");
    // Past the scene's own work the hint points at the way to what the panel still asks for, else up to the scales
    // and the shape board of scene 44, where the tasks are handed in.
    if (WantedLeftIn("41",
                     {{"tslon43", "slon01"}, {"tmore44", "ship01"}, {"tpento44", "pento01"}, {"tcost42", "cost01"}})) {
        // Scene 41 is asked first, so when both neighbours still hold something wanted, the hint
        // goes left before it goes right.
        hintAt("way41");
    } else if (WantedLeftIn("43", {{"tmore44", "ship01"},
                                   {"tmore44", "ship02"},
                                   {"tpento44", "pento01"},
                                   {"tslon43", "slon01"},
                                   {"tcost42", "cost01"}})) {
        hintAt("way43");
    } else {
        // Until the stick has opened the way up, the stick.
        hintAt(logicImageVisible("way44") ? "way44" : "stick01");
    }
}

void Script42::MinigameFinished(TString name) {
    if (name == "42romb") {
        actionImageShow("cost01", true);
        actionImageShow("cost02", true);
        // Set together with the deletion of the task: RunLogic stops asking for pieces and starts
        // listening to the stick.
        actionSetGlobal("cost42", 1);
        actionTaskDel("tcost42");
        // The stick takes effect from here on, and the arrow added below draws attention to it.
        actionSectorEnable("_coststick", true);
        actionAnimationAdd("arrow");
    }
}

void Script42::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "case05") {
        actionImageShow("case05b", false);
        actionImageShow("case05", true);
        // pazzle03 goes with the container, while lvl42case05 still tells the next opening whether
        // to show it.
        actionImageShow("pazzle03", false);
        actionSound("42case05_close");
    } else if (name == "case06") {
        actionImageShow("case06", false);
        actionImageShow("ship01", false);
        actionSound("42case06_close");
    } else if (name == "case04") {
        actionImageShow("case04", false);
        actionImageShow("pento03", false);
        actionSound("42case04_close");
    } else if (name == "case02") {
        actionImageShow("case02b", false);
        // The shut picture has to return, since opening hid it.
        actionImageShow("case02", true);
        actionImageShow("pento01", false);
        actionSound("42case02_close");
    } else if (name == "stick02") {
        actionImageShow("stick02", false);
        actionImageShow("stick02b", true);
        // Locks the shape again without hiding it; a click on pento02 now gets the message about
        // the lid instead of the piece.
        actionSetGlobal("lvl42pento02", 0);
        actionSound("42stick_close");
    } else if (name == "case01") {
        // Ends the time in which pazzle05 can be collected and lets the container be opened again.
        actionSetGlobal("lvl42case01", 0);
    } else if (name == "case01sound") {
        actionSound("42case01_close");
    }
}

}  // namespace Brassmoor
