#include "game/harness/solver.h"
#include "game/minigames/minigamepath.h"

namespace Brassmoor {

namespace {

// Makes each link not yet made by a drag from its first endpoint to its second: the link is made by the release on
// its far endpoint, whatever path the straight drag could draw on the way. (A drag step is one straight line, so
// the bends of a full path cannot be drawn with it.)
class PathSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* path = dynamic_cast<const MinigamePath*>(&puzzle);
        if (!path) return SolverStep::Stuck("not a link board");
        const MinigamePath::View view = path->GetView();
        if (view.broken) return SolverStep::Stuck("the link board cannot be played");
        if (view.done) return SolverStep::Finished();
        for (int k = 0; k < MinigamePath::kLinks; ++k) {
            if (view.linked[k]) continue;
            const MinigamePath::Node& from = MinigamePath::kEndpoints[k][0];
            const MinigamePath::Node& to = MinigamePath::kEndpoints[k][1];
            SolverStep step;
            step.kind = SolverStep::kDrag;
            step.x = MinigamePath::CellCentreX(2 * from.column);
            step.y = MinigamePath::CellCentreY(2 * from.row);
            step.toX = MinigamePath::CellCentreX(2 * to.column);
            step.toY = MinigamePath::CellCentreY(2 * to.row);
            step.why = TS50::TString::Format("link %d", k + 1);
            return step;
        }
        return SolverStep::Stuck("every link is made but the board is not done");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePath() { return std::make_unique<PathSolver>(); }

}  // namespace Brassmoor
