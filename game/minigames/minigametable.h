#pragma once

#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A table dragged over a floor grid of 50-pixel cells from (306, 124) to (712, 520); on release it snaps to the
// nearest cell, with a sound. Solved when it stands on column 1, row 2; it opens on column 2, row 1. While held it
// may pass the grid's edges by 10 pixels (20 at the bottom). Leaving the window does not drop it. Small frame,
// inventory shown.
//
// Picture: "table", drawn by the set; the press must hit its pixels. A set without it is refused: logged, closed,
// unsolved.
class MinigameTable : public MinigameBase {
public:
    static constexpr int kCell = 50;
    static constexpr int kGoalColumn = 1, kGoalRow = 2;
    static constexpr int kStartColumn = 2, kStartRow = 1;

    // What a player sees, for the solver.
    struct View {
        int column = 0, row = 0;
        TS50::TVec2 table;  // the picture's centre
        bool dragging = false;
        bool done = false;
        bool broken = false;
    };

    explicit MinigameTable(const TS50::TString& dir);
    ~MinigameTable() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;
    // Where the table's centre stands snapped on cell (column, row).
    TS50::TVec2 SnappedAt(int column, int row) const;

    static const TS50::TVec2 kOrigin, kEnd, kAdjustment;

protected:
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    float HalfWidth() const;
    float HalfHeight() const;

    int column = kStartColumn, row = kStartRow;
    LevelImages::Image* table = nullptr;
    bool dragging = false;
    int lastX = 0, lastY = 0;
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameTable(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
