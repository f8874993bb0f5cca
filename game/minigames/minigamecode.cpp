/*
 * Runs a lock of three digit wheels that the player rolls one step at a time and then tries with a
 * button. A press in a wheel's sector changes its value at once and restarts its roll, which
 * Update carries on until the new digit stands in its row. The button compares the digits with the
 * code and ends the puzzle when they match. A lock whose pictures, sectors, button or code fail
 * the constructor's checks is marked broken, and it neither turns nor opens.
 */
#include "game/minigames/minigamecode.h"

#include <cmath>

#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

namespace {

const char* const kSectors[MinigameCode::kWheels] = {"_num1", "_num2", "_num3"};

void DrawAt(const LevelImages::Image* image, float x, float y) {
    if (image && image->texture) image->texture->DrawSprite(x, y, 1.0f, 1.0f, 0.0f, 0);
}

}  // namespace

MinigameCode::MinigameCode(const TString& dir, int code) : MinigameBase(dir), target(code) {
    bool ok = true;
    bg = RequirePicture(*images, "bg", ok);
    box = RequirePicture(*images, "box", ok);
    glass = RequirePicture(*images, "glass", ok);
    for (int digit = 0; digit < 10; ++digit)
        digitPictures[digit] = RequirePicture(*images, TString::Format("inum%d", digit), ok);
    const LevelImages::Image* second = RequirePicture(*images, "bg2", ok);
    const LevelImages::Image* third = RequirePicture(*images, "bg3", ok);
    images->AddButton("but", this);
    // Without a wheel's area the wheel never turns, and without the button the code is never tried: either way
    // the lock could only be closed.
    TString lacking;
    for (const char* sector : kSectors)
        if (!images->FindSector(sector)) lacking = lacking + (lacking.IsEmpty() ? "" : ", ") + sector;
    // Takes the last button in the list for the one just added, so no other may be added in
    // between.
    const LevelImages::Button& button = images->GetButtons().back();
    const LevelImages::Image* hit = images->LookupImage(button.hitName);
    if (!hit || !hit->texture) lacking = lacking + (lacking.IsEmpty() ? "" : ", ") + "the button \"but\"";
    if (!ok) {
        broken = true;
        Fail("the lock's pictures are missing");
        return;
    }
    if (lacking.IsNotEmpty()) {
        broken = true;
        Fail(TString::Format("the lock lacks %s", lacking));
        return;
    }
    if (target < 0 || target > 999) {
        broken = true;
        Fail(TString::Format("code %d has more than three digits", target));
        return;
    }
    yTop = digitPictures[1]->pos.y - static_cast<float>(digitPictures[1]->texture->GetHeight());
    y0 = digitPictures[0]->pos.y;
    columnX = {digitPictures[1]->pos.x, second->pos.x, third->pos.x};
    upper.fill(digitPictures[1]);
    lower.fill(digitPictures[0]);
}

MinigameCode::~MinigameCode() = default;

void MinigameCode::Turn(int wheel) {
    // A wheel still rolling ignores the press, and so do all three during their opening roll from
    // 0 to 1.
    if (progress[wheel] < 1.0f) return;
    PlayGameSound("sfxMgCodeMove");
    value[wheel] = (value[wheel] + 1) % 10;
    // The upper picture is the digit coming in, the lower one the digit going out: turning from
    // value 0 to 1 rolls the 1 out below while the 2 comes down into its row.
    upper[wheel] = digitPictures[(value[wheel] + 1) % 10];
    lower[wheel] = digitPictures[value[wheel]];
    progress[wheel] = 0.0f;
}

void MinigameCode::RollStep(int wheel) {
    if (progress[wheel] >= 1.0f) return;
    progress[wheel] += 0.05f;
    // The fourth power makes the roll quick at first and gentle at the end: at progress 0.5, b is
    // 0.5 and the wheel has done 1 - 0.0625, about 94 percent of its way.
    const float b = (std::cos(progress[wheel] * TS50::kPi) + 1.0f) * 0.5f;
    rollOffset[wheel] = (1.0f - b * b * b * b) * (y0 - yTop);
}

void MinigameCode::Update() {
    if (!broken)
        for (int wheel = 0; wheel < kWheels; ++wheel) RollStep(wheel);
    images->Update();
}

bool MinigameCode::OnPress(int x, int y) {
    if (!done && !broken) {
        for (int wheel = 0; wheel < kWheels; ++wheel)
            if (images->IsPointInSector(x, y, kSectors[wheel])) Turn(wheel);
        for (int wheel = 0; wheel < kWheels; ++wheel) RollStep(wheel);
    }
    return true;
}

void MinigameCode::OnButton(TString name) {
    MinigameBase::OnButton(name);
    if (done || broken || name != "but") return;
    if (IsSolved()) {
        SetDone(true);
    } else {
        PlayGameSound("sfxMgCodeFalse");
    }
}

// The first wheel counts hundreds, so code 7 needs 0, 0 and 7. Digit already gives the digit a
// wheel is rolling to, so the button can be tried before the wheels rest.
bool MinigameCode::IsSolved() { return !broken && 100 * Digit(0) + 10 * Digit(1) + Digit(2) == target; }

void MinigameCode::Draw() {
    if (!broken) {
        DrawAt(bg, bg->pos.x, bg->pos.y);
        for (int wheel = 0; wheel < kWheels; ++wheel) {
            DrawAt(upper[wheel], columnX[wheel], yTop + rollOffset[wheel]);
            DrawAt(lower[wheel], columnX[wheel], y0 + rollOffset[wheel]);
        }
        // Drawn after the wheels so that the box and glass lie over the digits rolling in and out.
        DrawAt(box, box->pos.x, box->pos.y);
        DrawAt(glass, glass->pos.x, glass->pos.y);
    }
    images->DrawAll();
    MinigameBase::Draw();
}

MinigameCode::View MinigameCode::GetView() const {
    View view;
    for (int wheel = 0; wheel < kWheels; ++wheel) {
        view.digits[wheel] = Digit(wheel);
        view.rolling[wheel] = progress[wheel] < 1.0f;
    }
    view.target = target;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameCode(const TString& dir, const MinigameArgs& args) {
    return std::make_unique<MinigameCode>(dir, args.code);
}

}  // namespace Brassmoor
