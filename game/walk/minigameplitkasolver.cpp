#include <cstdlib>
#include <memory>

#include "game/minigames/minigameplitka.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Tiles = MinigamePlitka::Tiles;
constexpr int kSize = MinigamePlitka::kSize;

// Whether a walk from (column, row) can still uncover every covered tile; first is its first tile (column * 6 +
// row). A depth-first search over the few tiles left, with a budget so that it always ends.
bool WalkOn(Tiles& tiles, int column, int row, int left, int& budget, int* first) {
    if (left == 0) return true;
    if (--budget < 0) return false;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
        const int c = column + step[0], r = row + step[1];
        if (c < 0 || c >= kSize || r < 0 || r >= kSize) continue;
        int& state = tiles[c * kSize + r];
        if (state == MinigamePlitka::kUncovered) continue;
        const int was = state;
        state = MinigamePlitka::kUncovered;
        const bool whole = WalkOn(tiles, c, r, left - 1, budget, nullptr);
        state = was;
        if (whole) {
            if (first) *first = c * kSize + r;
            return true;
        }
    }
    return false;
}

// Clicks the next tile of a walk that uncovers the whole board. From a board no walk can finish it walks on to the
// dead end and waits for the new board that follows.
class PlitkaSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* board = dynamic_cast<const MinigamePlitka*>(&puzzle);
        if (!board) return SolverStep::Stuck("not a tile walk");
        const MinigamePlitka::View view = board->GetView();
        if (view.done) return SolverStep::Finished();
        SolverStep step;
        if (view.restartIn > 0) {
            step.kind = SolverStep::kWait;
            step.frames = view.restartIn;
            step.why = "a dead end; the board starts anew";
            return step;
        }
        Tiles tiles = view.tiles;
        int left = 0, any = -1;
        for (int i = 0; i < kSize * kSize; ++i) {
            left += tiles[i] != MinigamePlitka::kUncovered;
            if (tiles[i] == MinigamePlitka::kReachable && any < 0) any = i;
        }
        int budget = 200000, tile = -1;
        if (!WalkOn(tiles, view.column, view.row, left, budget, &tile)) tile = any;
        if (tile < 0) return SolverStep::Stuck("no tile can be taken");
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(MinigamePlitka::CentreX(tile / kSize));
        step.y = static_cast<int>(MinigamePlitka::CentreY(tile % kSize));
        step.why = TS50::TString::Format("tile %d, %d", tile / kSize, tile % kSize);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePlitka() { return std::make_unique<PlitkaSolver>(); }

}  // namespace Brassmoor
