#include <cmath>

#include "game/minigames/minigamebubbles.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kWaitFrames = 5;

// Pops piece bubbles that a click on screen would reach (and no bubble earlier in the list covers there) until the
// item has its pieces; waits for bubbles to rise into reach and for the flights to land.
class BubblesSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* game = dynamic_cast<const MinigameBubbles*>(&puzzle);
        if (!game) return SolverStep::Stuck("not a bubbles puzzle");
        const MinigameBubbles::View view = game->GetView();
        if (view.broken) return SolverStep::Stuck("the bubbles puzzle cannot be played");
        if (view.freePlay) return SolverStep::Stuck("free play is never solved; close it");
        if (view.done) {
            step.kind = SolverStep::kFinished;
            step.why = "the item has all its pieces";
            return step;
        }
        if (view.remaining > 0) {
            const auto& bubbles = *view.bubbles;
            for (std::size_t i = 0; i < bubbles.size(); ++i) {
                const MinigameBubbles::Bubble& b = bubbles[i];
                if (!b.alive || !b.piece) continue;
                const int x = static_cast<int>(std::lround(b.pos.x + view.hitOffset.x));
                const int y = static_cast<int>(std::lround(b.pos.y + view.hitOffset.y));
                if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) continue;
                if (game->BubbleAt(x, y) != static_cast<int>(i)) continue;
                step.kind = SolverStep::kClick;
                step.x = x;
                step.y = y;
                step.why = "a piece bubble";
                return step;
            }
        }
        step.kind = SolverStep::kWait;
        step.frames = kWaitFrames;
        step.why = view.remaining > 0 ? "no piece bubble in reach" : "pieces on their way";
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameBubbles() { return std::make_unique<BubblesSolver>(); }

}  // namespace Brassmoor
