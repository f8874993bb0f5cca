/*
 * Runs scene 53, where the state of scene 54's clock, read through Script54::ClockStage, decides
 * both the look on entry and whether the last piece can be taken. RunLogic collects the pieces and
 * opens the lever lock, and MinigameFinished shows what the case holds. Taking "pazzle01" starts
 * the "Part5Fin" timer, and TimerFinished ends the chapter.
 */
#include "game/scripts/script53.h"

#include <initializer_list>

#include "game/scripts/script54.h"

namespace Brassmoor {

using TS50::TString;

void Script53::Start() {
    if (actionGetGlobal("Part5Fin") == 1) actionTimer("Part5Fin", 5000);
    // A whole clock is drawn by the animation, so the three still pictures of it are hidden.
    if (Script54::ClockStage(*this) == Script54::kClockWhole) {
        actionAnimationAdd("clock");
        actionImageShowFast("clock_a", false);
        actionImageShowFast("clock_as", false);
        actionImageShowFast("clock_b", false);
    }
    sceneMessages({"msg_clock", "msg_hand"}, {}, "");
}

void Script53::RunLogic() {
    if (logicSectorClick("_54")) actionChangeLevel("54", 0, -768);
    if (logicSectorClick("_52")) actionChangeLevel("52", 0, 768);
    if (logicSectorClick("_case01")) actionMgCode3("53code", 2133);
    if (logicTaskExist("tclock54")) {
        CollectImageDone("clock01", "clock54");
        CollectImageDone("clock02", "clock54");
        // The arrow goes to its own item, "arrow54", though the same task as for the clock pieces
        // lets it be taken.
        CollectImageDone("arrow01", "arrow54");
    }
    if (Script54::ClockStage(*this) == Script54::kClockWhole && logicImageClick("pazzle01")) {
        actionImageShow("pazzle01", false);
        actionImageShow("pazzle01done", true);
        actionImageToItem("pazzle01done", "pazzle");
        actionTimer("Part5Fin", 5000);
        // The timer serves this visit and the value later ones: "pazzle01" is hidden by now and
        // cannot be clicked again, so Start restarts the timer from the value.
        actionSetGlobal("Part5Fin", 1);
    }
    for (const char* piece : {"pazzle02", "pazzle03", "pazzle04", "pazzle05"}) CollectImageDone(piece, "pazzle");
    // Past what can be taken, the hint points at the case's lever lock until it is open.
    if (!logicImageVisible("case01")) hintAt("casebox");
    NotWantedYet("tclock54", "clock01", "msg_clock");
    NotWantedYet("tclock54", "clock02", "msg_clock");
    NotWantedYet("tclock54", "arrow01", "msg_hand");
    // Past the scene's own work the hint points down to the clock pieces still lying below, else up to the clock.
    const std::initializer_list<Wanted> clocks = {
        {"tclock54", "clock01"}, {"tclock54", "clock02"}, {"tclock54", "clock03"}};
    // Scene 51 lies beyond scene 52, so a piece left in either gives "way52"; with none left in
    // both, the hint is "way54".
    hintAt(WantedLeftIn("52", clocks) || WantedLeftIn("51", clocks) ? "way52" : "way54");
}

void Script53::MinigameFinished(TString name) {
    if (name == "53code") {
        // RunLogic opens the lock on a sector click alone, so turning the sector off is what keeps
        // a solved lock from opening again.
        actionSectorEnable("_case01", false);
        actionImageShow("case01", true);
        actionImageShow("arrow01", true);
        actionSound("53case");
    }
}

void Script53::TimerFinished(TString name) {
    if (messageTimerFinished(name)) return;
    if (name == "Part5Fin") actionQuitPuzzle("61", 5);
}

}  // namespace Brassmoor
