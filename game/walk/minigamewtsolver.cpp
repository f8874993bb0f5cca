#include <vector>

#include "game/minigames/minigamewt.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

// Which weights go on the left pan so that both sides carry half the total; empty when no split exists.
std::vector<bool> LeftHalf(const std::vector<MinigameWt::Weight>& weights) {
    int total = 0;
    for (const MinigameWt::Weight& w : weights) total += w.mass;
    if (total % 2 != 0) return {};
    const int half = total / 2;
    const std::size_t n = weights.size();
    // reach[i][s]: the first i weights can make s.
    std::vector<std::vector<bool>> reach(n + 1, std::vector<bool>(static_cast<std::size_t>(half) + 1, false));
    reach[0][0] = true;
    for (std::size_t i = 0; i < n; ++i) {
        for (int s = 0; s <= half; ++s) {
            if (!reach[i][s]) continue;
            reach[i + 1][s] = true;
            if (s + weights[i].mass <= half) reach[i + 1][s + weights[i].mass] = true;
        }
    }
    if (!reach[n][half]) return {};
    std::vector<bool> left(n, false);
    for (int s = half, i = static_cast<int>(n); i > 0; --i) {
        if (reach[i - 1][s]) continue;
        left[i - 1] = true;
        s -= weights[i - 1].mass;
    }
    return left;
}

// Splits the weights into two halves of equal mass once, then drags every weight that is not on its half's pan
// there, each to a place of its own along the pan. Weights lying wrong on a pan go first; when all of those are
// covered, a covering weight is taken down to the ground first.
class WtSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* balance = dynamic_cast<const MinigameWt*>(&puzzle);
        if (!balance) return SolverStep::Stuck("not a balance");
        const MinigameWt::View view = balance->GetView();
        if (view.broken) return SolverStep::Stuck("the balance cannot be played");
        if (view.done) return SolverStep::Finished();
        if (left_.empty()) left_ = LeftHalf(view.weights);
        if (left_.size() != view.weights.size()) return SolverStep::Stuck("no split into two equal halves");

        int wrongOnPan = -1, wrongOnGround = -1, coverOnPan = -1;
        for (int i = static_cast<int>(view.weights.size()) - 1; i >= 0; --i) {
            const MinigameWt::Weight& w = view.weights[i];
            const bool placed = w.onScale && w.left == left_[i];
            if (!w.hittable) continue;
            if (!placed && w.onScale && wrongOnPan < 0) wrongOnPan = i;
            if (!placed && !w.onScale && wrongOnGround < 0) wrongOnGround = i;
            if (w.onScale && coverOnPan < 0) coverOnPan = i;
        }
        bool anyWrong = false;
        for (std::size_t i = 0; i < view.weights.size(); ++i)
            anyWrong = anyWrong || !(view.weights[i].onScale && view.weights[i].left == left_[i]);
        if (!anyWrong) return SolverStep::Stuck("every weight is placed but the balance is not done");
        if (wrongOnPan >= 0) return DragToPan(view, wrongOnPan);
        if (wrongOnGround >= 0) return DragToPan(view, wrongOnGround);
        if (coverOnPan >= 0) return DragTo(view.weights[coverOnPan], view.weights[coverOnPan].home, "take down");
        return SolverStep::Stuck("no weight can be picked");
    }

private:
    SolverStep DragToPan(const MinigameWt::View& view, int index) const {
        int slot = 0, count = 0;
        for (std::size_t i = 0; i < left_.size(); ++i) {
            if (left_[i] != left_[index]) continue;
            if (static_cast<int>(i) < index) ++slot;
            ++count;
        }
        const float x0 = left_[index] ? MinigameWt::kLeftPanX0 : MinigameWt::kRightPanX0;
        const float x1 = left_[index] ? MinigameWt::kLeftPanX1 : MinigameWt::kRightPanX1;
        const float x = x0 + (x1 - x0) * (static_cast<float>(slot) + 0.5f) / static_cast<float>(count);
        return DragTo(view.weights[index], TS50::TVec2(x, MinigameWt::kSurfaceY - 80.0f),
                      left_[index] ? "to the left pan" : "to the right pan");
    }
    static SolverStep DragTo(const MinigameWt::Weight& w, TS50::TVec2 centre, const char* what) {
        return SolverStep::Drag(w.hitX, w.hitY, w.pos, centre, TS50::TString::Format("%s %s", w.name, what));
    }

    std::vector<bool> left_;
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameWt() { return std::make_unique<WtSolver>(); }

}  // namespace Brassmoor
