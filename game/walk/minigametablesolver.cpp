#include <memory>

#include "game/minigames/minigametable.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Drags the table by a point of it so that its middle comes onto the middle of the outline the room's clue draws;
// the release there snaps it to that cell and finishes.
class TableSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* room = dynamic_cast<const MinigameTable*>(&puzzle);
        if (!room) return SolverStep::Stuck("not the table on a grid");
        const MinigameTable::View view = room->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.broken) return SolverStep::Stuck("the table is broken");
        const PuzzleClues::Clue* clue = ClueFor(puzzle);
        const PuzzleClues::Rect* outline =
            clue && clue->form == "outline" && Clues() ? Clues()->Picture(clue->picture) : nullptr;
        if (!outline) return SolverStep::Stuck("no outline shows the table's place");
        if (!FindImageHitPoint(room->GetImages(), "table", true, step.x, step.y))
            return SolverStep::Stuck("the table has no point to hold");
        const TS50::TVec2 goal(static_cast<float>(outline->x) + static_cast<float>(outline->w) / 2.0f,
                               static_cast<float>(outline->y) + static_cast<float>(outline->h) / 2.0f);
        return SolverStep::Drag(step.x, step.y, view.table, goal, "carry the table onto the outline");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameTable() { return std::make_unique<TableSolver>(); }

}  // namespace Brassmoor
