#include "game/minigames/minigamecode2.h"

#include <algorithm>

#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr float kDegrees = 3.1415927f / 180.0f;

}  // namespace

bool IsFourKnobCode(int code) {
    for (int i = 0; i < 4; ++i, code /= 10)
        if (code % 10 < 1 || code % 10 > 4) return false;
    return code == 0;
}

MinigameCode2::MinigameCode2(const TString& dir, int code) : MinigameBase(dir), target(code) {
    value.fill(2);
    fade.fill(1.0f);
    knobAngle.fill(180.0f);
    digitPos = {TVec2(315, 260), TVec2(440, 260), TVec2(560, 260), TVec2(685, 260)};
    bool ok = true;
    for (int i = 0; i < kDigits; ++i) {
        digitPictures[i] = RequirePicture(*images, TString::Format("n%d", i + 1), ok);
        knobPictures[i] = RequirePicture(*images, TString::Format("b0%d", i + 1), ok);
    }
    for (const char* unused : {"na", "nb", "nc", "nd"}) images->FindImage(unused);
    if (!ok) {
        broken = true;
        Fail("the lock's pictures are missing");
    } else if (!IsFourKnobCode(target)) {
        broken = true;
        Fail(TString::Format("code %d is not four digits of 1 to 4", target));
    }
}

MinigameCode2::~MinigameCode2() = default;

void MinigameCode2::Turn(int knob) {
    value[knob] = (value[knob] + 1) % 4;
    knobAngle[knob] += 90.0f;
    if (knobAngle[knob] >= 360.0f) knobAngle[knob] -= 360.0f;
    fade[knob] = 1.0f;
    PlayGameSound("sfxMgCode2");
    if (IsSolved()) SetDone(true);
}

void MinigameCode2::Update() {
    for (float& f : fade)
        if (f > 0.0f) f -= 0.15f;
    images->Update();
}

bool MinigameCode2::OnPress(int x, int y) {
    // A press on knobs that overlap turns each of them, up to the one that opens the lock.
    for (int i = 0; i < kDigits && !done && !broken; ++i)
        if (images->HitTestImage(TString::Format("b0%d", i + 1), x, y, false)) Turn(i);
    return true;
}

bool MinigameCode2::IsSolved() {
    return !broken && 1000 * value[0] + 100 * value[1] + 10 * value[2] + value[3] + 1111 == target;
}

void MinigameCode2::Draw() {
    images->DrawAll();
    if (!broken) {
        for (int i = 0; i < kDigits; ++i) {
            const LevelImages::Image* digit = digitPictures[value[i]];
            const float alpha = std::clamp(1.0f - fade[i], 0.0f, 1.0f);
            digit->texture->DrawSprite(digitPos[i].x, digitPos[i].y, alpha, 1.0f, 0.0f, 0);
            const LevelImages::Image* knob = knobPictures[i];
            knob->texture->DrawSprite(knob->pos.x, knob->pos.y, 1.0f, 1.0f, (knobAngle[i] - fade[i] * 90.0f) * kDegrees,
                                      0);
        }
    }
    MinigameBase::Draw();
}

MinigameCode2::View MinigameCode2::GetView() const {
    View view;
    for (int i = 0; i < kDigits; ++i) {
        view.digits[i] = value[i] + 1;
        if (knobPictures[i]) view.knobs[i] = knobPictures[i]->pos;
    }
    view.target = target;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameCode2(const TString& dir, const MinigameArgs& args) {
    return std::make_unique<MinigameCode2>(dir, args.code);
}

}  // namespace Brassmoor
