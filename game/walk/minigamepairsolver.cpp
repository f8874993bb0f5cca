#include <memory>

#include "game/minigames/minigamepair.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Takes the pairs in list order: with a card selected whose partner is on the table it clicks the partner,
// otherwise it selects the first card that has a partner on the table. The three cards left are the clue.
class PairSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* pairs = dynamic_cast<const MinigamePair*>(&puzzle);
        if (!pairs) return SolverStep::Stuck("not the card pairs");
        const MinigamePair::View view = pairs->GetView();
        if (view.done) return SolverStep::Finished();
        const int n = static_cast<int>(view.cards.size());
        const auto partner = [&](int card) {
            for (int j = 0; j < n; ++j)
                if (j != card && view.cards[j].onTable &&
                    MinigamePair::BelongTogether(view.cards[card].name, view.cards[j].name))
                    return j;
            return -1;
        };
        int target = view.first >= 0 ? partner(view.first) : -1;
        for (int i = 0; i < n && target < 0; ++i)
            if (view.cards[i].onTable && partner(i) >= 0) target = i;
        if (target < 0) return SolverStep::Stuck("no pair is left on the table");
        SolverStep step;
        if (!FindSectorPoint(pairs->GetImages(), TS50::TString("_") + view.cards[target].name, step.x, step.y))
            return SolverStep::Stuck("a card's sector has no point");
        step.kind = SolverStep::kClick;
        step.why = TS50::TString("card ") + view.cards[target].name;
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePair() { return std::make_unique<PairSolver>(); }

}  // namespace Brassmoor
