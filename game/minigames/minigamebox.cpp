/*
 * Lets the player pour units between three vessels with six buttons, with no goal to reach.
 * OnButton turns a button's name into two vessel indices, Pour changes the amounts, and Draw lays
 * out the rows and numbers afresh from those amounts. Update also runs down the time the "nopour"
 * picture stays up. When the unit or a button picture is missing the puzzle is broken: it pours
 * nothing and asks for the close.
 */
#include "game/minigames/minigamebox.h"

#include <algorithm>

#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

// View::buttons promises this same order, so the two must change together.
const char* const kButtons[6] = {"b12", "b21", "b13", "b31", "b32", "b23"};
constexpr int kNoPourTicks = 75;
constexpr float kNumberLeft = 40.0f;  // from a vessel's point to the middle of its number

}  // namespace

// Moves the smaller of what one vessel holds and the other has room for, so the total stays the
// same: {10, 0, 0} poured 0 to 1 gives {3, 7, 0}, then 1 to 2 gives {3, 4, 3}.
void MinigameBox::Pour(Amounts& amount, int from, int to) {
    const int room = kCapacity[to] - amount[to];
    if (room <= 0) return;
    const int moved = std::min(amount[from], room);
    amount[from] -= moved;
    amount[to] += moved;
}

MinigameBox::MinigameBox(const TString& dir) : MinigameBase(dir) {
    smallFrame = false;
    showInventory = false;
    bool ok = true;
    unit = RequirePicture(*images, "c01", ok);
    for (const char* button : kButtons) {
        RequirePicture(*images, button, ok);
        images->AddButton(button, this);
    }
    if (!ok) {
        broken = true;
        Fail("the unit or button pictures are missing");
    }
    for (std::size_t n = 0; n < numbers.size(); ++n) numbers[n] = images->LookupImage(TString::Format("amount%d", n));
    noPour = images->LookupImage("nopour");
    shared = images->LookupImage("shared");
}

MinigameBox::~MinigameBox() = default;

void MinigameBox::OnButton(TString name) {
    MinigameBase::OnButton(name);
    if (done || broken) return;
    for (const char* button : kButtons) {
        if (name != button) continue;
        const Amounts before = amount;
        // The digits count vessels from 1: "b31" pours from index 2 to index 0.
        Pour(amount, button[1] - '1', button[2] - '1');
        // 75 ticks of 20 ms keep the notice up for 1.5 seconds; a pour that moves something puts
        // it away at once.
        noPourTicks = amount == before ? kNoPourTicks : 0;
        if (noPour) noPour->SetShown(noPourTicks > 0);
        if (shared) shared->SetShown(amount == Amounts{5, 5, 0});
        return;
    }
}

bool MinigameBox::IsSolved() { return false; }

void MinigameBox::Update() {
    if (noPourTicks > 0 && --noPourTicks == 0 && noPour) noPour->SetShown(false);
    MinigameBase::Update();
}

void MinigameBox::Draw() {
    images->DrawAll();
    if (unit && unit->texture) {
        const float w = static_cast<float>(unit->texture->GetWidth());
        const float h = static_cast<float>(unit->texture->GetHeight());
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < amount[k]; ++i) {
                // The width cancels out of the spacing: each unit lies 15 pixels right of the one
                // before.
                unit->pos = TVec2(vessel[k].x - (w - 30.0f * static_cast<float>(i)) / 2.0f, vessel[k].y - h / 2.0f);
                unit->texture->DrawSprite(unit->pos.x, unit->pos.y, 1.0f, 1.0f, 0.0f, 0);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        // Pour never fills a vessel beyond its capacity, at most 10, so the amount always fits the
        // 11 entries.
        const LevelImages::Image* number = numbers[static_cast<std::size_t>(amount[k])];
        if (!number || !number->texture) continue;
        const float h = unit && unit->texture ? static_cast<float>(unit->texture->GetHeight()) : 0.0f;
        number->texture->DrawSprite(vessel[k].x - kNumberLeft, vessel[k].y - h / 2.0f, 1.0f, 1.0f, 0.0f, 0);
    }
    MinigameBase::Draw();
}

MinigameBox::View MinigameBox::GetView() const {
    View view;
    view.amount = amount;
    view.ready = !broken;
    for (int i = 0; i < 6; ++i)
        if (const LevelImages::Image* button = images->LookupImage(kButtons[i])) view.buttons[i] = button->pos;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameBox(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameBox>(dir);
}

}  // namespace Brassmoor
