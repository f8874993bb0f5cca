/*
 * Runs the scene as a set of rules over saved player values. Start sets up the visit from those
 * values, RunLogic tests clicks against them, and the ends of timers and minigames move them on
 * through TimerFinished and MinigameFinished. The engine's chain and the box's chain meet at the
 * train, whose button appears once "bolt11" is -1 and "11svetofor" is 1. The order of rules in
 * RunLogic matters, because a value written by one rule is seen by a later rule that reads it
 * afresh in the same run.
 */
#include "game/scripts/script11.h"

#include "game/items/gameitems.h"

namespace Brassmoor {

using TS50::TString;

namespace {

const char* const kEngineParts[] = {"e01", "e02", "e03", "e04", "e05", "e06", "e07"};
const char* const kBolts[] = {"01", "02", "03"};

}  // namespace

void Script11::KeepOnlyInEngineTask(const char* item) {
    // Both numbers are read before the task is deleted, since the new task is filled from them.
    // With 7 "e11" needed and 3 held, the new "tengine02" wants 7 and is handed 3. When nothing is
    // needed, or there is no items object, the task just stays deleted.
    const int need = items ? items->GetItemNeeded(item) : 0;
    const int got = items ? items->GetItemCount(item) : 0;
    actionTaskDel("tengine02");
    if (need == 0) return;
    actionTaskAdd("tengine02", item, need, "", 0);
    for (int i = 0; i < got; ++i) actionItemAdd(item);
}

void Script11::AskNextSteps() {
    // The box: its code, then the lamp task it gives when clicked open, then the lamps once all are in the panel;
    // its lever once the lamps are in their rows.
    const int box = actionGetGlobal("box11");
    // While the lamp task is open but lamps are still missing, the box gets no hint: a click there
    // would only repeat what it wants.
    const bool lampTask = logicTaskExist("tlamp11");
    if (box == 0 || (box == 1 && !lampTask) || (lampTask && logicItemComplete("ilamp11"))) hintAt("box");
    if (box == 2) hintAt("boxarrow");
    // The engine: clicked, it asks for its key; the key on the bolts still loose (their pictures shown); the repaired
    // engine clicked for its second task, then given the pipe and the parts once they are whole.
    const int bolts = actionGetGlobal("bolt11");
    // Uses the same stage 4 gate as the click rule in RunLogic, so the hint does not send the
    // player to an engine that would answer "msg_notyet".
    if (actionGetGlobal("tutor") >= 4 && bolts == 0 && !logicTaskExist("tengine01")) hintAt("engine");
    if (logicTaskExist("tengine01") && logicItemComplete("key11"))
        for (const char* bolt : kBolts) hintAt(TString("boltloose") + bolt);
    const bool partsTask = logicTaskExist("tengine02");
    // Once the task exists, either item being whole is enough, because the pipe and the parts can
    // be fitted in either order. Before that, the hint waits for all three bolts.
    if (partsTask ? logicItemComplete("truba11") || logicItemComplete("e11") : bolts == 3) hintAt("engine01");
    if (partsTask && actionGetGlobal("c1_spypart") == 0)
        hintAt(actionGetGlobal("door11Spy") == 1 ? "spydoor" : "spyflap");
    // The train's button and door, each shown only while it waits; then the way up.
    if (actionGetGlobal("Part1Finish") != 0) return;
    hintAt("trainbut");
    hintAt("traindoor");
    // The picture is shown by the "11but" timer and hidden by "11door", so the hint leads through
    // the door while it is open and otherwise to its button.
    if (actionGetGlobal("tutor") >= 2) hintAt(logicImageVisible("door12") ? "door12" : "but12up");
}

// Shared by the moment the engine starts in RunLogic and by Start on visits after it, so both show
// the running engine alike.
void Script11::StartEngineFx() {
    actionFxAdd("11e07", 283.5f, 431.5f);
    actionFxAdd("11e06", 258.5f, 418.0f);
    actionFxAdd("11e05", 251.0f, 330.0f);
    actionFxAdd("11e04", 223.0f, 366.5f);
    actionFxAdd("11e03", 304.5f, 403.0f);
    actionFxAdd("11e02", 250.0f, 299.0f);
    actionFxAdd("11e01", 237.0f, 401.0f);
    actionFxAdd("11engine03", 0.0f, 0.0f);
    actionFxAdd("11engine04", 286.0f, 357.5f);
}

void Script11::Start() {
    // The stage moves on only when the timer ends, not here, so a visit that ends before then
    // leaves stage 0 or 5 in place and the next visit starts the wait again.
    if (actionGetGlobal("tutor") == 0) actionTimer("tutor", 5000);
    if (actionGetGlobal("tutor") == 5) actionTimer("tutor5", 3000);
    actionSetGlobal("PlayerInGame", 1);
    actionRopeAdd(338.0f, 174.0f, 883.0f, 397.0f);
    actionAnimationAdd("whell");
    // From here to the box's lights, effects that other methods add when a stage is reached are
    // added again from the saved stage. Names and coordinates have to match those places.
    if (actionGetGlobal("bolt11") == -1) {
        StartEngineFx();
        actionFxAdd("steam11", 64.0f, 240.0f);
    }
    if (actionGetGlobal("bolt11") == 3) actionFxAdd("11steam", 230.0f, 430.0f);
    if (actionGetGlobal("box11") == 2) actionFxAdd("11boxred", 962.5f, 422.5f);
    if (actionGetGlobal("box11") == 3) actionFxAdd("11boxgreen", 962.0f, 460.0f);
    // Added only when missing, so that a later visit leaves the running puzzle task alone.
    if (!logicTaskExist("pazzle")) actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    // Every visit starts with no message shown. The items are those of the chapter's tasks, which a player may hold
    // here.
    sceneMessages(
        {"msg_enginekey", "msg_bolts", "msg_engineparts", "msg_pipe", "msg_parts", "msg_boxlamps", "msg_takekey11",
         "msg_taketruba11", "msg_takee11", "msg_takeilamp11", "msg_nouse", "msg_already", "msg_notyet"},
        {"pazzle", "scoba12", "key11", "truba11", "e11", "ilamp11", "gear", "valve", "key"}, "sfxC1NoUse");
    // "Part1Finish" is set before the final picture starts. A game taken up again in between plays
    // it again here, and so still reaches the "bonus01" end that leaves for "23".
    if (actionGetGlobal("Part1Finish") == 1) actionMgFinal("bonus01", "b01", 20000);
    actionFxAdd("smoke", 530.0f, 200.0f);
    actionFlowerAdd("flower", 60, 450);
    actionFlowerAdd("flower", 120, 310);
    actionFlowerAdd("flower", 100, 200);
    actionFlowerAdd("flower", 310, 140);
    actionFlowerAdd("flower", 360, 220);
}

void Script11::RunLogic() {
    // Asked first, so that a plain click's rule below has the last word on the pointer's icon.
    refuse("_whell", {});
    refuse("_engine", {"truba11", "e11"});
    for (const char* bolt : kBolts) refuse(TString("_bolt") + bolt, {"key11"});
    for (const char* sector : {"_but12", "_level12", "_11spy", "_boxstick", "_trainbut", "_traindoor"})
        refuse(sector, {});
    refuse("_box", {"ilamp11"});

    // Piece 03 belongs to the tutorial and is taken only by this rule, which is why the takePieces
    // call near the end leaves it out. The stage stays 1 until the "tutor2" timer makes it 2.
    if (actionGetGlobal("tutor") == 1 && logicImageClick("pazzle03")) {
        actionImageShow("pazzle03", false);
        actionImageShow("pazzle03done", true);
        actionImageToItem("pazzle03done", "pazzle");
        actionImageShow("t_01", false);
        actionTimer("tutor2", 5000);
    }
    if (logicSectorClick("_whell")) {
        actionAnimationSetTime("whell", 0);
        actionSound("sfxP1Whell");
    }

    // The engine's rules compare the stage as it was when the run began. Clicked while a task of it waits, it says
    // again what it wants, or to take it from the panel once it is whole there.
    const int bolts = actionGetGlobal("bolt11");
    // These two rules stand before the ones that add the tasks, so the click that hands out a task
    // is answered by that rule alone.
    if (logicTaskExist("tengine01") && logicSectorClick("_engine")) sayWants("msg_enginekey", {"key11"});
    if (logicTaskExist("tengine02") && logicSectorClick("_engine")) sayWants("msg_engineparts", {"truba11", "e11"});
    if (actionGetGlobal("tutor") >= 4 && bolts == 0 && !logicTaskExist("tengine01") && logicSectorClick("_engine")) {
        actionTaskAdd("tengine01", "key11", 1, "", 0);
        sayWants("msg_enginekey", {"key11"});
    }
    // The engine waits for the tutorial; its loose bolts for the task that wants the key; fastened, they stay so.
    if (actionGetGlobal("tutor") < 4 && logicSectorClick("_engine")) say("msg_notyet");
    for (const char* bolt : kBolts) {
        if (logicSectorClick(TString("_bolt") + bolt)) {
            if (logicTaskExist("tengine01")) {
                sayWants("msg_enginekey", {"key11"});
            } else {
                say("msg_notyet");
            }
        }
        // A fastened bolt has its sector disabled, so a later click on it is caught by its picture
        // instead.
        AnswerClick((TString("bolt") + bolt).CStr(), "msg_already");
    }
    // Covers the second between the last bolt and the "engine01" timer, when the engine's sector
    // is off and its old picture still shows.
    if (bolts == 3 && !logicTaskExist("tengine02") && logicImageVisible("engine")) AnswerClick("engine", "msg_bolts");
    if (logicTaskExist("tengine01")) {
        for (const char* bolt : kBolts) {
            if (!logicSectorItemClick(TString("_bolt") + bolt, "key11")) continue;
            actionImageShow(TString("boltloose") + bolt, false);
            actionImageShow(TString("bolt") + bolt, true);
            // Only the number of fastened bolts is stored, so they can be done in any order; which
            // ones are done is kept by their pictures and sectors.
            actionSetGlobal("bolt11", bolts + 1);
            actionSectorEnable(TString("_bolt") + bolt, false);
            actionSound("sfxP1Bolt");
            if (bolts + 1 == 3) {
                // The key stays in the last bolt, as the message says: it leaves the panel with this click.
                actionTaskDel("tengine01");
                // The engine takes no clicks until the timer has swapped its picture for the
                // opened one and enabled the sector again.
                actionSectorEnable("_engine", false);
                actionTimer("engine01", 1000);
                say("msg_bolts");
            }
        }
        // A stage kept from before the key went with the third bolt.
        if (bolts == 3) {
            actionTaskDel("tengine01");
            actionSectorEnable("_engine", false);
            actionTimer("engine01", 1000);
        }
    }
    if (bolts == 3 && !logicTaskExist("tengine02") && logicSectorClick("_engine")) {
        actionTaskAdd("tengine02", "truba11", 8, "e11", 7);
        sayWants("msg_engineparts", {"truba11", "e11"});
    }
    // Testing for 3 or more lets the pipe go in before or after the parts: the first fitting turns
    // 3 into 4, the second 4 into 5.
    if (bolts >= 3 && logicTaskExist("tengine02") && logicSectorItemClick("_engine", "truba11")) {
        actionImageShow("engine02a", false);
        actionImageShow("engine02b", true);
        actionSetGlobal("bolt11", bolts + 1);
        KeepOnlyInEngineTask("e11");
        actionFxDel("11steam");
        actionFxAdd("steam11", 64.0f, 240.0f);
        say("msg_pipe");
    }
    if (bolts >= 3 && logicTaskExist("tengine02") && logicSectorItemClick("_engine", "e11")) {
        for (const char* part : kEngineParts) actionImageShow(part, true);
        actionSetGlobal("bolt11", bolts + 1);
        KeepOnlyInEngineTask("truba11");
        say("msg_parts");
    }
    // The local value dates from the start of the run, so the 5 written by the second fitting is
    // acted on in the next run. Writing -1 then keeps this block, and the rules that need 3 or
    // more, from firing again.
    if (bolts == 5) {
        actionTaskDel("tengine02");
        actionSectorEnable("_engine", false);
        actionSetGlobal("bolt11", -1);
        // Hidden at once because the effects added next take over from these pictures, "11e01" for
        // "e01" and so on.
        for (const char* part : kEngineParts) actionImageShowFast(part, false);
        actionImageShowFast("engine03", false);
        actionImageShowFast("engine04", false);
        StartEngineFx();
        actionSound("sfxP1EngineWork");
    }

    // Reads the value afresh rather than from the local copy, so an engine started just above
    // counts already. Engine and box may be finished in either order, and writing 2 makes the
    // button appear only once.
    if (actionGetGlobal("bolt11") == -1 && actionGetGlobal("11svetofor") == 1) {
        actionSectorEnable("_trainbut", true);
        actionImageShow("trainbut", true);
        actionAnimationAdd("but");
        actionSetGlobal("11svetofor", 2);
    }
    if (logicSectorClick("_trainbut")) {
        actionAnimationDel("but");
        actionImageShowFast("trainbuton", true);
        actionImageShowFast("trainbut", false);
        actionImageShow("traindoor", true);
        actionSectorEnable("_traindoor", true);
        actionSectorEnable("_trainbut", false);
        actionSound("sfxP1Door03");
    }
    if (logicSectorClick("_traindoor")) actionMgPhotoExt("11train");
    AnswerClick("trainbuton", "msg_already");
    // Loose parts are collected for "tengine02"; without that task a click on them can only be
    // answered.
    if (logicTaskExist("tengine02")) {
        CollectImage("ie01", "e11");
        CollectImage("ie02", "e11");
        CollectImage("truba01", "truba11");
    } else {
        for (const char* part : {"ie01", "ie02", "truba01"}) AnswerClick(part, "msg_notyet");
    }

    if (logicSectorClick("_level12")) {
        // Going through the door is what completes stage 2, so the stage is written before the
        // level changes.
        if (actionGetGlobal("tutor") == 2) {
            actionImageShow("t_02b", false);
            actionSetGlobal("tutor", 3);
        }
        actionChangeLevel("12", 0, -768);
    }
    // Marks the click that opens the door. "door11to12" is already 1 when the rules below read it,
    // so without this flag the same click would play the button's sound twice and could be
    // answered "msg_already" as well.
    bool pressed = false;
    if (actionGetGlobal("tutor") >= 2 && actionGetGlobal("door11to12") == 0 && logicSectorClick("_but12")) {
        pressed = true;
        actionImageShowFast("but12", true);
        actionSound("sfxP1DoorBut");
        // The value runs 0, 1 while the button is down, 2 while the door is open, then 0 again:
        // one second to "11but", three more to "11door".
        actionSetGlobal("door11to12", 1);
        actionTimer("11but", 1000);
        actionImageShow("t_02", false);
        if (actionGetGlobal("tutor") == 2) actionImageShow("t_02b", true);
    }
    if (!pressed && actionGetGlobal("door11to12") == 1 && logicSectorClick("_but12")) actionSound("sfxP1DoorBut");
    // Before the tutorial comes to it the button waits; pressed, it holds the door open.
    if (actionGetGlobal("tutor") < 2 && logicSectorClick("_but12")) say("msg_notyet");
    if (!pressed && actionGetGlobal("door11to12") >= 1) AnswerClick("but12", "msg_already");

    // Looking in is tested before opening. In the other order the click that opens the flap would
    // set 1 and start the peep view in the same run.
    if (actionGetGlobal("door11Spy") == 1 && logicSectorClick("_11spy")) actionMgSpy("11spy");
    if (actionGetGlobal("door11Spy") == 0 && logicSectorClick("_11spy")) {
        actionImageShow("spydoor", true);
        actionSound("sfxP1DoorPechOpen");
        actionSetGlobal("door11Spy", 1);
        actionTimer("door11Spy", 5000);
    }

    if (actionGetGlobal("box11") == 0 && logicSectorClick("_box")) actionMgCode("11code", 713);
    // The first click on the open box hands out the lamp task, later ones repeat what it wants,
    // and using the lamps on it starts the minigame whose end moves the box to 2.
    if (actionGetGlobal("box11") == 1 && logicSectorClick("_box") && !logicTaskExist("tlamp11")) {
        actionTaskAdd("tlamp11", "ilamp11", 9, "", 0);
        sayWants("msg_boxlamps", {"ilamp11"});
    }
    if (logicTaskExist("tlamp11")) {
        CollectImageDone("lamp01", "ilamp11");
    } else {
        AnswerClick("lamp01", "msg_notyet");
    }
    if (actionGetGlobal("box11") == 1 && logicTaskExist("tlamp11") && logicSectorClick("_box"))
        sayWants("msg_boxlamps", {"ilamp11"});
    if (actionGetGlobal("box11") >= 2) AnswerClick("box", "msg_already");
    if (logicTaskExist("tlamp11") && logicSectorItemClick("_box", "ilamp11")) actionMgRot("11lamp");
    if (actionGetGlobal("box11") == 2 && logicSectorClick("_boxstick")) {
        actionFxAdd("11boxgreen", 962.0f, 460.0f);
        actionFxDel("11boxred");
        actionSetGlobal("box11", 3);
        actionImageShow("boxarrow", false);
        actionImageShow("boxarrowdone", true);
        actionSound("sfxP1Svetofor03");
        // The train's rule stands earlier in this method, so it sees this in the next run. If the
        // engine is not running yet, the value waits at 1.
        actionSetGlobal("11svetofor", 1);
    }

    if (actionGetGlobal("taskScoba") == 1 && actionGetGlobal("tutor") >= 6) {
        if (logicImageClick("iscoba1")) {
            actionImageShow("t_04", false);
            // Stage 7 still passes the test for 6 or more, so the other two pieces can be
            // collected after the hint is gone.
            actionSetGlobal("tutor", 7);
        }
        CollectNumberedImages("iscoba", 3, "scoba12");
    } else {
        for (const char* piece : {"iscoba1", "iscoba2", "iscoba3"}) AnswerClick(piece, "msg_notyet");
    }
    takePieces({"pazzle01", "pazzle02", "pazzle04", "pazzle05"});
    // The diving gear is whole: the pool of scene 12 may point its hint at itself.
    if (actionGetGlobal("c1_suit") == 0 && logicItemComplete("scoba12")) actionSetGlobal("c1_suit", 1);
    AskNextSteps();
}

void Script11::AnswerClick(const char* picture, const char* banner) {
    if (!logicHintSearch() && logicImageClick(picture)) say(banner);
}

void Script11::MinigameFinished(TString name) {
    if (name == "11code") {
        actionImageShow("boxdoor", true);
        actionImageShow("iscoba3", true);
        actionSetGlobal("box11", 1);
        actionSound("sfxP1Svetofor01");
    } else if (name == "11lamp") {
        // The box's door closes, but the diving gear's third piece stays until it is taken: it is the only one, and
        // without it the pool never gives the engine's key.
        actionImageShow("boxdoor", false);
        actionSetGlobal("box11", 2);
        // Clicks pass from the box to its lever; from now on the box is answered through its
        // picture in RunLogic.
        actionSectorEnable("_box", false);
        actionSectorEnable("_boxstick", true);
        actionTaskDel("tlamp11");
        actionFxAdd("11boxred", 962.5f, 422.5f);
        actionSound("sfxP1Svetofor02");
    } else if (name == "11train") {
        actionSectorEnable("_traindoor", false);
        actionSectorEnable("_11spy", false);
        actionSetGlobal("Part1Finish", 1);
        actionSound("bonus011");
        actionMgFinal("bonus01", "b01", 20000);
    } else if (name == "bonus01") {
        actionQuitPuzzle("23", 1);
    }
}

void Script11::TimerFinished(TString name) {
    // Banner timers arrive through this same callback, so they are taken out before the scene's
    // own names are compared.
    if (messageTimerFinished(name)) return;
    if (name == "11but") {
        actionImageShow("door12", true);
        actionSectorEnable("_level12", true);
        actionSound("sfxP1Door01");
        actionSetGlobal("door11to12", 2);
        actionTimer("11door", 3000);
        // The button is dead while the door stands open, so the cycle cannot be started again
        // before "11door" has closed it.
        actionSectorEnable("_but12", false);
    } else if (name == "11door") {
        actionSectorEnable("_but12", true);
        actionImageShowFast("but12", false);
        actionImageShow("door12", false);
        actionSectorEnable("_level12", false);
        actionSound("sfxP1Door02");
        actionSetGlobal("door11to12", 0);
    } else if (name == "door11Spy") {
        actionImageShow("spydoor", false);
        actionSound("sfxP1DoorPechClose");
        actionSetGlobal("door11Spy", 0);
    } else if (name == "engine01") {
        actionImageShow("engine", false);
        for (const char* picture : {"engine01", "engine02a", "engine03", "engine04", "engine05"})
            actionImageShow(picture, true);
        // This steam lasts until the pipe is fitted, when RunLogic replaces it with "steam11".
        actionFxAdd("11steam", 230.0f, 430.0f);
        actionSectorEnable("_engine", true);
    } else if (name == "tutor") {
        actionSetGlobal("tutor", 1);
        actionImageShow("t_01", true);
    } else if (name == "tutor2") {
        actionSetGlobal("tutor", 2);
        actionImageShow("t_02", true);
    } else if (name == "tutor5") {
        // Stage 6 opens the "iscoba" pieces in RunLogic, provided "taskScoba" is 1.
        actionSetGlobal("tutor", 6);
        actionImageShow("t_04", true);
    }
}

}  // namespace Brassmoor
