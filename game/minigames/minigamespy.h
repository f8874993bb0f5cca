#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

class GameItems;
class LevelLogic;

// A peep view: a small scene of its own drawn over the small frame, its help page over both, with its own scene
// logic ("start.lua" and "logic.lua" of its folder) run on clicks as in a scene, without the game window's commands.
// It is done from the start (the frame shows "bdone") and never counts as solved, so closing it reports nothing to
// the scene. Pointer moves do not reach its logic. Items its logic sends flying count at once (see FlyingItems);
// their flights land while the view is open, and those still under way when it closes end unshown.
class MinigameSpy : public MinigameBase {
public:
    // What the player can see to click: the visible pictures (but the background) and the enabled sectors, each
    // with a point that hits it. For the solver.
    struct Spot {
        TS50::TString name;
        int x = 0, y = 0;
    };
    struct View {
        std::vector<Spot> spots;  // pictures in name order, then sectors in name order
    };

    // items is the game's inventory; it may be null (the logic then collects nothing).
    MinigameSpy(const TS50::TString& dir, GameItems* items);
    ~MinigameSpy() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override { return false; }

    View GetView() const;
    LevelLogic& GetLogic() const { return *logic; }

protected:
    // One run of the logic as a click, after the frame and the pictures have the press. Answers true.
    bool OnPress(int x, int y) override;

private:
    std::unique_ptr<LevelLogic> logic;
};

std::unique_ptr<MinigameBase> NewMinigameSpy(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
