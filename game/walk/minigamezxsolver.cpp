/*
 * Plays the scrolling ship game from its read-only view. Next first deals with the states in which
 * steering is impossible, then fires at visible docks, and only then plans. The plan runs
 * backwards from the last line to the ship's line and marks the cells from which the end can be
 * reached. It is worked out anew on each call, so the solver keeps nothing between steps.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "game/minigames/minigamezx.h"
#include "game/walk/shipsolver.h"

namespace Brassmoor {

namespace {

using Ship = MinigameShipGame;

class ShipSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* game = dynamic_cast<const Ship*>(&puzzle);
        if (!game) return SolverStep::Stuck("not a ship game");
        const Ship::View view = game->GetView();
        if (view.broken) return SolverStep::Stuck("the puzzle cannot be played");
        if (view.done) return SolverStep::Finished();
        // Outside the running state there is nothing to steer, so five ticks pass before the next
        // look.
        if (view.state != Ship::kRunning) return Wait(5, "the countdown or a crash");
        const Ship::Layout& layout = view.layout;
        const std::vector<int>& course = *view.course;
        const int cells = layout.cellsPerLine;
        const auto cell = [&](int line, int k) {
            return course[static_cast<std::size_t>(line) * static_cast<std::size_t>(cells) +
                          static_cast<std::size_t>(k)];
        };
        // Firing comes before steering because open counts docks as passable while the ship can
        // fire, so a planned path may lead through one.
        if (view.canFire) {
            for (int line = view.first; line < view.first + layout.linesOnScreen; ++line)
                for (int k = 0; k < cells; ++k)
                    if (cell(line, k) == Ship::kDock) return Click(view.fire, "clear the docks");
        }

        const int current = view.first + layout.shipLine;
        const int end = std::min(view.lineCount - layout.linesOnScreen + layout.shipLine, view.lineCount - 1);
        // Kits move up their column towards the start of the course: everything before a kit in its column counts
        // as blocked.
        std::vector<int> kitLine(static_cast<std::size_t>(cells), -1);
        if (layout.vertical) {
            // Lines rise, so the last kit in a column wins. Columns without a kit keep -1 and
            // block nothing.
            for (int line = current; line < view.lineCount; ++line)
                for (int k = 0; k < cells; ++k)
                    if (cell(line, k) == Ship::kKit) kitLine[static_cast<std::size_t>(k)] = line;
        }
        const auto open = [&](int line, int k) {
            if (line <= kitLine[static_cast<std::size_t>(k)]) return false;
            const int v = cell(line, k);
            return v <= 1 || v == Ship::kFinish || (v == Ship::kDock && view.canFire);
        };
        // safe[l][k]: from (l, k) the ship can reach the end.
        const int lines = end - current + 1;
        if (lines <= 0) return Wait(1, "the end is in sight");
        std::vector<std::vector<bool>> safe(static_cast<std::size_t>(lines), std::vector<bool>(cells, false));
        for (int k = 0; k < cells; ++k) safe.back()[static_cast<std::size_t>(k)] = open(end, k);
        // A cell is safe only through the line after it, hence the backward order. From k the
        // search slides both ways over open cells; j starts at k, so going straight on counts too.
        for (int l = lines - 2; l >= 0; --l) {
            const int line = current + l;
            for (int k = 0; k < cells; ++k) {
                if (!open(line, k)) continue;
                for (const int step : {-1, 1}) {
                    for (int j = k; j >= 0 && j < cells && open(line, j); j += step) {
                        if (safe[static_cast<std::size_t>(l + 1)][static_cast<std::size_t>(j)]) {
                            safe[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)] = true;
                            break;
                        }
                    }
                }
            }
        }
        const int at = view.shipPosition;
        if (!safe[0][static_cast<std::size_t>(at)]) return SolverStep::Stuck("the ship has no way on");
        if (lines == 1) return Wait(1, "the end is in sight");
        // The nearest place in this line from which the next line is safe.
        int target = -1;
        // Looks outwards from the ship; at equal distance the lower position wins. The ship
        // crosses the cells between, so they must be open as well.
        for (int distance = 0; distance < cells && target < 0; ++distance) {
            for (const int step : {-1, 1}) {
                const int j = at + step * distance;
                if (j < 0 || j >= cells || !safe[1][static_cast<std::size_t>(j)]) continue;
                bool clear = true;
                for (int m = std::min(at, j); m <= std::max(at, j); ++m) clear = clear && open(current, m);
                if (clear) {
                    target = j;
                    break;
                }
            }
        }
        if (target < 0) return SolverStep::Stuck("no safe place in this line");
        if (target == at) return Wait(1, "on course");
        // With upStep -1, a move from 3 to 1 gives (-2) * (-1) = 2, so up is clicked.
        const bool up = (target - at) * layout.upStep > 0;
        return Click(up ? view.up : view.down, up ? "up" : "down");
    }

private:
    static SolverStep Wait(int frames, const char* why) {
        SolverStep step;
        step.kind = SolverStep::kWait;
        step.frames = frames;
        step.why = why;
        return step;
    }
    static SolverStep Click(const TS50::TVec2& at, const char* why) {
        SolverStep step;
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(at.x);
        step.y = static_cast<int>(at.y);
        step.why = why;
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewShipGameSolver() { return std::make_unique<ShipSolver>(); }

std::unique_ptr<MinigameSolver> NewSolverMinigameZX() { return NewShipGameSolver(); }

}  // namespace Brassmoor
