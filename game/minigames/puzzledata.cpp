/*
 * Closes puzzles whose data is damaged and looks up the pictures a puzzle cannot do without.
 */
#include "game/minigames/puzzledata.h"

#include "core/base/debuglog.h"
#include "game/minigames/minigamebase.h"

namespace Brassmoor {

using TS50::TString;

void CloseDamagedPuzzle(MinigameBase& puzzle, const TString& why) {
    TS50::DebugOut(TString::Format("Minigame %s: %s; closed", puzzle.GetDir(), why));
    puzzle.closeRequested = true;
}

LevelImages::Image* RequirePicture(LevelImages& images, const TString& name, bool& ok) {
    LevelImages::Image* image = images.FindImage(name);
    if (image && !image->texture) {
        TS50::DebugOut(TString::Format("Minigame %s: picture \"%s\" has no pixels", images.GetDir(), name));
        image = nullptr;
    }
    // ok is only cleared here, never set, so a caller can pass one flag through several lookups
    // and test it once at the end.
    if (!image) ok = false;
    return image;
}

}  // namespace Brassmoor
