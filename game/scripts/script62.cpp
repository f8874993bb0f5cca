/*
 * Runs the gallery from one table, kButtons, that ties a picture, its timer and a puzzle together
 * by name. A click in RunLogic swaps the picture for its pressed twin and starts a timer of the
 * same name; TimerFinished finds the row by that name, swaps back and opens the puzzle. Nothing
 * else passes between the two methods.
 */
#include "game/scripts/script62.h"

namespace Brassmoor {

using TS50::TString;

namespace {

struct Button {
    const char* name;  // the picture; also its timer, and with "_click" its pressed twin
    const char* puzzle;
    // The puzzle commands differ in name and some take a second argument, as "mg13" passes
    // "final". A lambda without captures gives them all one signature and converts to this plain
    // pointer.
    void (*open)(ScriptBase& scene, const char* puzzle);
};

// In the order the scene asks and compares them; rows 1, 2, 3 and 5 of five buttons each.
const Button kButtons[] = {
    {"mg11", "21chain", [](ScriptBase& s, const char* p) { s.actionMgChain(p); }},
    {"mg12", "32photo", [](ScriptBase& s, const char* p) { s.actionMgPhotoSqrt2(p); }},
    {"mg13", "14bubbles", [](ScriptBase& s, const char* p) { s.actionMgBubbles(p, "final"); }},
    {"mg14", "21zx", [](ScriptBase& s, const char* p) { s.actionMgZX(p); }},
    {"mg15", "52plitka", [](ScriptBase& s, const char* p) { s.actionMgPlitka(p); }},
    {"mg21", "24photo", [](ScriptBase& s, const char* p) { s.actionMgPhotoSqrt(p); }},
    {"mg22", "22samo", [](ScriptBase& s, const char* p) { s.actionMgPhotoExt(p); }},
    {"mg23", "42romb", [](ScriptBase& s, const char* p) { s.actionMgRomb(p); }},
    {"mg24", "41wt", [](ScriptBase& s, const char* p) { s.actionMgWt(p); }},
    {"mg25", "43photo", [](ScriptBase& s, const char* p) { s.actionMgPhoto(p, ""); }},
    {"mg31", "43path", [](ScriptBase& s, const char* p) { s.actionMgPath(p); }},
    {"mg32", "11train", [](ScriptBase& s, const char* p) { s.actionMgPhotoExt(p); }},
    {"mg33", "34zx", [](ScriptBase& s, const char* p) { s.actionMgZX2(p); }},
    {"mg34", "11lamp", [](ScriptBase& s, const char* p) { s.actionMgRot(p); }},
    {"mg35", "51kran", [](ScriptBase& s, const char* p) { s.actionMgKran(p); }},
    {"mg51", "21water", [](ScriptBase& s, const char* p) { s.actionMgWater(p); }},
    {"mg52", "23circle", [](ScriptBase& s, const char* p) { s.actionMgCircle(p); }},
    {"mg53", "34rot", [](ScriptBase& s, const char* p) { s.actionMgRot2(p); }},
    {"mg54", "44pento", [](ScriptBase& s, const char* p) { s.actionMgPento(p); }},
    {"mg55", "13photo", [](ScriptBase& s, const char* p) { s.actionMgPhoto(p, ""); }},
};

}  // namespace

void Script62::Start() { actionFxAdd("smoke", 845.0f, 610.0f); }

void Script62::RunLogic() {
    if (logicSectorClick("_61")) actionChangeLevel("61", -1024, 0);
    for (const Button& button : kButtons) {
        // The loop goes on after a hit, so every button is asked in each run and can become a hint
        // target.
        if (!logicImageClick(button.name)) continue;
        actionImageShowFast(button.name, false);
        // The TString is needed for the joining, since two C strings cannot be added: "mg11"
        // becomes "mg11_click".
        actionImageShowFast(TString(button.name) + "_click", true);
        actionTimer(button.name, 100);
    }
}

void Script62::MinigameFinished(TString) {}

void Script62::TimerFinished(TString name) {
    for (const Button& button : kButtons) {
        if (name != button.name) continue;
        // The button is restored before the puzzle is opened, so its picture does not depend on
        // how the opening goes. A timer name that matches no row does nothing.
        actionImageShowFast(button.name, true);
        actionImageShowFast(TString(button.name) + "_click", false);
        button.open(*this, button.puzzle);
        return;
    }
}

}  // namespace Brassmoor
