/*
 * Plays the end of the chapter as a chain of sectors: the map puzzle frees the kiosk, the plane's
 * button opens the post case, and the full set of postcards starts the finish. A link disables its
 * own sector once it is used, which keeps it from running twice. Delivery starts the timer
 * "finish3", while an entry with Part3Finish already set starts "finish". Both open the same
 * bonus, and its end leads on through MinigameFinished.
 */
#include "game/scripts/script33.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

namespace {

const int kFlowers[][2] = {{757, 738}, {818, 701}, {875, 677}, {79, 412}, {73, 326}, {171, 291}, {239, 74}};
// The plane is made of three pictures that are shown and hidden together.
const char* const kPlane[] = {"plane", "planew", "planes"};

}  // namespace

void Script33::HidePlane() {
    for (const char* picture : kPlane) actionImageShowFast(picture, false);
}

// With one of the two plane steps done enablePlane33 is below 2 and this returns. Once the second
// step is counted, the next call says the message and sets the flag that silences later calls.
void Script33::SayPlaneButtonOnce() {
    if (actionGetGlobal("enablePlane33") < 2 || actionGetGlobal("planeButtonSaid33") == 1) return;
    if (actionGetGlobal("Part3Finish") == 1) return;
    actionSetGlobal("planeButtonSaid33", 1);
    say("msg_planebutton");
}

void Script33::Start() {
    for (const auto& at : kFlowers) actionFlowerAdd("flower", at[0], at[1]);
    actionAnimationAdd("zfront");
    actionAnimationAdd("door31");
    actionAnimationAdd("whell");
    actionAnimationSetTime("whell", 3000);
    actionAnimationSetTime("door31", actionGetGlobal("door33") == 1 ? 2000 : 5000);
    actionRopeAdd(75.0f, 40.0f, 305.0f, 103.0f);
    actionRopeAdd(421.0f, 230.0f, 427.0f, 143.0f);
    // The delivery's timer hid the plane, so a return after the finish shows it for the 2000 ms
    // until the bonus opens and HidePlane removes it.
    if (actionGetGlobal("Part3Finish") == 1) {
        actionTimer("finish", 2000);
        for (const char* picture : kPlane) actionImageShowFast(picture, true);
    }
    sceneMessages({"msg_postcard", "msg_code", "msg_apple", "msg_planebutton"}, {}, "");
    // Comes after sceneMessages, which is given msg_planebutton as one of the room's messages.
    SayPlaneButtonOnce();
}

void Script33::RunLogic() {
    // The open door is tested first so that one click cannot both open it and pass it. The -1024
    // places the hall one screen to the left.
    if (logicSectorClick("_31") && actionGetGlobal("door31_33") == 1) actionChangeLevel("31", -1024, 0);
    if (logicSectorClick("_31") && actionGetGlobal("door31_33") == 0) {
        actionAnimationSetTime("door31", 0);
        actionSetGlobal("door31_33", 1);
        actionSound("31doorR_open");
        actionTimer("door31", 5000);
        actionTimer("door31sound", 4000);
    }
    if (logicSectorClick("_whell")) {
        actionAnimationSetTime("whell", 0);
        actionSound("33whell");
    }
    // The click that opens the case does not also take the postcard it reveals.
    bool opened = false;
    if (!logicImageVisible("case01") && logicSectorClick("_case01")) {
        actionImageShow("case01", true);
        actionSound("33case_open");
        actionTimer("case01", 5000);
        opened = true;
        if (actionGetGlobal("lvl33post01") == 0) actionImageShow("post01", true);
    }
    if (logicTaskExist("tpost33") && !opened && logicImageClick("post01")) {
        actionImageShow("post01", false);
        actionImageShow("post01done", true);
        actionImageToItem("post01done", "post33");
        // Keeps later openings of the case from showing the postcard again.
        actionSetGlobal("lvl33post01", 1);
    }
    if (logicSectorClick("_map")) actionMgRot2("34rot");
    // Stands before the delivery, which deletes tpost33: placed after it, this test would find no
    // task in the very run that settled it.
    if (!logicTaskExist("tpost33") && logicSectorClick("_post")) actionTaskAdd("tpost33", "post33", 12, "", 0);
    if (logicTaskExist("tpost33") && logicSectorItemClick("_post", "post33")) {
        actionImageShow("planepost", true);
        actionSectorEnable("_post", false);
        actionTaskDel("tpost33");
        // Closes the way out, so the player stays in the room for the 3000 ms until the finish.
        actionSectorEnable("_31", false);
        actionTimer("finish3", 3000);
    }
    if (logicSectorClick("_but")) {
        actionSectorEnable("_but", false);
        actionImageShowFast("but02", false);
        actionImageShowFast("but01", true);
        actionSound("33plane_open");
        actionImageShow("planes02", true);
        actionImageShow("planecase", true);
        // The postcards can be asked for from here on, since the request for tpost33 is a click on
        // this sector.
        actionSectorEnable("_post", true);
    }
    if (logicTaskExist("tkiosk33") && logicSectorItemClick("_kiosk", "mon33")) {
        // The part is counted before the message is considered, so a coin that completes the two
        // steps is announced in this run.
        AddPlanePart();
        SayPlaneButtonOnce();
        actionSectorEnable("_kiosk", false);
        actionImageShow("coinarr", true);
        actionTaskDel("tkiosk33");
    }
    // Here the request follows the delivery, and no value records that the kiosk was paid. The
    // sector disabled above is what keeps it from asking for another coin.
    if (!logicTaskExist("tkiosk33") && logicSectorClick("_kiosk")) actionTaskAdd("tkiosk33", "mon33", 1, "", 0);
    if (logicTaskExist("tcode34")) CollectImageDone("code01", "code34");
    if (logicTaskExist("tapple32")) CollectImageDone("apple01", "apple32");
    if (logicTaskExist("tpost33")) {
        CollectImageDone("post02", "post33");
        CollectImageDone("post03", "post33");
    }
    for (const char* piece :
         {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05", "pazzle06", "pazzle07", "pazzle08"})
        CollectImageDone(piece, "pazzle");
    // The opening click would otherwise be answered as a click on the postcard it has just
    // revealed.
    if (!opened) NotWantedYet("tpost33", "post01", "msg_postcard");
    NotWantedYet("tcode34", "code01", "msg_code");
    NotWantedYet("tapple32", "apple01", "msg_apple");
    NotWantedYet("tpost33", "post02", "msg_postcard");
    NotWantedYet("tpost33", "post03", "msg_postcard");
}

void Script33::MinigameFinished(TString name) {
    if (name == "34rot") {
        actionSectorEnable("_map", false);
        // The kiosk takes clicks from now on, first to ask for the coin and then to receive it.
        actionSectorEnable("_kiosk", true);
        actionImageShow("kiosk", false);
        actionSound("33kiosk");
    } else if (name == "bonus031") {
        actionQuitPuzzle("41", 3);
    }
}

void Script33::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "door31") {
        actionSetGlobal("door31_33", 0);
    } else if (name == "door31sound") {
        actionSound("31doorR_close");
    } else if (name == "case01") {
        actionImageShow("case01", false);
        // A postcard left in the case is hidden with lvl33post01 still 0, so the next opening
        // shows it again.
        actionImageShow("post01", false);
        actionSound("33case_close");
    } else if (name == "finish3") {
        for (const char* picture : {"planepost", "planecase", "planes02"}) actionImageShow(picture, false);
        actionSound("33plane_close");
        actionSetGlobal("Part3Finish", 1);
        actionSound("bonus031");
        actionMgFinal("bonus031", "start", 10500);
        HidePlane();
    } else if (name == "finish") {
        // The same bonus as after the delivery, without closing the post case, whose pictures
        // "finish3" has already hidden.
        actionMgFinal("bonus031", "start", 10500);
        HidePlane();
    }
}

}  // namespace Brassmoor
