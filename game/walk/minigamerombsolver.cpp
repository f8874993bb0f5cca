#include <array>
#include <map>
#include <queue>

#include "game/minigames/minigameromb.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Occupancy = std::array<int, MinigameRomb::kPlaces>;

bool IsGoal(const Occupancy& o) {
    for (int i = 0; i < MinigameRomb::kPieces; ++i)
        if (o[i] != i) return false;
    return o[MinigameRomb::kCentre] < 0;
}

// The piece of the first slide of a shortest way to the goal; -1 when there is none.
int FirstPiece(const Occupancy& start) {
    std::map<Occupancy, int> first;  // the first piece moved on the way to each state reached
    std::queue<Occupancy> open;
    first[start] = -1;
    open.push(start);
    while (!open.empty()) {
        const Occupancy o = open.front();
        open.pop();
        if (IsGoal(o)) return first[o];
        int empty = 0;
        while (o[empty] >= 0) ++empty;
        for (const int from : MinigameRomb::kNeighbours[empty]) {
            if (from < 0) continue;
            Occupancy next = o;
            next[empty] = o[from];
            next[from] = -1;
            if (first.count(next)) continue;
            first[next] = first[o] < 0 ? o[from] : first[o];
            open.push(next);
        }
    }
    return -1;
}

// Searches the shortest way to every piece on its own place and clicks the piece of its first slide, letting each
// slide end before the next.
class RombSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* romb = dynamic_cast<const MinigameRomb*>(&puzzle);
        if (!romb) return SolverStep::Stuck("not a five-place slide");
        const MinigameRomb::View view = romb->GetView();
        if (view.broken) return SolverStep::Stuck("the slide cannot be played");
        if (view.done) return SolverStep::Finished();
        SolverStep step;
        for (const bool sliding : view.sliding) {
            if (!sliding) continue;
            step.kind = SolverStep::kWait;
            step.frames = 2;
            step.why = "a piece slides";
            return step;
        }
        if (IsGoal(view.occupancy)) {
            step.kind = SolverStep::kWait;
            step.why = "the last slide settles";
            return step;
        }
        const int piece = FirstPiece(view.occupancy);
        if (piece < 0) return SolverStep::Stuck("no way to the goal");
        if (!view.hittable[piece]) return SolverStep::Stuck("the piece to move cannot be hit");
        step.kind = SolverStep::kClick;
        step.x = view.hitX[piece];
        step.y = view.hitY[piece];
        step.why = TS50::TString::Format("slide s0%d", piece);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameRomb() { return std::make_unique<RombSolver>(); }

}  // namespace Brassmoor
