/*
 * Starts scene 61's animations and answers clicks on the way out and on the radio, whose saved
 * place selects a row of kRadio that gives both the tune and the place to save next.
 */
#include "game/scripts/script61.h"

#include <initializer_list>

#include "core/base/debuglog.h"

namespace Brassmoor {

using TS50::TString;

namespace {

// By the radio's place: the tune it plays next, and its place after that.
struct RadioStep {
    const char* music;
    int next;
};
// Place 0 plays "chapter2" and saves 1; place 4 plays "chapter1" and saves 0, which closes the
// round. Each next must be an index of this table.
constexpr RadioStep kRadio[] = {
    {"chapter2", 1}, {"chapter3", 2}, {"chapter4", 3}, {"chapter5", 4}, {"chapter1", 0},
};
// Follows the table's length, but the log text in RunLogic spells out 0-4 and has to be changed by
// hand.
constexpr int kRadioPlaces = static_cast<int>(sizeof(kRadio) / sizeof(kRadio[0]));

}  // namespace

void Script61::Start() {
    for (const char* name : {"arr", "svecha", "lamp", "ded"}) actionAnimationAdd(name);
    actionAnimationFxAdd("smokefx24", "ded", "fx");
    for (const char* name : {"more", "prez", "radio"}) actionAnimationAdd(name);
    actionAnimationSetTime("radio", 10000);
    actionTaskDel("pazzle");
}

void Script61::RunLogic() {
    if (logicSectorClick("_62")) actionChangeLevel("62", 1024, 0);
    if (logicSectorClick("_radio")) {
        actionSound("sfxMgChainWhait");
        actionAnimationSetTime("radio", 0);
        const int place = actionGetGlobal("FinRadio");
        if (place >= 0 && place < kRadioPlaces) {
            PlayMusic(kRadio[place].music);
            actionSetGlobal("FinRadio", kRadio[place].next);
        } else {
            TS50::DebugOut(
                TString::Format("Script61: the radio's place \"FinRadio\" is %d, not 0-4; it plays nothing", place));
        }
    }
    // Asked only so that a hint points at the radio.
    logicImageClick("radio2");
}

void Script61::MinigameFinished(TString) {}

void Script61::TimerFinished(TString) {}

}  // namespace Brassmoor
