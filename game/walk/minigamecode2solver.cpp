#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamecode2.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Turns each knob on until its digit reads the one the scene's clue shows for it; the lock opens by itself on the
// last turn. A lock that reads its code before any turn (it opens at 3333) is opened by turning the first knob once
// round.
class Code2Solver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* lock = dynamic_cast<const MinigameCode2*>(&puzzle);
        if (!lock) return SolverStep::Stuck("not a four-knob lock");
        const MinigameCode2::View view = lock->GetView();
        if (view.done) return SolverStep::Finished();
        const std::string code = ClueDigits(ClueFor(puzzle), "knobs");
        if (code.size() != MinigameCode2::kDigits) return SolverStep::Stuck("no clue shows the knobs' code");
        LevelImages& images = lock->GetImages();
        int knob = 0;
        for (int i = MinigameCode2::kDigits - 1; i >= 0; --i)
            if (view.digits[i] != code[static_cast<std::size_t>(i)] - '0') knob = i;
        std::vector<TS50::TString> others;
        for (int other = 0; other < MinigameCode2::kDigits; ++other)
            if (other != knob) others.push_back(TS50::TString::Format("b0%d", other + 1));
        if (!FindImageHitPointAvoiding(images, TS50::TString::Format("b0%d", knob + 1), others, false, step.x, step.y))
            return SolverStep::Stuck("a knob has no place");
        step.kind = SolverStep::kClick;
        step.why = TS50::TString::Format("turn knob %d", knob + 1);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameCode2() { return std::make_unique<Code2Solver>(); }

}  // namespace Brassmoor
