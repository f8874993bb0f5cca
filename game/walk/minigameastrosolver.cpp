#include <cmath>
#include <memory>

#include "game/minigames/minigameastro.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Drags the big ring back against the arm's winding: long drags along the ring's way while far off (never longer
// than the angle left, so none overshoots), then single-pixel drags in whichever direction brings the angle
// nearest rest. A click on the ring at rest releases over it and finishes the puzzle.
class AstroSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* rings = dynamic_cast<const MinigameAstro*>(&puzzle);
        if (!rings) return SolverStep::Stuck("not the geared rings");
        const MinigameAstro::View view = rings->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.broken) return SolverStep::Stuck("the rings are broken");
        step.x = static_cast<int>(std::lround(view.big.x));
        step.y = static_cast<int>(std::lround(view.big.y));
        const float left = view.angle;
        if (std::fabs(left) <= 0.5f) {
            step.kind = SolverStep::kClick;
            step.why = "release at rest";
            return step;
        }
        const TS50::TVec2 t = MinigameAstro::Travel(view.centre, view.big);
        step.kind = SolverStep::kDrag;
        if (std::fabs(left) > 3.0f) {
            const float length = std::fmin(std::fabs(left), 30.0f) * (left > 0.0f ? -1.0f : 1.0f);
            step.toX = step.x + static_cast<int>(length * t.x);
            step.toY = step.y + static_cast<int>(length * t.y);
            step.why = "unwind the arm";
            return step;
        }
        int bestX = 0, bestY = 0;
        float best = std::fabs(left);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const float after = std::fabs(left + static_cast<float>(dx) * t.x + static_cast<float>(dy) * t.y);
                if (after < best) {
                    best = after;
                    bestX = dx;
                    bestY = dy;
                }
            }
        }
        if (bestX == 0 && bestY == 0) return SolverStep::Stuck("no pixel brings the arm nearer rest");
        step.toX = step.x + bestX;
        step.toY = step.y + bestY;
        step.why = "set the arm at rest";
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameAstro() { return std::make_unique<AstroSolver>(); }

}  // namespace Brassmoor
