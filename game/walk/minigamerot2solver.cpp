#include <algorithm>
#include <cmath>
#include <memory>
#include <queue>
#include <set>
#include <tuple>
#include <vector>

#include "game/minigames/minigamerot2.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Parts = MinigameRot2::Parts;

// An arrangement up to parts of one group standing in for each other: per place (in half pixels) its group and
// wheel.
std::vector<std::tuple<int, int, int, int>> Key(const Parts& parts) {
    std::vector<std::tuple<int, int, int, int>> key;
    for (const MinigameRot2::Part& part : parts) {
        const TS50::TVec2 at = MinigameRot2::Position(part);
        key.emplace_back(static_cast<int>(std::lround(2.0f * at.x)), static_cast<int>(std::lround(2.0f * at.y)),
                         part.group, part.wheel);
    }
    std::sort(key.begin(), key.end());
    return key;
}

// The first wheel of a shortest way of turns to the groups' homes; -1 when none is found within the search's
// bound.
int FirstWheel(const Parts& start) {
    constexpr std::size_t kMostArrangements = 200000;
    std::set<std::vector<std::tuple<int, int, int, int>>> seen{Key(start)};
    std::queue<std::pair<Parts, int>> open;
    for (int wheel = 0; wheel < 2; ++wheel) {
        Parts next = start;
        MinigameRot2::TurnWheel(next, wheel);
        if (MinigameRot2::GroupsHome(next)) return wheel;
        if (seen.insert(Key(next)).second) open.emplace(next, wheel);
    }
    while (!open.empty() && seen.size() < kMostArrangements) {
        const auto [parts, first] = open.front();
        open.pop();
        for (int wheel = 0; wheel < 2; ++wheel) {
            Parts next = parts;
            MinigameRot2::TurnWheel(next, wheel);
            if (MinigameRot2::GroupsHome(next)) return first;
            if (seen.insert(Key(next)).second) open.emplace(next, first);
        }
    }
    return -1;
}

// Searches the shortest way of turns back to the finished map and clicks beside the first wheel to turn, waiting
// out each turn; the map notices the solve once the last turn has run.
class Rot2Solver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* map = dynamic_cast<const MinigameRot2*>(&puzzle);
        if (!map) return SolverStep::Stuck("not a two-wheel map");
        const MinigameRot2::View view = map->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.broken) return SolverStep::Stuck("the map is broken");
        const bool turning = std::any_of(view.parts.begin(), view.parts.end(),
                                         [](const MinigameRot2::Part& part) { return part.remainder > 0.0f; });
        if (turning || MinigameRot2::GroupsHome(view.parts)) {
            step.kind = SolverStep::kWait;
            step.frames = 3;
            step.why = "a wheel turns";
            return step;
        }
        const int wheel = FirstWheel(view.parts);
        if (wheel < 0) return SolverStep::Stuck("no way of turns back to the map");
        const TS50::TVec2 centre = MinigameRot2::Centre(wheel);
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(centre.x) + (wheel == 0 ? 120 : -120);
        step.y = static_cast<int>(centre.y);
        step.why = wheel == 0 ? "turn the right wheel" : "turn the left wheel";
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameRot2() { return std::make_unique<Rot2Solver>(); }

}  // namespace Brassmoor
