/*
 * Builds scene 54 from saved values and moves its clock along. Start picks the clock's animation
 * from the saved stage, RunLogic turns clicks into new stages, and TimerFinished undoes what a
 * click showed for a while. Both item rules in RunLogic fit one part each and hand over to
 * CompleteClock when the other part is already in. RunLogic's order counts: the case is opened
 * before its piece is asked about, and the hints come last.
 */
#include "game/scripts/script54.h"

#include <initializer_list>

#include "core/base/random.h"

namespace Brassmoor {

using TS50::TString;

int Script54::ClockStage(ScriptBase& script) {
    const int stage = script.actionGetGlobal("clock54");
    return stage >= kClockBare && stage <= kClockWhole ? stage : kClockBare;
}

void Script54::Start() {
    actionAnimationAdd("clock");
    switch (ClockStage(*this)) {
        case kClockWhole:
            SetAmbientVolume("clock_room", 1.0f);
            actionAnimationAdd("clock_c");
            // Picks a random start in whole thousands below 180000: a rand() of 200 gives 200000 %
            // 180000 = 20000.
            actionAnimationSetTime("clock_c", TS50::rand() * 1000 % 180000);
            break;
        case kClockArrows:
            actionAnimationAdd("clock_2");
            break;
        case kClockPieces:
            actionAnimationAdd("clock_1");
            break;
        default:
            actionAnimationAdd("clock_b");
            break;
    }
    actionAnimationAdd("ded");
    actionFxAdd("smoke2", 944.0f, 76.0f);
    sceneMessages({"msg_clock"}, {}, "");
}

// Either part can be the last, so the caller names the animation to remove: "clock_2" when the
// arrows went in first, "clock_1" when the pieces did.
void Script54::CompleteClock(const char* stageAnimation) {
    actionSetGlobal("clock54", kClockWhole);
    actionAnimationAdd("clock_c");
    actionAnimationDel(stageAnimation);
    // The rule that adds the task tests only that the task is absent, not the stage. With this
    // sector left enabled, a click on the finished clock would ask for the parts again.
    actionSectorEnable("_clock", false);
    actionTaskDel("tclock54");
    actionSound("54clock");
    actionAnimationAdd("cloud_ex");
    actionSectorEnable("_ded", false);
    actionTimer("cloud_ex", 6500);
    actionSound("sfxP5DedEx");
    SetAmbientVolume("clock_room", 1.0f);
}

void Script54::RunLogic() {
    if (logicSectorClick("_53")) actionChangeLevel("53", 0, 768);
    if (logicSectorClick("_spy")) actionMgSpy("54spy");
    if (logicTaskExist("tclock54") && logicSectorItemClick("_clock", "clock54")) {
        // Pieces used on a clock that already has them match neither branch, so stage and item
        // stay as they are.
        const int stage = ClockStage(*this);
        if (stage == kClockBare) {
            actionSetGlobal("clock54", kClockPieces);
            actionAnimationAdd("clock_1");
            actionAnimationDel("clock_b");
            actionItemDel("clock54");
        } else if (stage == kClockArrows) {
            CompleteClock("clock_2");
        }
    }
    if (logicTaskExist("tclock54") && logicSectorItemClick("_clock", "arrow54")) {
        const int stage = ClockStage(*this);
        // Arrows first take the stage from 0 to 2 and the pieces then to 3; pieces first go 0, 1,
        // 3.
        if (stage == kClockBare) {
            actionSetGlobal("clock54", kClockArrows);
            actionAnimationAdd("clock_2");
            actionAnimationDel("clock_b");
            actionItemDel("arrow54");
        } else if (stage == kClockPieces) {
            CompleteClock("clock_1");
        }
    }
    if (!logicTaskExist("tclock54") && logicSectorClick("_clock"))
        actionTaskAdd("tclock54", "clock54", 10, "arrow54", 2);
    // The click that opens the case shows the piece; only a later click takes it.
    bool opened = false;
    if (!logicImageVisible("case01") && logicSectorClick("_case01")) {
        actionSound("54case_open");
        actionImageShow("case01", true);
        actionTimer("case01", 5000);
        opened = true;
        if (actionGetGlobal("lvl54clock") == 0) actionImageShow("clock01", true);
    }
    // The steps of CollectImageDone written out, because the take must also be saved in
    // "lvl54clock"; without that the next opening would show the piece again.
    if (logicTaskExist("tclock54") && !opened && logicImageClick("clock01")) {
        actionImageShow("clock01", false);
        actionImageShow("clock01done", true);
        actionImageToItem("clock01done", "clock54");
        actionSetGlobal("lvl54clock", 1);
    }
    if (logicSectorClick("_ded")) {
        actionAnimationAdd("cloud");
        actionSectorEnable("_ded", false);
        actionTimer("cloud", 6500);
        actionSound("sfxP5DedHelp");
    }
    for (const char* piece : {"pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"})
        CollectImageDone(piece, "pazzle");
    // Past what can be taken, the hint points at what asks for the things lying about until it has asked.
    if (ClockStage(*this) != kClockWhole && !logicTaskExist("tclock54")) hintAt("clockface");
    // The click that opened the case must not also count as one on the piece it has just shown,
    // which could raise the banner at once.
    if (!opened) NotWantedYet("tclock54", "clock01", "msg_clock");
    // Past the scene's own work the hint points at its one way out, down to scene 53.
    hintAt("way53");
}

void Script54::MinigameFinished(TString) {}

void Script54::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "case01") {
        actionImageShow("case01", false);
        // A piece not taken goes with the case and is shown again at the next opening, while
        // "lvl54clock" is still 0.
        actionImageShow("clock01", false);
        actionSound("54case_close");
    } else if (name == "cloud") {
        actionSectorEnable("_ded", true);
        actionAnimationDel("cloud");
    } else if (name == "cloud_ex") {
        // Disabled a second time because an older "cloud" timer may have enabled it: help asked at
        // 0 ms and the clock finished at 3000 give an enable at 6500 and this disable at 9500.
        actionSectorEnable("_ded", false);
        actionAnimationDel("cloud_ex");
    }
}

}  // namespace Brassmoor
