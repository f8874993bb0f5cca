/*
 * Solves a three-wheel lock by returning one step for each call to Next, based only on the lock's
 * view at that moment. Waiting comes before clicking, and clicking wheels comes before pressing
 * the button, so the order of the three loops is what keeps the code from being tried early. No
 * progress is stored; a wheel that is still wrong after a roll is picked again on a later call.
 */
#include <memory>
#include <string>

#include "game/minigames/minigamecode.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Rolls each wheel on until it shows its digit of the code the scene's clue shows, waiting for rolling wheels, then
// presses "but".
class CodeSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* lock = dynamic_cast<const MinigameCode*>(&puzzle);
        if (!lock) return SolverStep::Stuck("not a three-wheel lock");
        const MinigameCode::View view = lock->GetView();
        if (view.done) return SolverStep::Finished();
        const std::string code = ClueDigits(ClueFor(puzzle), "wheels");
        // The fixed indexes 0 to 2 on the next line need a code of exactly this length.
        if (code.size() != MinigameCode::kWheels) return SolverStep::Stuck("no clue shows the wheels' code");
        const int want[MinigameCode::kWheels] = {code[0] - '0', code[1] - '0', code[2] - '0'};
        // One rolling wheel holds back the whole step, even if it is not the wheel to be clicked
        // next, so the digits are compared only with all wheels at rest.
        for (int wheel = 0; wheel < MinigameCode::kWheels; ++wheel) {
            if (view.rolling[wheel]) {
                step.kind = SolverStep::kWait;
                step.frames = 4;
                step.why = "a wheel rolls";
                return step;
            }
        }
        static const char* const kSectors[] = {"_num1", "_num2", "_num3"};
        for (int wheel = 0; wheel < MinigameCode::kWheels; ++wheel) {
            // With the wheels at 1, 4, 2 and the clue "152", wheel 1 is skipped and the step
            // returned is "roll wheel 2".
            if (view.digits[wheel] == want[wheel]) continue;
            if (!FindSectorPoint(lock->GetImages(), kSectors[wheel], step.x, step.y))
                return SolverStep::Stuck("a wheel has no sector");
            step.kind = SolverStep::kClick;
            step.why = TS50::TString::Format("roll wheel %d", wheel + 1);
            return step;
        }
        for (const LevelImages::Button& button : lock->GetImages().GetButtons()) {
            // The click position is read through the button's normal picture, so a button without
            // one is passed over.
            if (button.name != "but" || !button.normal) continue;
            step.kind = SolverStep::kClick;
            step.x = static_cast<int>(button.normal->pos.x);
            step.y = static_cast<int>(button.normal->pos.y);
            step.why = "try the code";
            return step;
        }
        return SolverStep::Stuck("no button \"but\"");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameCode() { return std::make_unique<CodeSolver>(); }

}  // namespace Brassmoor
