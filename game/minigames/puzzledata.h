#pragma once

#include "core/base/tstring.h"
#include "game/scene/levelimages.h"

namespace Brassmoor {

class MinigameBase;

// Closes a puzzle whose folder lacks what it needs or whose opener passed a value it cannot reach: one log line
// naming the folder and why, and the close requested, so the game window removes it at its next tick. The puzzle
// keeps answering IsSolved false, so the scene never hears of it as solved.
void CloseDamagedPuzzle(MinigameBase& puzzle, const TS50::TString& why);

// The picture of that name with its texture; null, logged by FindImage (or as without pixels), when either is
// missing, and then ok turns false.
LevelImages::Image* RequirePicture(LevelImages& images, const TS50::TString& name, bool& ok);

}  // namespace Brassmoor
