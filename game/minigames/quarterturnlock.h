#pragma once

#include <array>

#include "core/base/tstring.h"
#include "game/minigames/minigamebase.h"

namespace Brassmoor {

// What the knob and the lever locks share: four parts, each a quarter turn from the next of its four places, which
// read as the digits 1 to 4 of a four-digit code. A part that moves eases through its quarter; a lock whose pictures
// or code are unfit fails at once and takes no input.
class QuarterTurnLock : public MinigameBase {
public:
    static constexpr int kParts = 4;

    bool IsSolved() override;
    void Update() override;

    // The digits the parts read, 1 to 4 each.
    std::array<int, kParts> Digits() const;

protected:
    // The parts start at firstDigit, at rest at restDegrees, and every step turns one by turnDegrees (+90 or -90).
    QuarterTurnLock(const TS50::TString& dir, int code, int firstDigit, float restDegrees, float turnDegrees);

    // Fails the lock when a picture was missing (picturesFound false) or the code cannot be set.
    void CheckLock(bool picturesFound);
    // Steps the part on to its next digit and turns it a quarter, with the lock's sound.
    void Step(int part, const char* sound);
    // The part's angle in radians as drawn: easing from the quarter before into its place (at the start, every part
    // eases in from a quarter before its first place).
    float DrawnAngle(int part) const;
    // How far the part's last move has eased, 0 just moved to 1 at rest.
    float Eased(int part) const { return 1.0f - fade[part]; }

    int target = 0;
    bool broken = false;

private:
    std::array<int, kParts> value{};  // 0 to 3: the digit less one
    std::array<float, kParts> fade{};
    std::array<float, kParts> angle{};  // degrees, the part's place at rest
    float turn = 0.0f;
};

}  // namespace Brassmoor
