/*
 * Solves the test lock one button press per call. The lock's view tells which place in the order
 * comes next and the clue gives the whole order, so the solver stores no progress of its own.
 */
#include <memory>
#include <string>

#include "game/minigames/minigametestlock.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Presses the lock's buttons in the order its clue shows, counting the right presses in a row as the lock does.
class TestLockSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* lock = dynamic_cast<const MinigameTestLock*>(&puzzle);
        if (!lock) return SolverStep::Stuck("the open puzzle is not a test lock");
        const MinigameTestLock::View view = lock->GetView();
        if (view.done) return SolverStep::Finished();
        const std::string order = ClueDigits(ClueFor(puzzle), "order");
        if (order.size() != MinigameTestLock::kButtons) return SolverStep::Stuck("no clue shows the buttons' order");
        // Digits count buttons from 1 and view.buttons counts from 0: the digit '3' presses
        // view.buttons[2].
        const int button = order[static_cast<std::size_t>(view.next)] - '0';
        // A '0' or a digit above the button count would index outside view.buttons.
        if (button < 1 || button > MinigameTestLock::kButtons)
            return SolverStep::Stuck("the lock has no order to follow");
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(view.buttons[button - 1].x);
        step.y = static_cast<int>(view.buttons[button - 1].y);
        step.why = TS50::TString::Format("press b%d", button);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameTestLock() { return std::make_unique<TestLockSolver>(); }

}  // namespace Brassmoor
