/*
 * Solves a lever lock one action at a time: each call to Next reads the lock's current view and
 * returns a single step, a finished report or a stuck report. Nothing is kept between calls, so a
 * lever that needs several moves is chosen again on later calls until its digit matches the clue.
 * The stick is reached only when the view shows every lever matching.
 */
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamecode3.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Moves each lever on until it stands as the scene's clue shows it, clicking where no other lever or the stick
// lies, then pulls the stick where no lever lies.
class Code3Solver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* lock = dynamic_cast<const MinigameCode3*>(&puzzle);
        if (!lock) return SolverStep::Stuck("not a lever lock");
        const MinigameCode3::View view = lock->GetView();
        if (view.done) return SolverStep::Finished();
        const std::string code = ClueDigits(ClueFor(puzzle), "levers");
        // The loop below indexes the code by lever number, so a clue that is absent or of another
        // length must end here.
        if (code.size() != MinigameCode3::kLevers) return SolverStep::Stuck("no clue shows the levers' code");
        LevelImages& images = lock->GetImages();
        // Levers are taken from the highest index down and the first mismatch returns, so with
        // indexes 0 and 1 both wrong the step is "move lever 2".
        for (int lever = MinigameCode3::kLevers - 1; lever >= 0; --lever) {
            if (view.digits[lever] == code[static_cast<std::size_t>(lever)] - '0') continue;
            std::vector<TS50::TString> others{"stick"};
            for (int other = 0; other < MinigameCode3::kLevers; ++other)
                if (other != lever) others.emplace_back(MinigameCode3::kLeverNames[other]);
            if (!FindImageHitPointAvoiding(images, MinigameCode3::kLeverNames[lever], others, false, step.x, step.y))
                return SolverStep::Stuck("a lever has no place");
            step.kind = SolverStep::kClick;
            step.why = TS50::TString::Format("move lever %d", lever + 1);
            return step;
        }
        const std::vector<TS50::TString> levers(std::begin(MinigameCode3::kLeverNames),
                                                std::end(MinigameCode3::kLeverNames));
        if (!FindImageHitPointAvoiding(images, "stick", levers, false, step.x, step.y))
            return SolverStep::Stuck("the stick has no place");
        step.kind = SolverStep::kClick;
        step.why = "pull the stick";
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameCode3() { return std::make_unique<Code3Solver>(); }

}  // namespace Brassmoor
