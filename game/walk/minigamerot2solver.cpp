#include <algorithm>
#include <cmath>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/minigames/minigamerot2.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Parts = MinigameRot2::Parts;

// The last turn's end is noticed within a few ticks; past this many waits with every group where the clue shows
// it the map wants something else than the clue shows.
constexpr int kMostMapSettleWaits = 30;

// The parts with the homes the clue shows ("p1" to "p13" outlined where they belong) in place of the puzzle's own;
// false when the clue does not show them all.
bool MapHomesFromClue(const PuzzleClues* clues, const PuzzleClues::Clue* clue, const std::string& dir, Parts& parts) {
    if (!clues) return false;
    for (int i = 0; i < MinigameRot2::kParts; ++i) {
        const PuzzleClues::Rect* outline = clues->Place(clue, dir, "p" + std::to_string(i + 1));
        if (!outline) return false;
        parts[i].home = Middle(*outline);
    }
    return true;
}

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

// Reads from the scene's clue where each part belongs, searches the shortest way of turns there and clicks beside
// the first wheel to turn, waiting out each turn; the map notices the solve once the last turn has run.
class Rot2Solver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* map = dynamic_cast<const MinigameRot2*>(&puzzle);
        if (!map) return SolverStep::Stuck("not a two-wheel map");
        const MinigameRot2::View view = map->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.broken) return SolverStep::Stuck("the map is broken");
        Parts parts = view.parts;
        if (!MapHomesFromClue(Clues(), ClueFor(puzzle), puzzle.GetDir().CStr(), parts))
            return SolverStep::Stuck("no clue shows where the parts belong");
        const bool turning = std::any_of(parts.begin(), parts.end(),
                                         [](const MinigameRot2::Part& part) { return part.remainder > 0.0f; });
        const bool home = !turning && MinigameRot2::GroupsHome(parts);
        if (home && ++mSettleWaits > kMostMapSettleWaits)
            return SolverStep::Stuck("every part stands where the clue shows but the map is not whole");
        if (turning || home) {
            step.kind = SolverStep::kWait;
            step.frames = 3;
            step.why = "a wheel turns";
            return step;
        }
        const int wheel = FirstWheel(parts);
        if (wheel < 0) return SolverStep::Stuck("no way of turns back to the map");
        const TS50::TVec2 centre = MinigameRot2::Centre(wheel);
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(centre.x) + (wheel == 0 ? 120 : -120);
        step.y = static_cast<int>(centre.y);
        step.why = wheel == 0 ? "turn the right wheel" : "turn the left wheel";
        return step;
    }

private:
    int mSettleWaits = 0;
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameRot2() { return std::make_unique<Rot2Solver>(); }

}  // namespace Brassmoor
