#include <memory>
#include <queue>
#include <vector>

#include "game/minigames/minigamerot.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Lamps = MinigameRot::Lamps;

int Encode(const Lamps& lamps) {
    int code = 0;
    for (const int colour : lamps) code = code * 3 + colour;
    return code;
}

// The first block turn of a shortest way from lamps to the sorted rows; -1 when there is none. Blocks are
// numbered bx + 2 * by.
int FirstTurn(const Lamps& start) {
    if (MinigameRot::RowsSorted(start)) return -1;
    std::vector<int> first(19683, -2);  // 3^9 colourings; -2 unseen
    std::queue<Lamps> open;
    first[Encode(start)] = -1;
    open.push(start);
    while (!open.empty()) {
        const Lamps lamps = open.front();
        open.pop();
        for (int block = 0; block < 4; ++block) {
            Lamps next = lamps;
            MinigameRot::TurnLamps(next, block % 2, block / 2);
            const int code = Encode(next);
            if (first[code] != -2) continue;
            first[code] = first[Encode(lamps)] == -1 ? block : first[Encode(lamps)];
            if (MinigameRot::RowsSorted(next)) return first[code];
            open.push(next);
        }
    }
    return -1;
}

// Searches the shortest way to the sorted rows and clicks its first block, waiting out each turn's swing.
class RotSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        SolverStep step;
        const auto* square = dynamic_cast<const MinigameRot*>(&puzzle);
        if (!square) return SolverStep::Stuck("not a lamp square");
        const MinigameRot::View view = square->GetView();
        if (view.done) return SolverStep::Finished();
        if (view.turning) {
            step.kind = SolverStep::kWait;
            step.frames = 2;
            step.why = "a block swings";
            return step;
        }
        const int block = FirstTurn(view.lamps);
        if (block < 0) return SolverStep::Stuck("no way to the sorted rows");
        step.kind = SolverStep::kClick;
        step.x = static_cast<int>(view.origin.x + view.cell * (static_cast<float>(block % 2) + 0.5f));
        step.y = static_cast<int>(view.origin.y + view.cell * (static_cast<float>(block / 2) + 0.5f));
        step.why = TS50::TString::Format("turn block %d%d", block % 2, block / 2);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigameRot() { return std::make_unique<RotSolver>(); }

}  // namespace Brassmoor
