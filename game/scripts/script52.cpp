/*
 * Runs scene 52, whose look on entry depends on what happened in scene 51. Start reads that
 * scene's door and water values and sets the door, its timer and the fountain to match. RunLogic
 * then handles the two doors, the peep view, the tile task and the pickups; the tile walk and the
 * timed door end in the callbacks. The lower door's state is a value that its timer clears, while
 * the upper door's state is the picture "door53", which nothing here hides again.
 */
#include "game/scripts/script52.h"

namespace Brassmoor {

using TS50::TString;

namespace {

// The clock and tile names are shared by the collecting loops and the NotWantedYet loops, which
// keeps the two sets alike.
const char* const kScene52Clocks[] = {"clock01", "clock02", "clock03"};
const char* const kScene52Tiles[] = {"plitka01", "plitka02", "plitka03", "plitka04"};
const char* const kScene52Pieces[] = {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"};

}  // namespace

void Script52::Start() {
    actionAnimationAdd("zfront");
    actionAnimationAdd("door");
    actionAnimationAdd("ball");
    // A click on the ball plays the animation from 0, so entering at 4000 skips that stretch.
    actionAnimationSetTime("ball", 4000);
    // The names mirror each other: this reads scene 51's "door51_52" and sets this scene's own
    // "door52_51". Starting at 1000 with a 4000 timer closes the door at the same point, 5000, as
    // one opened from 0 below.
    if (actionGetGlobal("door51_52") == 1) {
        actionAnimationSetTime("door", 1000);
        actionTimer("door52_51", 4000);
        actionSetGlobal("door52_51", 1);
    } else {
        actionAnimationSetTime("door", 6000);
    }
    // The water effects are added on entry and not removed in this script. The valve puzzle is
    // solved in scene 51, so the next Start finds the value at 1 and leaves them out.
    if (actionGetGlobal("52Water") == 0) {
        SetAmbientVolume("fountain", 1.0f);
        actionFxAdd("water521", 640.0f, 500.0f);
        actionFxAdd("water522", 640.0f, 500.0f);
        actionFxAdd("water523", 430.0f, 500.0f);
        actionFxAdd("water524", 430.0f, 500.0f);
        actionFxAdd("water525", 535.0f, 585.0f);
        actionFxAdd("water526", 535.0f, 585.0f);
    }
    sceneMessages({"msg_water", "msg_clock", "msg_tile", "msg_keyopen"}, {}, "");
}

void Script52::RunLogic() {
    // Tested before the key is used, so the click that opens the door does not also lead up
    // through it in the same run.
    if (logicImageVisible("door53") && logicSectorClick("_53")) actionChangeLevel("53", 0, -768);
    if (!logicImageVisible("door53")) {
        if (logicTaskExist("tkey52") && logicSectorItemClick("_53", "key52")) {
            actionTaskDel("tkey52");
            actionImageShow("door53", true);
            // This picture also steers the last hint in RunLogic, which moves from "spyhole" to
            // "way53" once it shows.
            actionImageShow("way53", true);
            actionSound("52door2_open");
            say("msg_keyopen");
        }
        if (!logicTaskExist("tkey52") && logicSectorClick("_53")) actionTaskAdd("tkey52", "key52", 1, "", 0);
    }
    if (logicSectorClick("_spy")) actionMgSpy("52spy");
    // Passing comes before opening here too, so a closed door takes one click to open and another
    // to go through.
    if (actionGetGlobal("door52_51") == 1 && logicSectorClick("_51")) actionChangeLevel("51", -1024, 0);
    if (actionGetGlobal("door52_51") == 0 && logicSectorClick("_51")) {
        actionSound("52door_open");
        actionAnimationSetTime("door", 0);
        actionSetGlobal("door52_51", 1);
        actionTimer("door52_51", 5000);
    }
    if (logicTaskExist("tplitka52") && logicSectorItemClick("_plitka", "plitka52")) actionMgPlitka("52plitka");
    if (!logicTaskExist("tplitka52") && logicSectorClick("_plitka")) actionTaskAdd("tplitka52", "plitka52", 10, "", 0);
    if (logicTaskExist("tclock54")) {
        for (const char* clock : kScene52Clocks) CollectImageDone(clock, "clock54");
    }
    if (logicTaskExist("tplitka52")) {
        for (const char* tile : kScene52Tiles) CollectImageDone(tile, "plitka52");
    }
    // Without the task, clicks on these two go to the NotWantedYet calls further down. "water02"
    // first has to be shown by MinigameFinished.
    if (logicTaskExist("twater51")) {
        CollectImageDone("water01", "water51");
        CollectImageDone("water02", "water51");
    }
    if (logicSectorClick("_ball")) {
        actionAnimationSetTime("ball", 0);
        actionSound("52ball");
    }
    for (const char* piece : kScene52Pieces) CollectImageDone(piece, "pazzle");
    // Past what can be taken, the hint points at what asks for the things lying about until it has asked.
    if (!logicTaskExist("tplitka52")) hintAt("plitka");
    for (const char* clock : kScene52Clocks) NotWantedYet("tclock54", clock, "msg_clock");
    for (const char* tile : kScene52Tiles) NotWantedYet("tplitka52", tile, "msg_tile");
    NotWantedYet("twater51", "water01", "msg_water");
    NotWantedYet("twater51", "water02", "msg_water");
    // Past the scene's own work the hint points at the way to the clock pieces still lying in scene 51, else up
    // towards the clock once the door is open.
    if (WantedLeftIn("51", {{"tclock54", "clock01"}, {"tclock54", "clock02"}, {"tclock54", "clock03"}})) {
        hintAt("way51");
    } else {
        // Until the key from the peep view has opened the door up, the peep view.
        hintAt(logicImageVisible("way53") ? "way53" : "spyhole");
    }
}

void Script52::MinigameFinished(TString name) {
    if (name == "52plitka") {
        actionImageShow("case01", true);
        actionImageShow("water02", true);
        actionImageShow("plitka", false);
        actionTaskDel("tplitka52");
        // The ask line in RunLogic becomes true again once the task is deleted, so the sector is
        // turned off to keep the ten tiles from being asked for twice.
        actionSectorEnable("_plitka", false);
        actionSound("52case");
    }
}

void Script52::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "door52_51") {
        // Clearing the value makes the next click on "_51" open the door again instead of changing
        // the scene.
        actionSetGlobal("door52_51", 0);
        actionSound("52door_close");
    }
}

}  // namespace Brassmoor
