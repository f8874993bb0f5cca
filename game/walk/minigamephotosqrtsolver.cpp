#include <cstdlib>
#include <memory>

#include "game/minigames/minigamephotosqrt.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using View = MinigamePhotoSqrt::View;

// Brings the tiles home in reading order: the first cell that shows the wrong part gets its own part walked to it,
// first along the part's row to the cell's column, then up that column. Cells before it are home and the walk never
// passes them. A walk step is two clicks: select the part's tile, then the next cell on the way.
class PhotoSqrtSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* board = dynamic_cast<const MinigamePhotoSqrt*>(&puzzle);
        if (!board) return SolverStep::Stuck("not a sliding picture");
        const View view = board->GetView();
        if (view.done) return SolverStep::Finished();
        SolverStep step;
        if (!view.ready || view.gliding) {
            step.kind = SolverStep::kWait;
            step.frames = 2;
            step.why = view.ready ? "tiles glide" : "the tiles are being cut";
            return step;
        }
        const auto at = [&](int column, int row) { return column * view.rows + row; };
        for (int row = 0; row < view.rows; ++row) {
            for (int column = 0; column < view.columns; ++column) {
                const int want = at(column, row);
                if (view.shows[want] == want) continue;
                int fromColumn = -1, fromRow = -1;
                for (int i = 0; i < static_cast<int>(view.shows.size()); ++i) {
                    if (view.shows[i] != want) continue;
                    fromColumn = i / view.rows;
                    fromRow = i % view.rows;
                }
                if (fromColumn < 0) return SolverStep::Stuck("a part of the picture is on no tile");
                int toColumn = fromColumn, toRow = fromRow;
                if (fromColumn != column) {
                    toColumn += column < fromColumn ? -1 : 1;
                } else {
                    toRow -= 1;
                }
                return Select(view, fromColumn, fromRow, toColumn, toRow);
            }
        }
        step.kind = SolverStep::kWait;
        step.why = "every tile is home";
        return step;
    }

private:
    // The click that moves the walk on: the swap when the part's tile is selected, else its selection; a selection
    // left next to the part's tile first goes to a cell that neighbours neither, so the click does not swap them.
    static SolverStep Select(const View& view, int fromColumn, int fromRow, int toColumn, int toRow) {
        const auto near = [](int c1, int r1, int c2, int r2) { return std::abs(c1 - c2) + std::abs(r1 - r2) == 1; };
        int column = fromColumn, row = fromRow;
        if (view.selectedColumn == fromColumn && view.selectedRow == fromRow) {
            column = toColumn;
            row = toRow;
        } else if (view.selectedColumn != MinigamePhotoSqrt::kNone &&
                   near(view.selectedColumn, view.selectedRow, fromColumn, fromRow)) {
            for (int c = 0; c < view.columns; ++c)
                for (int r = 0; r < view.rows; ++r)
                    if (!near(c, r, view.selectedColumn, view.selectedRow) && !near(c, r, fromColumn, fromRow) &&
                        !(c == fromColumn && r == fromRow)) {
                        column = c;
                        row = r;
                    }
        }
        SolverStep step;
        step.kind = SolverStep::kClick;
        step.x = view.left + view.cell * column + view.cell / 2;
        step.y = view.top + view.cell * row + view.cell / 2;
        step.why = TS50::TString::Format("tile %d %d", column, row);
        return step;
    }
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePhotoSqrt() { return std::make_unique<PhotoSqrtSolver>(); }
std::unique_ptr<MinigameSolver> NewSolverMinigamePhotoSqrt2() { return std::make_unique<PhotoSqrtSolver>(); }

}  // namespace Brassmoor
