#include <array>
#include <map>
#include <queue>
#include <string>

#include "game/minigames/minigameromb.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Occupancy = std::array<int, MinigameRomb::kPlaces>;
using Homes = std::array<int, MinigameRomb::kPieces>;

// A slide that ends on the clue's places is noticed within a few ticks; past this many waits the puzzle wants
// something else than the clue shows.
constexpr int kMostSlideSettleWaits = 30;

// The place each piece goes on, as the clue's outlines show it: the place of the board nearest the middle of the
// outline labelled with the piece, each place taken once and the centre never; false when the clue does not show
// them all.
bool SlideHomesFromClue(const PuzzleClues* clues, const PuzzleClues::Clue* clue, const std::string& dir,
                        const MinigameRomb::View& view, Homes& homes) {
    if (!clues) return false;
    std::array<bool, MinigameRomb::kPlaces> taken{};
    taken[MinigameRomb::kCentre] = true;
    for (int piece = 0; piece < MinigameRomb::kPieces; ++piece) {
        const PuzzleClues::Rect* outline = clues->Place(clue, dir, "s0" + std::to_string(piece));
        if (!outline) return false;
        const TS50::TVec2 middle = Middle(*outline);
        int nearest = -1;
        float best = 0.0f;
        for (int place = 0; place < MinigameRomb::kPlaces; ++place) {
            const float dx = view.places[place].x - middle.x, dy = view.places[place].y - middle.y;
            if (nearest < 0 || dx * dx + dy * dy < best) {
                nearest = place;
                best = dx * dx + dy * dy;
            }
        }
        if (taken[nearest]) return false;
        taken[nearest] = true;
        homes[piece] = nearest;
    }
    return true;
}

bool IsGoal(const Occupancy& o, const Homes& homes) {
    for (int i = 0; i < MinigameRomb::kPieces; ++i)
        if (o[homes[i]] != i) return false;
    return true;
}

// The piece of the first slide of a shortest way to the goal; -1 when there is none.
int FirstPiece(const Occupancy& start, const Homes& homes) {
    std::map<Occupancy, int> first;  // the first piece moved on the way to each state reached
    std::queue<Occupancy> open;
    first[start] = -1;
    open.push(start);
    while (!open.empty()) {
        const Occupancy o = open.front();
        open.pop();
        if (IsGoal(o, homes)) return first[o];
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

// Reads from the scene's clue where each piece goes, searches the shortest way there and clicks the piece of its
// first slide, letting each slide end before the next.
class RombSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* romb = dynamic_cast<const MinigameRomb*>(&puzzle);
        if (!romb) return SolverStep::Stuck("not a five-place slide");
        const MinigameRomb::View view = romb->GetView();
        if (view.broken) return SolverStep::Stuck("the slide cannot be played");
        if (view.done) return SolverStep::Finished();
        Homes homes{};
        if (!SlideHomesFromClue(Clues(), ClueFor(puzzle), puzzle.GetDir().CStr(), view, homes))
            return SolverStep::Stuck("no clue shows the pieces' places");
        SolverStep step;
        for (const bool sliding : view.sliding) {
            if (!sliding) continue;
            step.kind = SolverStep::kWait;
            step.frames = 2;
            step.why = "a piece slides";
            return step;
        }
        if (IsGoal(view.occupancy, homes)) {
            if (++mSettleWaits > kMostSlideSettleWaits)
                return SolverStep::Stuck("every piece stands where the clue shows but the slide is not done");
            step.kind = SolverStep::kWait;
            step.why = "the last slide settles";
            return step;
        }
        const int piece = FirstPiece(view.occupancy, homes);
        if (piece < 0) return SolverStep::Stuck("no way to the goal");
        if (!view.hittable[piece]) return SolverStep::Stuck("the piece to move cannot be hit");
        step.kind = SolverStep::kClick;
        step.x = view.hitX[piece];
        step.y = view.hitY[piece];
        step.why = TS50::TString::Format("slide s0%d", piece);
        return step;
    }

private:
    int mSettleWaits = 0;
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameRomb() { return std::make_unique<RombSolver>(); }

}  // namespace Brassmoor
