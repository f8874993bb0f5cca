/*
 * Runs the room by repeated checks: Start redraws it, RunLogic turns clicks into state changes,
 * and MinigameFinished and TimerFinished apply what ends later. The frame and the apples each ask
 * for an item at a first click by adding a task, and a later click with that item settles the task
 * and deletes it. What opens for a while is closed again by a named timer. Once picture and apples
 * are both in place, two timers in a row lead to the coin.
 */
#include "game/scripts/script32.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

void Script32::Start() {
    actionAnimationAdd("tetka");
    actionAnimationAdd("door31");
    // The drawn position follows door32, the hall's side of this door, while door31 decides
    // whether it can be passed. With the hall's door still open the animation starts at 2000
    // instead of 5000.
    actionAnimationSetTime("door31", actionGetGlobal("door32") == 1 ? 2000 : 5000);
    actionAnimationAdd("zfront");
    sceneMessages({"msg_postcard", "msg_coin", "msg_code", "msg_photo"}, {}, "");
}

void Script32::RunLogic() {
    // Tested before the opening below: in the other order the click that sets door31 to 1 would
    // also walk through.
    if (logicSectorClick("_31") && actionGetGlobal("door31") == 1) actionChangeLevel("31", 1024, 0);
    if (logicSectorClick("_31") && actionGetGlobal("door31") == 0) {
        actionAnimationSetTime("door31", 0);
        actionSetGlobal("door31", 1);
        actionSound("31doorL_open");
        actionTimer("door31", 5000);
        // The closing sound starts a second before door31 drops back to 0.
        actionTimer("door31sound", 4000);
    }
    // The click that opens the case does not also take the postcard it reveals.
    bool opened = false;
    if (!logicImageVisible("case02") && logicSectorClick("_case02")) {
        actionImageShow("case02", true);
        actionSound("32case_open");
        actionTimer("case02", 5000);
        opened = true;
        if (actionGetGlobal("lvl32post03") == 0) actionImageShow("post03", true);
    }
    if (logicTaskExist("tpost33") && !opened && logicImageClick("post03")) {
        actionImageShow("post03", false);
        actionImageShow("post03done", true);
        actionImageToItem("post03done", "post33");
        actionSetGlobal("lvl32post03", 1);
    }
    if (logicSectorClick("_photo")) actionMgPhotoSqrt2("32photo");
    if (actionGetGlobal("pic32") == 0 && !logicTaskExist("tphoto32") && logicSectorClick("_pic")) {
        actionTaskAdd("tphoto32", "photo32", 1, "", 0);
    }
    if (actionGetGlobal("pic32") == 0 && logicTaskExist("tphoto32") && logicSectorItemClick("_pic", "photo32")) {
        actionSetGlobal("pic32", 1);
        actionImageShow("pic", true);
        actionSectorEnable("_pic", false);
        actionTaskDel("tphoto32");
    }
    if (logicTaskExist("tapple32") && logicSectorItemClick("_apple", "apple32")) {
        actionTaskDel("tapple32");
        actionImageShow("apple", false);
        // The request for apples below tests just the task, which is gone by now, so the disabled
        // sector is what prevents a second request.
        actionSectorEnable("_apple", false);
        actionSetGlobal("apple32", 1);
    }
    if (!logicTaskExist("tapple32") && logicSectorClick("_apple")) actionTaskAdd("tapple32", "apple32", 3, "", 0);
    // Works in either order of delivery. With the photo hung first, pic32 is 1 and apple32 is 0,
    // so nothing starts; the apples then make both 1. Moving pic32 to 2 makes the test fail in the
    // next run, so the reward starts once.
    if (actionGetGlobal("pic32") == 1 && actionGetGlobal("apple32") == 1) {
        actionTimer("coin32_1", 2000);
        actionSetGlobal("pic32", 2);
    }
    if (logicTaskExist("tkiosk33")) CollectImageDone("mon01", "mon33");
    if (logicTaskExist("tcode34")) CollectImageDone("code01", "code34");
    if (logicTaskExist("tphoto32")) CollectImageDone("photo01", "photo32");
    if (logicTaskExist("tpost33")) {
        for (const char* card : {"post01", "post02", "post04"}) CollectImageDone(card, "post33");
    }
    for (const char* piece : {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05", "pazzle06", "pazzle07"})
        CollectImageDone(piece, "pazzle");
    if (logicSectorClick("_tetka")) {
        actionAnimationAdd("cloud");
        // Stays disabled until the cloud timer ends, so further clicks cannot restart the cloud
        // and its sound.
        actionSectorEnable("_tetka", false);
        actionTimer("cloud", 6500);
        actionSound("sfxP3TetkaHelp");
    }
    // Skipped in the opening run, where the same click would also count as one on the postcard
    // just shown.
    if (!opened) NotWantedYet("tpost33", "post03", "msg_postcard");
    NotWantedYet("tkiosk33", "mon01", "msg_coin");
    NotWantedYet("tcode34", "code01", "msg_code");
    NotWantedYet("tphoto32", "photo01", "msg_photo");
    for (const char* card : {"post01", "post02", "post04"}) NotWantedYet("tpost33", card, "msg_postcard");
}

void Script32::MinigameFinished(TString name) {
    if (name == "32photo") {
        actionSectorEnable("_photo", false);
        actionImageShow("photo01", true);
        actionSound("32poster");
    }
}

void Script32::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "door31") {
        actionSetGlobal("door31", 0);
    } else if (name == "door31sound") {
        actionSound("31doorL_close");
    } else if (name == "cloud") {
        actionSectorEnable("_tetka", true);
        actionAnimationDel("cloud");
    } else if (name == "cloud_ex") {
        // Disabled a second time because an earlier hint cloud may have enabled it meanwhile. A
        // hint clicked at 0 ms ends at 6500; a reward cloud started at 1000 ends at 7500, after
        // that.
        actionSectorEnable("_tetka", false);
        actionAnimationDel("cloud_ex");
    } else if (name == "case02") {
        // Hiding the postcard leaves lvl32post03 alone, so one not taken in time returns at the
        // next opening.
        actionImageShow("case02", false);
        actionImageShow("post03", false);
        actionSound("32case_close");
    } else if (name == "coin32_1") {
        actionSectorEnable("_tetka", false);
        actionAnimationAdd("cloud_ex");
        actionTimer("cloud_ex", 6500);
        // Counted from the run that finds both in place, the cloud comes at 2000 ms, the coin at
        // 4000 and the cloud's end at 8500.
        actionTimer("coin32", 2000);
        actionSound("sfxP3TetkaEx");
    } else if (name == "coin32") {
        // No timer closes this case, so the coin can wait there until the kiosk has asked for it.
        actionImageShow("case01", true);
        actionImageShow("mon01", true);
        actionSound("32coin");
    }
}

}  // namespace Brassmoor
