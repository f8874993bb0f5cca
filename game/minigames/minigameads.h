#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A panel of seven indicators and four buttons, each button toggling a fixed group of indicators; an indicator
// changes with a ten-tick shutter animation. Solved when no indicator is off or going off. Opens with
// indicators 1, 4 and 5 on. Small frame, inventory shown.
//
// A press is refused while any indicator of its group is still moving (it only clicks), so every press toggles
// its whole group and the panel can always be brought to all on; once done the buttons stop. Indicators going
// out count as off, so a press that starts lights going out never finishes the panel.
//
// Pictures: buttons "b01" to "b04"; per indicator its lit face "s01" to "s07" and its shutter "a01" to "a07",
// hidden and drawn by the puzzle at the lit faces' places. A set lacking any of them is refused: logged, closed,
// unsolved.
class MinigameAds : public MinigameBase {
public:
    static constexpr int kIndicators = 7;
    static constexpr int kButtons = 4;
    static constexpr int kOff = -100;
    using Values = std::array<int, kIndicators>;  // -100 off, 0 on, -99..-1 going on, 1..99 going off

    // What a player sees, for the solver.
    struct View {
        Values values{};
        bool done = false;
        bool broken = false;
    };

    explicit MinigameAds(const TS50::TString& dir);
    ~MinigameAds() override;

    void OnButton(TS50::TString name) override;
    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

    // Per button, the indicators it toggles (bit 0 = indicator 1).
    static const std::array<unsigned, kButtons> kGroups;
    static bool Moving(int value) { return value != kOff && value != 0; }

private:
    Values values{0, kOff, kOff, 0, 0, kOff, kOff};
    int barBase = 0;
    int barPitch = 0;
    std::array<LevelImages::Image*, kIndicators> lit{};
    std::array<LevelImages::Image*, kIndicators> shutter{};
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameAds(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
