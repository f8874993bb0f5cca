/*
 * Runs a light-toggling puzzle in which one integer per indicator holds both its state and its
 * animation progress. A press moves a group's resting values one step off rest, Update carries
 * them to the opposite rest, and Draw turns each value into the widths of a lit face and a
 * shutter. When pictures are missing, broken keeps Draw away from the picture pointers.
 */
#include "game/minigames/minigameads.h"

#include <cmath>

#include "core/render/drawspec.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

namespace {

constexpr int kAdsStep = 10;

TString ButtonName(int button) { return TString::Format("b0%d", button + 1); }

void DrawStretched(TS50::TTexture& texture, float x, float y, float widthScale) {
    TS50::TDrawSpec spec(TS50::TVec2(x, y), 1.0f, 1.0f, 0);
    spec.transform.Scale(widthScale, 1.0f);
    texture.Draw(spec);
}

}  // namespace

// Indicators 3, 5, 7 / 1, 3, 5 / 4, 5, 6, 7 / 1, 2, 4.
const std::array<unsigned, MinigameAds::kButtons> MinigameAds::kGroups = {0x54u, 0x15u, 0x78u, 0x0Bu};

MinigameAds::MinigameAds(const TString& dir) : MinigameBase(dir) {
    bool ok = true;
    for (int i = 0; i < kIndicators; ++i) {
        lit[i] = RequirePicture(*images, TString::Format("s0%d", i + 1), ok);
        shutter[i] = RequirePicture(*images, TString::Format("a0%d", i + 1), ok);
    }
    for (int button = 0; button < kButtons; ++button) RequirePicture(*images, ButtonName(button), ok);
    if (!ok) {
        broken = true;
        Fail("the panel's indicator or button pictures are missing");
        return;
    }
    // Shutters stand on an even grid measured from the first two lit faces, while each face keeps
    // its own x, so the row has to be evenly spaced. Faces at 100.5 and 160.5, 40 wide, give
    // barBase 100 + 20 = 120 and barPitch 59 + 1 = 60.
    barBase = static_cast<int>(lit[0]->pos.x) + static_cast<int>(lit[0]->texture->GetWidth() / 2);
    barPitch = static_cast<int>(static_cast<float>(static_cast<int>(lit[1]->pos.x)) - lit[0]->pos.x) + 1;
    for (int button = 0; button < kButtons; ++button) images->AddButton(ButtonName(button), this);
}

MinigameAds::~MinigameAds() = default;

void MinigameAds::OnButton(TString name) {
    MinigameBase::OnButton(name);
    for (int button = 0; button < kButtons; ++button) {
        if (name != ButtonName(button)) continue;
        // From the opening state, b02, b03 and b04 pressed once each light everything: 0x15 ^ 0x78
        // ^ 0x0B = 0x66, indicators 2, 3, 6 and 7, the ones that start off. New masks or starting
        // values need such a combination too.
        const unsigned group = kGroups[button];
        bool groupMoving = false;
        for (int i = 0; i < kIndicators; ++i) groupMoving = groupMoving || ((group >> i & 1u) && Moving(values[i]));
        // Toggling only the resting part of a group would leave the panel in a state that no presses can bring to
        // all on; a press with any of its group moving only clicks.
        if (!done && !broken && !groupMoving) {
            for (int i = 0; i < kIndicators; ++i) {
                if (!(group >> i & 1u)) continue;
                // The single step off rest is what lets Update move the value: -99 reaches 1 after
                // ten ticks and becomes 0, while 1 reaches 101 and becomes -100.
                values[i] = values[i] == kOff ? kOff + 1 : 1;
            }
        }
        PlayGameSound("sfxMgAds");
    }
    if (IsSolved()) SetDone(true);
}

void MinigameAds::Update() {
    for (int& value : values) {
        if (value > kOff && value < 0) {
            value += kAdsStep;
            if (value > 0) value = 0;
        } else if (value > 0 && value < -kOff) {
            value += kAdsStep;
            if (value >= -kOff) value = kOff;
        }
        images->Update();
    }
}

bool MinigameAds::IsSolved() {
    if (broken) return false;
    for (const int value : values)
        if (value == kOff || value > 0) return false;
    // Values going on pass, so the last press finishes the panel at -99 while its shutters are
    // still opening.
    return true;
}

void MinigameAds::Draw() {
    images->DrawAll();
    if (!broken) {
        for (int i = 0; i < kIndicators; ++i) {
            // For indicator 1 at x 100 with half 20, a value of -50 draws the face at 90 and the
            // shutter at 110, each at half width, so together they fill the face's width.
            const float f = static_cast<float>(values[i]) / 100.0f;
            const LevelImages::Image& face = *lit[i];
            const float half = static_cast<float>(face.texture->GetWidth()) / 2.0f;
            const float xi = static_cast<float>(barBase + i * barPitch);
            DrawStretched(*face.texture, face.pos.x + half * f, face.pos.y, 1.0f - std::fabs(f));
            if (values[i] < 0)
                DrawStretched(*shutter[i]->texture, xi + half * f, face.pos.y, std::fabs(f));
            else if (values[i] > 0)
                DrawStretched(*shutter[i]->texture, xi - 2.0f * half + half * f, face.pos.y, std::fabs(f));
        }
    }
    MinigameBase::Draw();
}

MinigameAds::View MinigameAds::GetView() const {
    View view;
    view.values = values;
    view.done = done;
    view.broken = broken;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameAds(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameAds>(dir);
}

}  // namespace Brassmoor
