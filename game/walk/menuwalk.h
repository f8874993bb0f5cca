#pragma once

namespace TS50 {
class TScript;
class TLuaBindings;
}  // namespace TS50

namespace Brassmoor {

// Gives a walk the main menu's calls: NewPlayer (name), Continue and LayPiece, over the questions MenuReady (the
// menu stands with its buttons shown, no dialog over it) and _Pieces (where the shown board's loose pieces lie).
// Bound with the scene calls (gamewalk.cpp).
void BindMenuCalls(TS50::TScript& script, TS50::TLuaBindings& bindings);

}  // namespace Brassmoor
