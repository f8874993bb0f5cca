#include <set>

#include "game/minigames/minigamespy.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// A peep view is done from the start: click each thing it shows once (what its logic may offer), letting the
// view settle after each click, then finish.
class SpySolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* spy = dynamic_cast<const MinigameSpy*>(&puzzle);
        SolverStep step;
        if (!spy) return SolverStep::Stuck("not a peep view");
        if (mSettle > 0) {
            --mSettle;
            step.kind = SolverStep::kWait;
            step.frames = kSettleFrames;
            step.why = "let the view settle";
            return step;
        }
        for (const MinigameSpy::Spot& spot : spy->GetView().spots) {
            if (!mClicked.insert(spot.name).second) continue;
            step.kind = SolverStep::kClick;
            step.x = spot.x;
            step.y = spot.y;
            step.why = spot.name;
            mSettle = 1;
            return step;
        }
        step.kind = SolverStep::kFinished;
        step.why = "looked at everything";
        return step;
    }

private:
    static constexpr int kSettleFrames = 60;  // a flight lasts 51 ticks
    std::set<TS50::TString> mClicked;
    int mSettle = 0;
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameSpy() { return std::make_unique<SpySolver>(); }

}  // namespace Brassmoor
