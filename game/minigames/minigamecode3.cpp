/*
 * Runs a lock of four levers and a stick that tests them. OnPress tries the stick first and then
 * the levers of each side, while the stepping of the values, the solved test and the drawn angles
 * come from QuarterTurnLock. This class adds the pictures, the "open" and "close" animations and
 * the drawing. Lever indexes 0 to 3 follow kLeverNames wherever they are used.
 */
#include "game/minigames/minigamecode3.h"

#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

MinigameCode3::MinigameCode3(const TString& dir, int code) : QuarterTurnLock(dir, code, 1, 0.0f, -90.0f) {
    bool ok = true;
    for (int i = 0; i < kLevers; ++i) leverPictures[i] = RequirePicture(*images, kLeverNames[i], ok);
    RequirePicture(*images, "stick", ok);
    images->LoadAnimation("close");
    images->actionAnimationSetTime("close", 0);
    CheckLock(ok);
}

MinigameCode3::~MinigameCode3() = default;

bool MinigameCode3::OnPress(int x, int y) {
    if (done || broken) return true;
    if (images->HitTestImage("stick", x, y, false)) {
        if (IsSolved()) {
            images->RemoveAnimation("close");
            images->LoadAnimation("open");
            images->actionAnimationSetTime("open", 0);
            SetDone(true);
            // The pull that opens the lock moves no lever lying under it.
            return true;
        } else {
            // A failed pull does not return: the press goes on to the lever tests, so a lever
            // under the same point still turns.
            images->actionAnimationSetTime("close", 0);
            PlayGameSound("sfxMgCode3Test");
        }
    }
    // The small lever is tested before the big one, and only the first hit of a side counts. The
    // index is the lever's number less one: "smalll" is lever 2, so Step gets 1.
    if (images->HitTestImage("smalll", x, y, false)) {
        Step(1, "sfxMgCode3");
    } else if (images->HitTestImage("bigl", x, y, false)) {
        Step(0, "sfxMgCode3");
    }
    if (images->HitTestImage("smallr", x, y, false)) {
        Step(3, "sfxMgCode3");
    } else if (images->HitTestImage("bigr", x, y, false)) {
        Step(2, "sfxMgCode3");
    }
    return true;
}

void MinigameCode3::Draw() {
    images->DrawAll();
    // The lever pointers are dereferenced unchecked below, so a broken lock must draw none.
    if (!broken) {
        for (int i = 0; i < kLevers; ++i) {
            const LevelImages::Image* lever = leverPictures[i];
            lever->texture->DrawSprite(lever->pos.x, lever->pos.y, 1.0f, 1.0f, DrawnAngle(i), 0);
        }
    }
    MinigameBase::Draw();
}

MinigameCode3::View MinigameCode3::GetView() const {
    View view;
    view.digits = Digits();
    view.target = target;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameCode3(const TString& dir, const MinigameArgs& args) {
    return std::make_unique<MinigameCode3>(dir, args.code);
}

}  // namespace Brassmoor
