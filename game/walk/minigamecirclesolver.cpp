#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

#include "game/minigames/minigamecircle.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Rings = MinigameCircle::Rings;
constexpr int kSpokes = MinigameCircle::kSpokes;
constexpr int kEmpty = MinigameCircle::kEmpty;
constexpr int kGreen = 0;
constexpr int kHub = 3;

// One thing the player does: a click on a place (ring 3 is the hub) or a turn of a disc, clockwise or not.
struct Action {
    enum Kind { kPlace, kInner, kMiddle, kNone } kind = kNone;
    int ring = 0, spoke = 0;
    bool clockwise = false;
};

Action Place(int ring, int spoke) { return {Action::kPlace, ring, spoke}; }
Action Turn(Action::Kind disc, bool clockwise) { return {disc, 0, 0, clockwise}; }
// The outer ring is filled by turning the middle disc one way only.
Action TurnMiddle() { return Turn(Action::kMiddle, false); }

struct Board {
    Rings rings{};
    int hub = kEmpty;
};

bool Apply(Board& board, const Action& action) {
    if (action.kind == Action::kInner || action.kind == Action::kMiddle) {
        MinigameCircle::TurnDisc(board.rings, action.kind == Action::kInner ? 2 : 1, action.clockwise);
        return true;
    }
    int toRing = 0, toSpoke = 0;
    if (!MinigameCircle::MoveFrom(board.rings, board.hub, action.ring, action.spoke, toRing, toSpoke)) return false;
    int& from = action.ring == kHub ? board.hub : board.rings[action.ring][action.spoke];
    int& to = toRing == kHub ? board.hub : board.rings[toRing][toSpoke];
    to = from;
    from = kEmpty;
    return true;
}

bool Has(const std::array<int, kSpokes>& ring, int colour) {
    for (const int value : ring)
        if (value == colour) return true;
    return false;
}

int Count(const std::array<int, kSpokes>& ring, int colour) {
    int n = 0;
    for (const int value : ring) n += value == colour;
    return n;
}

// Greens onto the outer ring, one spoke at a time, lowest first: the empty place is walked to the middle place
// under the spoke while a green waits on the middle ring, the outer ball steps down, the middle disc brings the
// green under the gap and it steps up. Outer places already green are never touched again.
Action OuterStep(const Board& b) {
    int s = 0;
    while (s < kSpokes && b.rings[0][s] == kGreen) ++s;
    const bool greenMiddle = Has(b.rings[1], kGreen), greenInner = Has(b.rings[2], kGreen);
    for (int t = 0; t < kSpokes; ++t) {
        if (b.rings[0][t] != kEmpty) continue;
        if (t != s || b.rings[1][s] == kGreen || !greenMiddle) return Place(1, t);
        return TurnMiddle();
    }
    for (int j = 0; j < kSpokes; ++j) {
        if (b.rings[1][j] != kEmpty) continue;
        if (greenMiddle) return j == s ? Place(0, s) : TurnMiddle();
        if (b.rings[2][j] == kGreen) return Place(2, j);
        if (greenInner) return TurnMiddle();
        return Place(2, j);  // the only green left is in the hub: open an inner place for it
    }
    for (int j = 0; j < kSpokes; ++j) {
        if (b.rings[2][j] != kEmpty) continue;
        if (!greenMiddle) return b.hub == kGreen && !greenInner ? Place(kHub, 0) : Place(1, j);
        if (b.rings[1][j] == kGreen && Count(b.rings[1], kGreen) == 1) return TurnMiddle();
        return Place(1, j);
    }
    for (int k = 0; k < kSpokes; ++k)
        if (b.rings[2][k] != kGreen) return Place(2, k);
    return Place(2, 0);
}

// Middle and inner ring and hub with the outer ring done: two bits a place (0 empty, 2 blue, 3 red).
std::uint64_t Key(const Board& b) {
    std::uint64_t key = 0;
    const auto add = [&](int value) { key = key << 2 | static_cast<std::uint64_t>(value + 1); };
    for (int r = 1; r < 3; ++r)
        for (const int value : b.rings[r]) add(value);
    add(b.hub);
    return key;
}

const Action kActions[] = {
    Turn(Action::kInner, true),
    Turn(Action::kInner, false),
    Turn(Action::kMiddle, true),
    Turn(Action::kMiddle, false),
    Place(kHub, 0),
    Place(1, 0),
    Place(1, 1),
    Place(1, 2),
    Place(1, 3),
    Place(1, 4),
    Place(1, 5),
    Place(1, 6),
    Place(1, 7),
    Place(2, 0),
    Place(2, 1),
    Place(2, 2),
    Place(2, 3),
    Place(2, 4),
    Place(2, 5),
    Place(2, 6),
    Place(2, 7),
};

using Distances = std::unordered_map<std::uint64_t, int>;

// The number of actions from every board of the inner places and hub to the solved one, the outer ring green. It is
// the same for every game, so it is searched once.
const Distances& InnerDistances() {
    static const Distances distances = [] {
        Distances distance;
        Board solved;
        solved.rings[0].fill(kGreen);
        solved.rings[1].fill(1);
        solved.rings[2].fill(2);
        std::deque<Board> open{solved};
        distance[Key(solved)] = 0;
        while (!open.empty()) {
            const Board board = open.front();
            open.pop_front();
            const int d = distance[Key(board)];
            // Moves of balls undo each other, and a disc turn is undone by the turn the other way: every action's
            // undoing is among the actions.
            for (const Action& action : kActions) {
                Board back = board;
                if (!Apply(back, action)) continue;
                if (distance.emplace(Key(back), d + 1).second) open.push_back(back);
            }
        }
        return distance;
    }();
    return distances;
}

// Solves the puzzle through the mouse. The outer ring is filled by OuterStep; then each step takes an action that
// comes one nearer to the solved board by InnerDistances (a little over two hundred thousand boards).
class CircleSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* circle = dynamic_cast<const MinigameCircle*>(&puzzle);
        if (!circle) return SolverStep::Stuck("not the ball rings");
        const MinigameCircle::View view = circle->GetView();
        if (view.done) return SolverStep::Finished();
        SolverStep step;
        if (view.moving) {
            step.kind = SolverStep::kWait;
            step.frames = 2;
            step.why = "a ball glides";
            return step;
        }
        Board board{view.rings, view.hub};
        if (MinigameCircle::Sorted(board.rings)) {
            step.kind = SolverStep::kWait;
            step.why = "the rings are sorted";
            return step;
        }
        const Action action = Count(board.rings[0], kGreen) < kSpokes ? OuterStep(board) : InnerStep(board);
        if (action.kind == Action::kNone) return SolverStep::Stuck("no way to the sorted rings");
        if (!PointFor(*circle, view, action, step.x, step.y)) return SolverStep::Stuck("no point to click a disc");
        step.kind = SolverStep::kClick;
        step.why =
            action.kind == Action::kPlace
                ? TS50::TString::Format("move ring %d spoke %d", action.ring, action.spoke)
                : TS50::TString::Format("turn the %s disc %s", action.kind == Action::kInner ? "inner" : "middle",
                                        action.clockwise ? "clockwise" : "anticlockwise");
        return step;
    }

private:
    static Action InnerStep(const Board& board) {
        const Distances& distance = InnerDistances();
        const auto here = distance.find(Key(board));
        if (here == distance.end()) return {};
        for (const Action& action : kActions) {
            Board next = board;
            if (!Apply(next, action)) continue;
            const auto there = distance.find(Key(next));
            if (there != distance.end() && there->second + 1 == here->second) return action;
        }
        return {};
    }

    // Where the player clicks for an action; disc points keep clear of every place and the hub.
    bool PointFor(const MinigameCircle& circle, const MinigameCircle::View& view, const Action& action, int& x,
                  int& y) {
        if (action.kind == Action::kPlace) {
            const TS50::TVec2 at = action.ring == kHub ? view.centre : view.places[action.ring][action.spoke];
            x = static_cast<int>(std::lround(at.x));
            y = static_cast<int>(std::lround(at.y));
            return true;
        }
        const bool inner = action.kind == Action::kInner;
        DiscPoint& point = points[inner ? 1 : 0][action.clockwise ? 1 : 0];
        if (!point.found) point.found = FindDiscPoint(circle, view, inner, action.clockwise, point.x, point.y);
        x = point.x;
        y = point.y;
        return point.found;
    }

    // A disc turns clockwise for a click right of the hub, anticlockwise for one left of it.
    static bool FindDiscPoint(const MinigameCircle& circle, const MinigameCircle::View& view, bool inner,
                              bool clockwise, int& x, int& y) {
        LevelImages& images = circle.GetImages();
        const float half = MinigameCircle::kHitHalf + 2.0f;
        const auto clear = [&](float px, float py) {
            if (std::fabs(px - view.centre.x) < half && std::fabs(py - view.centre.y) < half) return false;
            for (const auto& ring : view.places)
                for (const TS50::TVec2& at : ring)
                    if (std::fabs(px - at.x) < half && std::fabs(py - at.y) < half) return false;
            return true;
        };
        for (int radius = 30; radius < 400; radius += 4) {
            for (int i = 0; i < 32; ++i) {
                const float angle = static_cast<float>(i) * 0.19634954f;
                x = static_cast<int>(std::lround(view.centre.x + static_cast<float>(radius) * std::cos(angle)));
                y = static_cast<int>(std::lround(view.centre.y + static_cast<float>(radius) * std::sin(angle)));
                if (!clear(static_cast<float>(x), static_cast<float>(y))) continue;
                if ((static_cast<float>(x) >= view.centre.x) != clockwise) continue;
                const bool onSmall = images.HitTestImage("csmall", x, y, false);
                if (inner ? onSmall : !onSmall && images.HitTestImage("cbig", x, y, false)) return true;
            }
        }
        return false;
    }

    struct DiscPoint {
        bool found = false;
        int x = 0, y = 0;
    };
    DiscPoint points[2][2];  // by inner, then by clockwise
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameCircle() { return std::make_unique<CircleSolver>(); }

}  // namespace Brassmoor
