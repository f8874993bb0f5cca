/*
 * Repeats a shown signal sequence by clicking sticks. The solver stores nothing: the puzzle's view
 * holds both the sequence and the player's place in it, so each call yields one wait or one click
 * for the current place.
 */
#include <memory>

#include "game/minigames/minigamechain.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Watches the signals and, on the player's turn, clicks the sticks in the order they were shown.
class ChainSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* chain = dynamic_cast<const MinigameChain*>(&puzzle);
        if (!chain) return SolverStep::Stuck("not a signal sequence");
        const MinigameChain::View view = chain->GetView();
        if (view.broken) return SolverStep::Stuck("the puzzle cannot be played");
        if (view.done) return SolverStep::Finished();
        SolverStep step;
        if (view.state != MinigameChain::kWaiting) {
            step.kind = SolverStep::kWait;
            step.frames = 5;
            step.why = "the signals are shown";
            return step;
        }
        // Guards the lookup below, as an empty or used-up sequence has no entry at index. With
        // shown {2, 0} and index 1 the signal is 0, reported as stick 1; the solver leaves
        // advancing the index to the puzzle.
        if (view.index >= static_cast<int>(view.shown.size())) return SolverStep::Stuck("the sequence was not seen");
        const int signal = view.shown[static_cast<std::size_t>(view.index)];
        if (!view.hittable[signal]) return SolverStep::Stuck("a stick cannot be hit");
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(view.sticks[signal].x);
        step.y = static_cast<int>(view.sticks[signal].y);
        step.why = TS50::TString::Format("stick %d", signal + 1);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameChain() { return std::make_unique<ChainSolver>(); }

}  // namespace Brassmoor
