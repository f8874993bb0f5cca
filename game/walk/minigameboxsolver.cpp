#include <map>
#include <memory>
#include <queue>

#include "game/minigames/minigamebox.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Amounts = MinigameBox::Amounts;

const int kFrom[6] = {0, 1, 0, 2, 2, 1};
const int kTo[6] = {1, 0, 2, 0, 1, 2};

// The first button of a shortest way to the amounts; -1 when they are reached or cannot be.
int FirstPour(const Amounts& start, const Amounts& goal) {
    std::map<Amounts, int> first{{start, -1}};
    std::queue<Amounts> open;
    open.push(start);
    while (!open.empty()) {
        const Amounts amount = open.front();
        open.pop();
        if (amount == goal) return first[amount];
        for (int button = 0; button < 6; ++button) {
            Amounts next = amount;
            MinigameBox::Pour(next, kFrom[button], kTo[button]);
            if (first.emplace(next, first[amount] < 0 ? button : first[amount]).second) open.push(next);
        }
    }
    return -1;
}

// The vessels have no goal of their own; the solver measures out five and five, the split a player would aim at,
// and then reports finished. There is no done button to press: the walk closes the vessels with the close button.
class BoxSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* box = dynamic_cast<const MinigameBox*>(&puzzle);
        if (!box) return SolverStep::Stuck("not the pouring vessels");
        const MinigameBox::View view = box->GetView();
        if (!view.ready) return SolverStep::Stuck("the vessels cannot be played");
        const Amounts goal = {5, 5, 0};
        if (view.amount == goal) return SolverStep::Finished();
        const int button = FirstPour(view.amount, goal);
        if (button < 0) return SolverStep::Stuck("five and five cannot be measured");
        SolverStep step;
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(view.buttons[button].x);
        step.y = static_cast<int>(view.buttons[button].y);
        step.why = TS50::TString::Format("pour %d into %d", kFrom[button] + 1, kTo[button] + 1);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameBox() { return std::make_unique<BoxSolver>(); }

}  // namespace Brassmoor
