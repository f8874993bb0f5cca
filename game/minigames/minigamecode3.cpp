#include "game/minigames/minigamecode3.h"

#include "core/render/texture.h"
#include "game/minigames/minigamecode2.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

namespace {

constexpr float kDegrees = 3.1415927f / 180.0f;

}  // namespace

MinigameCode3::MinigameCode3(const TString& dir, int code) : MinigameBase(dir), target(code) {
    fade.fill(1.0f);
    bool ok = true;
    for (int i = 0; i < kLevers; ++i) leverPictures[i] = RequirePicture(*images, kLeverNames[i], ok);
    RequirePicture(*images, "stick", ok);
    images->LoadAnimation("close");
    images->actionAnimationSetTime("close", 0);
    if (!ok) {
        broken = true;
        Fail("the lock's pictures are missing");
    } else if (!IsFourKnobCode(target)) {
        broken = true;
        Fail(TString::Format("code %d is not four digits of 1 to 4", target));
    }
}

MinigameCode3::~MinigameCode3() = default;

void MinigameCode3::Move(int lever) {
    value[lever] = (value[lever] + 1) % 4;
    leverAngle[lever] -= 90.0f;
    if (leverAngle[lever] <= 0.0f) leverAngle[lever] += 360.0f;
    fade[lever] = 1.0f;
    PlayGameSound("sfxMgCode3");
}

void MinigameCode3::Update() {
    for (float& f : fade) f = f > 0.0f ? f - 0.15f : 0.0f;
    images->Update();
}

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
            images->actionAnimationSetTime("close", 0);
            PlayGameSound("sfxMgCode3Test");
        }
    }
    if (images->HitTestImage("smalll", x, y, false)) {
        Move(1);
    } else if (images->HitTestImage("bigl", x, y, false)) {
        Move(0);
    }
    if (images->HitTestImage("smallr", x, y, false)) {
        Move(3);
    } else if (images->HitTestImage("bigr", x, y, false)) {
        Move(2);
    }
    return true;
}

bool MinigameCode3::IsSolved() {
    return !broken && 1000 * value[0] + 100 * value[1] + 10 * value[2] + value[3] + 1111 == target;
}

void MinigameCode3::Draw() {
    images->DrawAll();
    if (!broken) {
        for (int i = 0; i < kLevers; ++i) {
            const LevelImages::Image* lever = leverPictures[i];
            lever->texture->DrawSprite(lever->pos.x, lever->pos.y, 1.0f, 1.0f,
                                       (fade[i] * 90.0f + leverAngle[i]) * kDegrees, 0);
        }
    }
    MinigameBase::Draw();
}

MinigameCode3::View MinigameCode3::GetView() const {
    View view;
    for (int i = 0; i < kLevers; ++i) view.digits[i] = value[i] + 1;
    view.target = target;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameCode3(const TString& dir, const MinigameArgs& args) {
    return std::make_unique<MinigameCode3>(dir, args.code);
}

}  // namespace Brassmoor
