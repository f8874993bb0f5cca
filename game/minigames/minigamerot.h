#pragma once

#include <array>
#include <functional>
#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

// Nine lamps in a 3 x 3 square, red, blue and green: the pointer selects the 2 x 2 block under it and a click
// turns that block's lamps a quarter turn (counter-clockwise on the screen) with a short swing. Solved when the
// rows read red, blue, green from the top. Opens mixed by 100 random block turns. Small frame, inventory shown.
//
// Pictures: "nred", "nblue", "ngreen" (hidden; their textures draw the lamps, "nred" stands at lamp (0, 0) and
// "nblue" one cell to its right), and the block marks "hover%d%d" and "sel%d%d" for a block's column and row.
class MinigameRot : public MinigameBase {
public:
    static constexpr int kRed = 0, kBlue = 1, kGreen = 2;
    using Lamps = std::array<int, 9>;  // column * 3 + row

    // What a player sees of the square, for the solver.
    struct View {
        Lamps lamps{};
        int bx = 0, by = 0;
        bool turning = false;
        TS50::TVec2 origin;  // centre of lamp (0, 0)
        float cell = 0.0f;
        bool done = false;
    };

    // random draws the mixing turns (the C library's generator unless a test gives its own).
    explicit MinigameRot(const TS50::TString& dir, const std::function<int()>& random = {});
    ~MinigameRot() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

    // Block (bx, by)'s lamps move on one corner: top-left takes top-right's colour, top-right bottom-right's,
    // bottom-right bottom-left's and bottom-left top-left's.
    static void TurnLamps(Lamps& lamps, int bx, int by);
    static bool RowsSorted(const Lamps& lamps);

protected:
    bool OnPress(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    void Turn();
    bool InSquare(int x, int y) const;

    Lamps lamps{};
    float cell = 0.0f;
    TS50::TVec2 origin;
    std::array<std::shared_ptr<TS50::TTexture>, 3> textures;
    int bx = 0, by = 0;
    bool turning = false;
    float angle = 0.0f;
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameRot(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
