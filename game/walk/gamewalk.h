#pragma once

namespace Brassmoor {

// Gives a walk the scene calls (Scene, Visible, Flag, HasTask, Count, ClickOn, UseItem, FillMeter, Hint, HintOn,
// Idle, Probe) and the puzzle calls (Minigame, Open, Solve), the player's values and the scene name for its
// screenshots (gamewalk.cpp).
void RegisterWalkCalls();

}  // namespace Brassmoor
