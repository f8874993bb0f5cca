/*
 * Runs scene 44 as two chains of clicks, minigames and delayed reveals. RunLogic opens a board
 * once its items are used, MinigameFinished closes that board's sector and task and starts a short
 * timer, and TimerFinished then shows the reward and a cloud. The first chain reveals "map03",
 * which the second one needs; the second reveals "key01". Timer names double as messages between
 * the methods, so a new name needs its own branch in TimerFinished.
 */
#include "game/scripts/script44.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

// Shows a cloud for 6.5 seconds and turns the "_ded" sector off so that clicks cannot stack a
// second one on it. The cloud's name serves both as the animation and as the timer, and
// TimerFinished uses it to remove the animation and set the sector again. A cloud without a branch
// there would stay on screen with the sector left off.
void Script44::Cloud(const char* cloud, const char* sound) {
    actionAnimationAdd(cloud);
    actionSectorEnable("_ded", false);
    actionTimer(cloud, 6500);
    actionSound(sound);
}

void Script44::Start() {
    actionRopeAdd(34.0f, 632.0f, 50.0f, 369.0f);
    actionRopeAdd(67.0f, 637.0f, 82.0f, 378.0f);
    actionRopeAdd(285.0f, 200.0f, 715.0f, 245.0f);
    actionAnimationAdd("vint");
    sceneMessages({"msg_shape", "msg_sea", "msg_key"}, {}, "");
}

void Script44::RunLogic() {
    if (logicSectorClick("_42")) actionChangeLevel("42", 0, 768);
    if (logicTaskExist("tpento44") && logicSectorItemClick("_pento", "pento44")) actionMgPento("44pento");
    if (!logicTaskExist("tpento44") && logicSectorClick("_pento")) actionTaskAdd("tpento44", "pento44", 10, "", 0);
    if (actionGetGlobal("more44") == 0 && logicTaskExist("tmore44") && logicSectorItemClick("_map", "more44")) {
        actionImageShow("map01", false);
        actionImageShow("map02", true);
        // Just the item goes here; the task stays, because it also asks for the eight "ship44"
        // pieces that the next step uses.
        actionItemDel("more44");
        actionSetGlobal("more44", 1);
    }
    if (actionGetGlobal("more44") == 1 && logicTaskExist("tmore44") && logicSectorItemClick("_map", "ship44"))
        actionMgPath("43path");
    if (!logicTaskExist("tmore44") && logicSectorClick("_map")) actionTaskAdd("tmore44", "more44", 1, "ship44", 8);

    // A click that opens "case02" takes neither piece inside in the same run.
    bool opened = false;
    if (!logicImageVisible("case02") && logicSectorClick("_case02")) {
        actionSound("44case02_open");
        actionImageShow("case02", true);
        actionTimer("case02", 5000);
        opened = true;
        // The two pieces have separate values, so a later opening shows what is left: with
        // "lvl44pento" at 1 and "lvl44pazzle01" at 0, "pazzle01" appears alone.
        if (actionGetGlobal("lvl44pento") == 0) actionImageShow("pento01", true);
        if (actionGetGlobal("lvl44pazzle01") == 0) actionImageShow("pazzle01", true);
    }
    if (logicTaskExist("tpento44") && !opened && logicImageClick("pento01")) {
        actionImageShow("pento01", false);
        actionImageShow("pento01done", true);
        actionImageToItem("pento01done", "pento44");
        actionSetGlobal("lvl44pento", 1);
    }
    if (!opened && logicImageClick("pazzle01")) {
        actionImageShow("pazzle01", false);
        actionImageShow("pazzle01done", true);
        actionImageToItem("pazzle01done", "pazzle");
        actionSetGlobal("lvl44pazzle01", 1);
    }
    if (logicTaskExist("tmore44")) CollectImageDone("map03", "more44");
    if (logicTaskExist("tkey43")) CollectImageDone("key01", "key43");
    // The else-if does for this container what "opened" does for "case02": the run that opens it
    // skips the test that takes "pazzle03".
    if (!logicImageVisible("case01") && logicSectorClick("_case01")) {
        actionSound("44case01_open");
        actionImageShow("case01", true);
        actionTimer("case01", 5000);
        if (actionGetGlobal("lvl44case01") == 0) actionImageShow("pazzle03", true);
    } else if (!opened && logicImageClick("pazzle03")) {
        actionImageShow("pazzle03", false);
        actionImageShow("pazzle03done", true);
        actionImageToItem("pazzle03done", "pazzle");
        actionSetGlobal("lvl44case01", 1);
    }
    for (const char* piece : {"pazzle02", "pazzle04", "pazzle05"}) CollectImageDone(piece, "pazzle");
    // "mg02" picks the cloud, "cloud2" before the shape board is solved and "cloud1" after. Cloud
    // does not change that picture, so one run starts at most one of them here.
    if (!logicImageVisible("mg02") && logicSectorClick("_ded")) Cloud("cloud2", "sfxP4DedHelp");
    if (logicImageVisible("mg02") && logicSectorClick("_ded")) Cloud("cloud1", "sfxP4DedHelp");
    // Past what can be taken, the hint points at what asks for the things lying about until it has asked.
    if (!logicTaskExist("tpento44")) hintAt("mg01");
    if (actionGetGlobal("more44") == 0 && !logicTaskExist("tmore44")) hintAt("map01");
    if (!opened) NotWantedYet("tpento44", "pento01", "msg_shape");
    NotWantedYet("tmore44", "map03", "msg_sea");
    NotWantedYet("tkey43", "key01", "msg_key");
    // Past the scene's own work the hint points at its one way out, down to scene 42.
    hintAt("way42");
}

void Script44::MinigameFinished(TString name) {
    if (name == "44pento") {
        // With the task deleted below, a click on this sector would ask for the pieces again, so
        // the sector has to go off as well.
        actionSectorEnable("_pento", false);
        actionImageShow("mg02", true);
        actionImageShow("mg01", false);
        actionTaskDel("tpento44");
        actionTimer("pento44", 3000);
    } else if (name == "43path") {
        // The name tested above is the string RunLogic passes to actionMgPath. The key follows
        // three seconds later, from the "map44" timer.
        actionTimer("map44", 3000);
        actionSectorEnable("_map", false);
        actionTaskDel("tmore44");
    }
}

void Script44::TimerFinished(TString name) {
    // Message timers arrive through this same callback, so they are filtered out before the
    // scene's own names are compared.
    if (messageTimerFinished(name)) return;
    if (name == "pento44") {
        actionImageShow("map03", true);
        actionSound("44map");
        // The sector comes back on about 9.5 seconds after the board is solved: 3000 for this
        // timer and 6500 for the cloud.
        Cloud("cloud1", "sfxP4DedHelp");
    } else if (name == "map44") {
        actionImageShow("case03", true);
        actionImageShow("key01", true);
        actionSound("44key");
        Cloud("cloud_ex", "sfxP4DedEx");
    } else if (name == "case01") {
        actionImageShow("case01", false);
        actionImageShow("pazzle03", false);
        actionSound("44case01_close");
    } else if (name == "case02") {
        actionImageShow("case02", false);
        actionImageShow("pento01", false);
        actionImageShow("pazzle01", false);
        actionSound("44case02_close");
    } else if (name == "cloud1") {
        actionSectorEnable("_ded", true);
        actionAnimationDel("cloud1");
    } else if (name == "cloud2") {
        actionSectorEnable("_ded", true);
        actionAnimationDel("cloud2");
    } else if (name == "cloud_ex") {
        // Cloud has already turned the sector off, but an earlier cloud may end in between and
        // turn it on. If "cloud1" started two seconds before "cloud_ex", its timer enables the
        // sector and this line disables it again.
        actionSectorEnable("_ded", false);
        actionAnimationDel("cloud_ex");
    }
}

}  // namespace Brassmoor
