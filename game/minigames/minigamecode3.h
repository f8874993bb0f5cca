#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "game/minigames/quarterturnlock.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A lock of four levers, two on each side: a click on a lever turns it a quarter and steps its value through 1 to
// 4 (lever 1 "bigl", 2 "smalll", 3 "bigr", 4 "smallr"; where a small lever lies over a big one the small one
// takes the click), and a pull of "stick" tries the code: the animation "open" and done when the levers read it,
// else "close" runs again. The levers open turned by a quarter and ease to rest. Small frame, inventory shown.
class MinigameCode3 : public QuarterTurnLock {
public:
    static constexpr int kLevers = kParts;
    // The lever pictures in lever order.
    static constexpr const char* kLeverNames[kLevers] = {"bigl", "smalll", "bigr", "smallr"};

    // What a player sees of the lock, for the solver.
    struct View {
        std::array<int, kLevers> digits{};  // 1 to 4, in lever order
        int target = 0;
        bool done = false;
    };

    MinigameCode3(const TS50::TString& dir, int code);
    ~MinigameCode3() override;

    void Draw() override;

    View GetView() const;

protected:
    bool OnPress(int x, int y) override;

private:
    std::array<LevelImages::Image*, kLevers> leverPictures{};
};

std::unique_ptr<MinigameBase> NewMinigameCode3(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
