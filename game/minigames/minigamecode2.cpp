/*
 * Gives a QuarterTurnLock its pictures and passes it the player's presses. The constructor loads
 * the digits and knobs before CheckLock judges them; a press on a knob goes through Step and is
 * followed at once by the test for the solution. Draw then reads the digits, easing and knob
 * angles back from the base.
 */
#include "game/minigames/minigamecode2.h"

#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

MinigameCode2::MinigameCode2(const TString& dir, int code) : QuarterTurnLock(dir, code, 3, 180.0f, 90.0f) {
    digitPos = {TVec2(315, 260), TVec2(440, 260), TVec2(560, 260), TVec2(685, 260)};
    bool ok = true;
    for (int i = 0; i < kDigits; ++i) {
        digitPictures[i] = RequirePicture(*images, TString::Format("n%d", i + 1), ok);
        knobPictures[i] = RequirePicture(*images, TString::Format("b0%d", i + 1), ok);
    }
    for (const char* unused : {"na", "nb", "nc", "nd"}) images->FindImage(unused);
    CheckLock(ok);
}

MinigameCode2::~MinigameCode2() = default;

bool MinigameCode2::OnPress(int x, int y) {
    // A press on knobs that overlap turns each of them, up to the one that opens the lock.
    for (int i = 0; i < kDigits && !done && !broken; ++i)
        if (images->HitTestImage(TString::Format("b0%d", i + 1), x, y, false)) {
            Step(i, "sfxMgCode2");
            if (IsSolved()) SetDone(true);
        }
    return true;
}

void MinigameCode2::Draw() {
    images->DrawAll();
    if (!broken) {
        const std::array<int, kDigits> digits = Digits();
        for (int i = 0; i < kDigits; ++i) {
            // Digits count from 1 here: digit 3 is picture "n3" at index 2, and a 0 would read
            // before the array.
            const LevelImages::Image* digit = digitPictures[digits[i] - 1];
            // The easing scales the digit in one direction only; the other scale stays at 1.
            digit->texture->DrawSprite(digitPos[i].x, digitPos[i].y, Eased(i), 1.0f, 0.0f, 0);
            const LevelImages::Image* knob = knobPictures[i];
            knob->texture->DrawSprite(knob->pos.x, knob->pos.y, 1.0f, 1.0f, DrawnAngle(i), 0);
        }
    }
    MinigameBase::Draw();
}

MinigameCode2::View MinigameCode2::GetView() const {
    View view;
    view.digits = Digits();
    // A refused lock may lack a knob's picture, and that knob then keeps the view's default place.
    for (int i = 0; i < kDigits; ++i)
        if (knobPictures[i]) view.knobs[i] = knobPictures[i]->pos;
    view.target = target;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameCode2(const TString& dir, const MinigameArgs& args) {
    return std::make_unique<MinigameCode2>(dir, args.code);
}

}  // namespace Brassmoor
