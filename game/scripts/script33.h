#pragma once

#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// Scene 33, the room behind the hall's right door, where chapter 3 ends: its door back to the hall, the wheel, the
// case with a postcard, the map puzzle "34rot" that frees the kiosk, the kiosk paid with the coin of scene 32 (one
// of the two plane steps; scene 34's ship game is the other), the plane's button and post case, and the twelve
// postcards whose delivery ends the chapter with the bonus "bonus031" and the main menu, "41" next.
//
// Progress lives in the player's values "door31_33" (this room's door), "lvl33post01" (the case's postcard taken),
// "enablePlane33", "planeButtonSaid33" (the button's message said) and "Part3Finish", and in the saved picture and
// sector flags. The bonus is opened by timers, so it may be asked for while the room is torn down (the player quit
// within the timer); the game window refuses that, and "Part3Finish" brings the bonus back on the next visit. The
// delivery's timer is kept with the player's values like every scene timer, so a program that ends within it still
// finishes the chapter on the next visit.
class Script33 : public ScriptBase {
public:
    void Start() override;
    void RunLogic() override;
    void MinigameFinished(TS50::TString name) override;
    void TimerFinished(TS50::TString name) override;

private:
    void HidePlane();
    // Says once, in this room, that the plane's button shows: the step that showed it may have been scene 34's.
    void SayPlaneButtonOnce();
};

}  // namespace Brassmoor
