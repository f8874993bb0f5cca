/*
 * Runs scene 51 and passes its results on to scene 52. RunLogic handles the clicks, and the door,
 * the case and the valve puzzle finish in the timer and minigame callbacks. Two kinds of state
 * cross the scene border: the door values, which let the other side's Start continue an open door,
 * and the pictures and water values that MinigameFinished sets for scene 52. Those strings have to
 * match the ones Script52 reads.
 */
#include "game/scripts/script51.h"

#include <initializer_list>

namespace Brassmoor {

using TS50::TString;

namespace {

// The clock and tile lists feed both the loops that collect and the loops that call NotWantedYet,
// so a name added here is covered with and without its task.
const char* const kScene51Clocks[] = {"clock01", "clock02", "clock03"};
const char* const kScene51Tiles[] = {"plitka01", "plitka02", "plitka03", "plitka04", "plitka05"};
const char* const kScene51Pieces[] = {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"};

}  // namespace

void Script51::Start() {
    actionAnimationAdd("door");
    // Scene 52's door value says the player came through an open door. The animation then starts
    // at 1000 with 4000 left on the timer, which together make the 5000 of a door opened here.
    // Otherwise it starts at 6000, past that closing point.
    if (actionGetGlobal("door52_51") == 1) {
        actionAnimationSetTime("door", 1000);
        actionTimer("door51", 4000);
        actionSetGlobal("door51_52", 1);
    } else {
        actionAnimationSetTime("door", 6000);
    }
    // The value is set when the bonus ends, not here, so a visit cut short renews the task and
    // plays the bonus again.
    if (actionGetGlobal("Part5Start") == 0) {
        actionTaskDel("pazzle");
        actionTaskAdd("pazzle", "pazzle", 25, "", 0);
        actionSound("bonus042");
        actionMgFinal("bonus042", "out", 6000);
        actionImageShowFast("ship_c", false);
    }
    sceneMessages({"msg_water", "msg_clock", "msg_tile"}, {}, "");
}

void Script51::RunLogic() {
    // This test comes before the one that opens the door. In the other order the opening click
    // could also lead through the door in the same run.
    if (actionGetGlobal("door51_52") == 1 && logicSectorClick("_52")) actionChangeLevel("52", 1024, 0);
    if (actionGetGlobal("door51_52") == 0 && logicSectorClick("_52")) {
        actionSound("51door_open");
        actionAnimationSetTime("door", 0);
        actionSetGlobal("door51_52", 1);
        actionTimer("door51", 5000);
    }
    // The click that opens the case shows the piece; only a later click takes it.
    bool opened = false;
    if (!logicImageVisible("case01") && logicSectorClick("_case01")) {
        actionSound("51case_open");
        actionImageShow("case01", true);
        actionTimer("case01", 5000);
        opened = true;
        if (actionGetGlobal("lvl51water") == 0) actionImageShow("water01", true);
    }
    if (logicTaskExist("twater51") && !opened && logicImageClick("water01")) {
        actionImageShow("water01", false);
        // The picture that goes to the item is not the one the case's timer hides, so closing the
        // case does not touch it.
        actionImageShow("water01done", true);
        actionImageToItem("water01done", "water51");
        actionSetGlobal("lvl51water", 1);
    }
    if (logicTaskExist("twater51") && logicSectorItemClick("_water", "water51")) actionMgKran("51kran");
    if (!logicTaskExist("twater51") && logicSectorClick("_water")) actionTaskAdd("twater51", "water51", 5, "", 0);
    if (logicTaskExist("tclock54")) {
        for (const char* clock : kScene51Clocks) CollectImageDone(clock, "clock54");
    }
    if (logicTaskExist("tplitka52")) {
        for (const char* tile : kScene51Tiles) CollectImageDone(tile, "plitka52");
    }
    if (logicTaskExist("twater51")) CollectImageDone("water02", "water51");
    for (const char* piece : kScene51Pieces) CollectImageDone(piece, "pazzle");
    // Past what can be taken, the hint points at what asks for the things lying about until it has asked.
    if (actionGetGlobal("52water") == 0 && !logicTaskExist("twater51")) hintAt("basin");
    if (!opened) NotWantedYet("twater51", "water01", "msg_water");
    NotWantedYet("twater51", "water02", "msg_water");
    for (const char* clock : kScene51Clocks) NotWantedYet("tclock54", clock, "msg_clock");
    for (const char* tile : kScene51Tiles) NotWantedYet("tplitka52", tile, "msg_tile");
    // Past the scene's own work the hint points at its one way on, the door to scene 52.
    hintAt("way52");
}

void Script51::MinigameFinished(TString name) {
    if (name == "51kran") {
        // The valve puzzle is solved here but seen elsewhere, so these calls name the level whose
        // pictures they change: the peep view "52spy" and scene 52 itself.
        actionImageShowLevel("52spy", "bg_water", false);
        for (const char* picture : {"key01", "arrow01", "pazzle01", "pazzle02"})
            actionImageShowLevel("52spy", picture, true);
        actionImageShowLevel("52", "water_a", false);
        actionImageShowLevel("52", "water_b", false);
        actionImageShowLevel("52", "water_d", true);
        // Two spellings have two readers: RunLogic's hint at the basin tests "52water", while
        // Script52::Start tests "52Water" before it starts the fountain.
        actionSetGlobal("52water", 1);
        actionTaskDel("twater51");
        // Deleting the task alone would let the next click on the basin ask for the five pieces
        // again.
        actionSectorEnable("_water", false);
        actionSound("51water");
        actionSetGlobal("52Water", 1);
    } else if (name == "bonus042") {
        actionImageShowFast("ship_c", true);
        actionSetGlobal("Part5Start", 1);
    }
}

void Script51::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "door51") {
        actionSound("51door_close");
        // The animation needs no call here: started at 0 with 5000 to run, or at 1000 with 4000,
        // it has reached about 5000 by now.
        actionSetGlobal("door51_52", 0);
    } else if (name == "case01") {
        actionSound("51case_close");
        actionImageShow("case01", false);
        actionImageShow("water01", false);
    }
}

}  // namespace Brassmoor
