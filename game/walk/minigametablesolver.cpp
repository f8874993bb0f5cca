#include <memory>

#include "game/minigames/minigametable.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Drags the table by a point of it onto the goal cell's snapped place; the release there snaps it and finishes.
class TableSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* room = dynamic_cast<const MinigameTable*>(&puzzle);
        if (!room) return SolverStep::Stuck("not the table on a grid");
        const MinigameTable::View view = room->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.broken) return SolverStep::Stuck("the table is broken");
        if (!FindImageHitPoint(room->GetImages(), "table", true, step.x, step.y))
            return SolverStep::Stuck("the table has no point to hold");
        const TS50::TVec2 goal = room->SnappedAt(MinigameTable::kGoalColumn, MinigameTable::kGoalRow);
        return SolverStep::Drag(step.x, step.y, view.table, goal, "carry the table to its cell");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameTable() { return std::make_unique<TableSolver>(); }

}  // namespace Brassmoor
