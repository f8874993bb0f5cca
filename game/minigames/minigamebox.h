#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// Three vessels of 10, 7 and 3 units, the first full. The buttons "b12", "b21", "b13", "b31", "b32" and "b23" pour
// vessel X into vessel Y until X is empty or Y full. There is no goal: the puzzle is never done nor solved and is
// left with the close button, never reported. The units are drawn with the picture "c01", a row per vessel. Big
// frame, no inventory.
//
// Optional pictures answer the pours: "amount0" to "amount10", the number a vessel holds, drawn left of its row;
// "nopour", shown for a while after a pour that moves nothing; "shared", shown while the first two vessels hold 5
// each.
class MinigameBox : public MinigameBase {
public:
    using Amounts = std::array<int, 3>;
    static constexpr Amounts kCapacity = {10, 7, 3};

    // What a player sees, for the solver.
    struct View {
        Amounts amount{};
        std::array<TS50::TVec2, 6> buttons{};  // centres of "b12", "b21", "b13", "b31", "b32", "b23"
        bool ready = false;                    // every button has its picture
    };

    explicit MinigameBox(const TS50::TString& dir);
    ~MinigameBox() override;

    void OnButton(TS50::TString name) override;
    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

    // Pours from into to (vessels 0 to 2) on plain amounts.
    static void Pour(Amounts& amount, int from, int to);

private:
    Amounts amount = {10, 0, 0};
    std::array<TS50::TVec2, 3> vessel = {TS50::TVec2(200.0f, 465.0f), TS50::TVec2(750.0f, 465.0f),
                                         TS50::TVec2(550.0f, 635.0f)};
    LevelImages::Image* unit = nullptr;
    std::array<LevelImages::Image*, 11> numbers{};  // "amount0" to "amount10"; null when the set has none
    LevelImages::Image* noPour = nullptr;
    LevelImages::Image* shared = nullptr;
    int noPourTicks = 0;  // until "nopour" is put away
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameBox(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
