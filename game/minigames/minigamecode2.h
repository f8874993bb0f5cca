#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/quarterturnlock.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A four-digit lock of knobs: a click on a knob ("b01" to "b04") turns it a quarter and steps its digit through
// 1 to 4; the lock opens as soon as the digits read the code. It starts at 3333. Each digit ("n1" to "n4" by its
// value) fades in at its fixed place after a change while its knob eases through the quarter turn. Small frame,
// inventory shown.
class MinigameCode2 : public QuarterTurnLock {
public:
    static constexpr int kDigits = kParts;

    // What a player sees of the lock, for the solver.
    struct View {
        std::array<int, kDigits> digits{};  // 1 to 4
        std::array<TS50::TVec2, kDigits> knobs{};
        int target = 0;
        bool done = false;
    };

    MinigameCode2(const TS50::TString& dir, int code);
    ~MinigameCode2() override;

    void Draw() override;

    View GetView() const;

protected:
    bool OnPress(int x, int y) override;

private:
    std::array<LevelImages::Image*, kDigits> digitPictures{};
    std::array<LevelImages::Image*, kDigits> knobPictures{};
    std::array<TS50::TVec2, kDigits> digitPos{};
};

std::unique_ptr<MinigameBase> NewMinigameCode2(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
