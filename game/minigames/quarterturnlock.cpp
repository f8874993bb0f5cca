/*
 * Keeps a digit, a resting angle and a fade for each part. Step changes the digit and the angle at
 * once and sets the fade to 1; Update lets the fade run out, and DrawnAngle uses it to lag behind.
 * IsSolved looks at the digits alone, so the lock can open while a part is still easing. CheckLock
 * must run before play, since it alone marks the lock broken.
 */
#include "game/minigames/quarterturnlock.h"

#include "core/base/numbers.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

namespace {

constexpr float kDegrees = TS50::kPi / 180.0f;
// A quarter takes seven updates: six bring the fade from 1 to about 0.1, and the seventh clamps it
// to 0.
constexpr float kFadePerTick = 0.15f;

// Whether a four-digit code can be set with digits of 1 to 4.
bool IsFourKnobCode(int code) {
    for (int i = 0; i < 4; ++i, code /= 10)
        if (code % 10 < 1 || code % 10 > 4) return false;
    // A rest means more than four digits: 12341 passes the loop but leaves 1. Negative codes fail
    // in the loop, as their remainders are below 1.
    return code == 0;
}

}  // namespace

QuarterTurnLock::QuarterTurnLock(const TString& dir, int code, int firstDigit, float restDegrees, float turnDegrees)
    : MinigameBase(dir), target(code), turn(turnDegrees) {
    value.fill(firstDigit - 1);
    fade.fill(1.0f);
    angle.fill(restDegrees);
}

void QuarterTurnLock::CheckLock(bool picturesFound) {
    if (!picturesFound) {
        broken = true;
        Fail("the lock's pictures are missing");
    } else if (!IsFourKnobCode(target)) {
        broken = true;
        Fail(TString::Format("code %d is not four digits of 1 to 4", target));
    }
}

void QuarterTurnLock::Step(int part, const char* sound) {
    value[part] = (value[part] + 1) % 4;
    angle[part] += turn;
    if (angle[part] >= 360.0f) angle[part] -= 360.0f;
    if (angle[part] < 0.0f) angle[part] += 360.0f;
    fade[part] = 1.0f;
    PlayGameSound(sound);
}

// With turn 90 and a resting angle of 180, a fade of 1 draws 90 degrees, 0.4 draws 144 and 0 draws
// 180.
float QuarterTurnLock::DrawnAngle(int part) const { return (angle[part] - fade[part] * turn) * kDegrees; }

void QuarterTurnLock::Update() {
    // Clamped, so that a part comes to rest exactly in its place.
    for (float& f : fade) f = f > kFadePerTick ? f - kFadePerTick : 0.0f;
    images->Update();
}

bool QuarterTurnLock::IsSolved() {
    // Adding 1111 raises each of the four values to its digit: 0, 1, 2, 3 make 123, which reads as
    // 1234.
    return !broken && 1000 * value[0] + 100 * value[1] + 10 * value[2] + value[3] + 1111 == target;
}

std::array<int, QuarterTurnLock::kParts> QuarterTurnLock::Digits() const {
    std::array<int, kParts> digits{};
    for (int i = 0; i < kParts; ++i) digits[i] = value[i] + 1;
    return digits;
}

}  // namespace Brassmoor
