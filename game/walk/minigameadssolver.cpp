/*
 * Solves the indicator panel one click at a time. Each call reads the panel afresh, searches the
 * button sets and returns only the first press; nothing is remembered, so the rest of the set is
 * found again from the new state.
 */
#include <memory>

#include "game/minigames/minigameads.h"
#include "game/minigames/puzzlepoints.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Waits for the shutters to come to rest, then presses the first button of a set of presses that turns every
// indicator on (each button at most once: two presses of one button cancel out).
class AdsSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* panel = dynamic_cast<const MinigameAds*>(&puzzle);
        if (!panel) return SolverStep::Stuck("not an indicator panel");
        const MinigameAds::View view = panel->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.broken) return SolverStep::Stuck("the panel is broken");
        unsigned on = 0;
        for (int i = 0; i < MinigameAds::kIndicators; ++i) {
            // A single moving shutter puts off the whole search, since the on/off pattern is not
            // settled yet.
            if (MinigameAds::Moving(view.values[i])) {
                step.kind = SolverStep::kWait;
                step.frames = 2;
                step.why = "shutters move";
                return step;
            }
            if (view.values[i] == 0) on |= 1u << i;
        }
        constexpr unsigned kAll = (1u << MinigameAds::kIndicators) - 1;
        // Bit n of presses stands for button n, and each chosen button flips its group by XOR: 001
        // with group 110 gives 111. Sets are tried in numeric order, not by size, so buttons 0 and
        // 1 (3) come before button 2 alone (4). Pressing the lowest button leaves a smaller number
        // that still solves the panel, so the search moves towards its end.
        for (unsigned presses = 1; presses < 1u << MinigameAds::kButtons; ++presses) {
            unsigned after = on;
            for (int button = 0; button < MinigameAds::kButtons; ++button)
                if (presses >> button & 1u) after ^= MinigameAds::kGroups[button];
            if (after != kAll) continue;
            int first = 0;
            while (!(presses >> first & 1u)) ++first;
            const TS50::TString name = TS50::TString::Format("b0%d", first + 1);
            if (!FindImageHitPoint(panel->GetImages(), name, false, step.x, step.y))
                return SolverStep::Stuck("a button has no place");
            step.kind = SolverStep::kClick;
            step.why = TS50::TString("press ") + name;
            return step;
        }
        return SolverStep::Stuck("no presses turn every indicator on");
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameAds() { return std::make_unique<AdsSolver>(); }

}  // namespace Brassmoor
