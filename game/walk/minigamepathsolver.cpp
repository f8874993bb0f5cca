#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/minigames/minigamepath.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Nodes = std::vector<MinigamePath::Node>;
using Plan = std::array<Nodes, MinigamePath::kLinks>;

constexpr int kNodes = MinigamePath::kCells / 2 + 1;

// Node paths for the four links that share no node, found once by a depth-first search from the empty board: each
// link's path runs from its first endpoint to its second, trying the step towards the goal first, and is kept only
// while every later link can still reach its far end through free nodes.
class PathPlanner {
public:
    bool Find(Plan& plan) {
        for (int k = 0; k < MinigamePath::kLinks; ++k)
            for (const MinigamePath::Node& end : MinigamePath::kEndpoints[k]) owner_[end.column][end.row] = k + 1;
        return Link(0, plan);
    }

private:
    static bool OnBoard(int c, int r) {
        const bool corner = (c == 0 || c == kNodes - 1) && (r == 0 || r == kNodes - 1);
        return c >= 0 && c < kNodes && r >= 0 && r < kNodes && !corner;
    }

    bool Reachable(int link) const {
        const MinigamePath::Node from = MinigamePath::kEndpoints[link][0], to = MinigamePath::kEndpoints[link][1];
        std::array<std::array<bool, kNodes>, kNodes> seen{};
        std::vector<MinigamePath::Node> open = {from};
        seen[from.column][from.row] = true;
        while (!open.empty()) {
            const MinigamePath::Node at = open.back();
            open.pop_back();
            for (const auto& step : kSteps) {
                const int c = at.column + step[0], r = at.row + step[1];
                if (c == to.column && r == to.row) return true;
                if (!OnBoard(c, r) || seen[c][r] || owner_[c][r]) continue;
                seen[c][r] = true;
                open.push_back({c, r});
            }
        }
        return false;
    }

    bool Link(int link, Plan& plan) {
        if (link == MinigamePath::kLinks) return true;
        plan[link] = {MinigamePath::kEndpoints[link][0]};
        return Extend(link, plan);
    }

    bool Extend(int link, Plan& plan) {
        if (++expanded_ > kBudget) return false;
        const MinigamePath::Node at = plan[link].back(), to = MinigamePath::kEndpoints[link][1];
        std::array<int, 4> order = {0, 1, 2, 3};
        const auto distance = [&](int s) {
            return std::abs(at.column + kSteps[s][0] - to.column) + std::abs(at.row + kSteps[s][1] - to.row);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
        for (const int s : order) {
            const int c = at.column + kSteps[s][0], r = at.row + kSteps[s][1];
            if (c == to.column && r == to.row) {
                plan[link].push_back(to);
                bool open = true;
                for (int later = link + 1; later < MinigamePath::kLinks && open; ++later) open = Reachable(later);
                if (open && Link(link + 1, plan)) return true;
                plan[link].pop_back();
                continue;
            }
            if (!OnBoard(c, r) || owner_[c][r]) continue;
            owner_[c][r] = link + 1;
            plan[link].push_back({c, r});
            if (Extend(link, plan)) return true;
            plan[link].pop_back();
            owner_[c][r] = 0;
        }
        return false;
    }

    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr long kBudget = 2000000;
    std::array<std::array<int, kNodes>, kNodes> owner_{};
    long expanded_ = 0;
};

// Draws each link along a planned path through the mouse: one bending drag from its first endpoint through every
// segment and node to its second. A link already made along another path, or left half drawn, is first erased by a
// click on its first endpoint (the press grabs and clears it, the release there does not make it).
class PathSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* path = dynamic_cast<const MinigamePath*>(&puzzle);
        if (!path) return SolverStep::Stuck("not a link board");
        const MinigamePath::View view = path->GetView();
        if (view.broken) return SolverStep::Stuck("the link board cannot be played");
        if (view.done) return SolverStep::Finished();
        if (!planned_) {
            planned_ = true;
            found_ = PathPlanner().Find(plan_);
        }
        if (!found_) return SolverStep::Stuck("no four paths join the endpoints");
        for (int k = 0; k < MinigamePath::kLinks; ++k) {
            if (view.linked[k] && Drawn(view, k) == Planned(k)) continue;
            if (Drawn(view, k) != Ends(k)) return Erase(k);
        }
        for (int k = 0; k < MinigamePath::kLinks; ++k)
            if (!view.linked[k]) return DrawLink(k);
        return SolverStep::Stuck("every link is made but the board is not done");
    }

private:
    using Cells = std::vector<std::pair<int, int>>;

    // The grid cells that hold the link, in column then row order (as Sorted orders them).
    static Cells Drawn(const MinigamePath::View& view, int link) {
        Cells cells;
        for (int X = 0; X < MinigamePath::kCells; ++X)
            for (int Y = 0; Y < MinigamePath::kCells; ++Y)
                if (view.grid[X][Y] == link + 1) cells.emplace_back(X, Y);
        return cells;
    }
    static Cells Sorted(Cells cells) {
        std::sort(cells.begin(), cells.end());
        return cells;
    }
    static Cells Ends(int link) {
        Cells cells;
        for (const MinigamePath::Node& end : MinigamePath::kEndpoints[link])
            cells.emplace_back(2 * end.column, 2 * end.row);
        return Sorted(cells);
    }
    // Every node of the planned path and the segment before each.
    Cells Route(int link) const {
        Cells cells;
        const Nodes& nodes = plan_[link];
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (i > 0) cells.emplace_back(nodes[i - 1].column + nodes[i].column, nodes[i - 1].row + nodes[i].row);
            cells.emplace_back(2 * nodes[i].column, 2 * nodes[i].row);
        }
        return cells;
    }
    Cells Planned(int link) const { return Sorted(Route(link)); }

    static SolverStep Erase(int link) {
        const MinigamePath::Node& end = MinigamePath::kEndpoints[link][0];
        SolverStep step;
        step.kind = SolverStep::kClick;
        step.x = MinigamePath::CellCentreX(2 * end.column);
        step.y = MinigamePath::CellCentreY(2 * end.row);
        step.why = TS50::TString::Format("erase link %d", link + 1);
        return step;
    }

    SolverStep DrawLink(int link) const {
        const Cells route = Route(link);
        SolverStep step;
        step.kind = SolverStep::kDrag;
        step.x = MinigamePath::CellCentreX(route.front().first);
        step.y = MinigamePath::CellCentreY(route.front().second);
        step.toX = MinigamePath::CellCentreX(route.back().first);
        step.toY = MinigamePath::CellCentreY(route.back().second);
        for (std::size_t i = 1; i + 1 < route.size(); ++i)
            step.through.emplace_back(MinigamePath::CellCentreX(route[i].first),
                                      MinigamePath::CellCentreY(route[i].second));
        step.why = TS50::TString::Format("link %d through %d cells", link + 1, static_cast<int>(route.size()));
        return step;
    }

    Plan plan_;
    bool planned_ = false;
    bool found_ = false;
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePath() { return std::make_unique<PathSolver>(); }

}  // namespace Brassmoor
