#include <array>
#include <memory>
#include <vector>

#include "game/minigames/minigamewater.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Water = MinigameWater;
constexpr int kTiles = Water::kColumns * Water::kRows;
constexpr int kStepX[4] = {1, 0, -1, 0};
constexpr int kStepY[4] = {0, 1, 0, -1};

// Finds rotations under which the water reaches the outlet without a leak. Only the tiles the water reaches are
// fixed ("wet"); the others stay as they are, since no wet tile opens toward them. Tiles are fixed as the water
// reaches them, trying first the turns that cost the fewest clicks from where they stand.
class WaterPlan {
public:
    explicit WaterPlan(const Water::View& view) : view_(view) { fixed_.fill(-1); }

    bool Search() {
        std::vector<int> wet;
        for (int row = 2; row <= 5; ++row) wet.push_back(Water::At(0, row));
        return Fix(wet, 0);
    }
    // The rotation a tile is to have; -1 for a tile the water does not reach.
    int Target(int at) const { return fixed_[static_cast<std::size_t>(at)]; }

private:
    // Whether water may leave the board through that side of the tile without leaking.
    static bool DrainsOff(int column, int row, int side) {
        const int nc = column + kStepX[side];
        return (nc < 0 || nc >= Water::kColumns) && row >= 2 && row <= 5;
    }

    bool Fix(std::vector<int> wet, std::size_t next) {
        while (next < wet.size() && fixed_[static_cast<std::size_t>(wet[next])] >= 0) ++next;
        if (next == wet.size()) return fixed_[static_cast<std::size_t>(Water::At(Water::kOutletColumn, 0))] >= 0;
        if (++steps_ > 200000) return false;
        const int at = wet[next];
        const int column = at / Water::kRows, row = at % Water::kRows;
        const int kind = view_.kinds[static_cast<std::size_t>(at)];
        int seen = 0;
        for (int clicks = 0; clicks < 4; ++clicks) {
            const int rotation = (view_.rotations[static_cast<std::size_t>(at)] + clicks) % 4;
            if (kind == Water::kCross && clicks > 0) break;
            const int open = Water::Openings(kind, rotation);
            if (seen & (1 << open)) continue;
            seen |= 1 << open;
            if (column == 0 && row >= 2 && row <= 5 && !(open & (1 << Water::kLeft))) continue;
            std::vector<int> more;
            bool fits = true;
            for (int side = 0; side < 4 && fits; ++side) {
                const bool opens = open & (1 << side);
                const int nc = column + kStepX[side], nr = row + kStepY[side];
                if (nc < 0 || nc >= Water::kColumns || nr < 0 || nr >= Water::kRows) {
                    fits = !opens || DrainsOff(column, row, side);
                    continue;
                }
                const int neighbour = Water::At(nc, nr);
                const int other = fixed_[static_cast<std::size_t>(neighbour)];
                if (other >= 0) {
                    const bool facing = Water::Openings(view_.kinds[static_cast<std::size_t>(neighbour)], other) &
                                        (1 << (side + 2) % 4);
                    fits = opens == facing;
                } else if (opens) {
                    more.push_back(neighbour);
                }
            }
            if (!fits) continue;
            fixed_[static_cast<std::size_t>(at)] = rotation;
            std::vector<int> grown = wet;
            grown.insert(grown.end(), more.begin(), more.end());
            if (Fix(grown, next + 1)) return true;
            fixed_[static_cast<std::size_t>(at)] = -1;
        }
        return false;
    }

    const Water::View view_;
    std::array<int, kTiles> fixed_{};
    int steps_ = 0;
};

// Plans the turns once, then clicks every tile the water must reach until its openings are the planned ones.
class WaterSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* water = dynamic_cast<const Water*>(&puzzle);
        if (!water) return SolverStep::Stuck("not a pipe board");
        const Water::View view = water->GetView();
        if (view.broken) return SolverStep::Stuck("the puzzle cannot be played");
        if (view.done) return SolverStep::Finished();
        if (!plan_) {
            plan_ = std::make_unique<WaterPlan>(view);
            if (!plan_->Search()) return SolverStep::Stuck("no way for the water to reach the outlet");
        }
        for (int at = 0; at < kTiles; ++at) {
            const int target = plan_->Target(at);
            const int kind = view.kinds[static_cast<std::size_t>(at)];
            if (target < 0 ||
                Water::Openings(kind, target) == Water::Openings(kind, view.rotations[static_cast<std::size_t>(at)]))
                continue;
            SolverStep step;
            step.kind = SolverStep::kClick;
            step.x = static_cast<int>(view.origin.x + view.cell * static_cast<float>(at / Water::kRows));
            step.y = static_cast<int>(view.origin.y + view.cell * static_cast<float>(at % Water::kRows));
            step.why = TS50::TString::Format("turn tile %d, %d", at / Water::kRows, at % Water::kRows);
            return step;
        }
        return SolverStep::Stuck("the planned turns did not solve the board");
    }

private:
    std::unique_ptr<WaterPlan> plan_;
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameWater() { return std::make_unique<WaterSolver>(); }

}  // namespace Brassmoor
