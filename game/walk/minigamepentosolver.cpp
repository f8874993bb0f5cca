/*
 * Solves a shape-fitting board in two stages: a backtracking search over an empty board picks a
 * cell for each piece, then the moves that lead there are handed out one drag per call. Tile
 * drives the search, using Fits to test a position and Mark to fill or clear it. The resulting
 * spots are kept in the solver and matched to the view's pieces by index, so the pieces must keep
 * their order between calls. Misplaced pieces are cleared away before new ones are laid.
 */
#include <vector>

#include "game/minigames/minigamepento.h"
#include "game/walk/solver.h"

namespace Brassmoor {

namespace {

using Piece = MinigamePento::Piece;
using PentoBoard = MinigamePento::Board;

// Column and row of a piece's mask corner on the board; a column of -1 means the piece has no
// spot, which Tile reads as still unused.
struct Spot {
    int column = -1, row = 0;
};

// The bounds test uses the shape's full width and height and comes first, so the board is never
// indexed outside its edges. Squares the shape leaves open may lie over filled cells.
bool Fits(const PentoBoard& board, const MinigamePento::Shape& shape, int column, int row) {
    if (column < 0 || row < 0 || column + shape.width > MinigamePento::kColumns ||
        row + shape.height > MinigamePento::kRows)
        return false;
    for (int r = 0; r < shape.height; ++r)
        for (int c = 0; c < shape.width; ++c)
            if (shape.Covers(c, r) && board[row + r][column + c]) return false;
    return true;
}

void Mark(PentoBoard& board, const MinigamePento::Shape& shape, int column, int row, int value) {
    for (int r = 0; r < shape.height; ++r)
        for (int c = 0; c < shape.width; ++c)
            if (shape.Covers(c, r)) board[row + r][column + c] = value;
}

// Covers the first free cell (row by row) with each unused piece in turn, its own first square on that cell.
bool Tile(PentoBoard& board, const std::vector<Piece>& pieces, std::vector<Spot>& spots) {
    // Both loops stop as soon as freeRow is set, leaving the first empty cell in row order.
    int freeColumn = -1, freeRow = -1;
    for (int r = 0; r < MinigamePento::kRows && freeRow < 0; ++r)
        for (int c = 0; c < MinigamePento::kColumns && freeRow < 0; ++c)
            if (!board[r][c]) freeColumn = c, freeRow = r;
    // A full board is a solution even if some pieces were not used; those keep column -1.
    if (freeRow < 0) return true;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (spots[k].column >= 0) continue;
        const MinigamePento::Shape& shape = pieces[k].shape;
        int first = 0;  // the shape's first square, row by row, goes on the free cell
        while (!shape.Covers(first % MinigamePento::kMaskSize, first / MinigamePento::kMaskSize)) ++first;
        // All cells before the free one are filled, so whichever piece covers it must do so with
        // its own first square, and one position per piece is enough. If that square is at column
        // 1 of the mask and the free cell is at column 0, the piece would start at column -1,
        // which Fits rejects.
        const int column = freeColumn - first % MinigamePento::kMaskSize;
        const int row = freeRow - first / MinigamePento::kMaskSize;
        if (!Fits(board, shape, column, row)) continue;
        Mark(board, shape, column, row, 1);
        spots[k] = {column, row};
        if (Tile(board, pieces, spots)) return true;
        // Undoes the placement so the next piece is tried on the same board; when Tile returns
        // false, board and spots are as the caller passed them.
        spots[k] = {};
        Mark(board, shape, column, row, 0);
    }
    return false;
}

// Finds a tiling of the board with the pieces once, then takes every piece lying wrong on the board back to its
// tray and drags every piece onto its cells.
class PentoSolver : public MinigameSolver {
public:
    SolverStep Next(const MinigameBase& puzzle) override {
        const auto* pento = dynamic_cast<const MinigamePento*>(&puzzle);
        if (!pento) return SolverStep::Stuck("not a shape board");
        const MinigamePento::View view = pento->GetView();
        if (view.broken) return SolverStep::Stuck("the shape board cannot be played");
        if (view.done) return SolverStep::Finished();
        if (spots_.empty()) {
            // The search ignores where pieces lie now, since any of them can be moved.
            PentoBoard empty{};
            spots_.assign(view.pieces.size(), Spot{});
            if (!Tile(empty, view.pieces, spots_)) return SolverStep::Stuck("the pieces do not tile the board");
        }
        // This pass must finish before any piece is laid, because a misplaced piece may cover
        // cells that another piece needs. A piece lying at column 2 with its spot at column 3 goes
        // back to the tray first.
        for (std::size_t k = 0; k < view.pieces.size(); ++k) {
            const Piece& p = view.pieces[k];
            if (p.column >= 0 && (p.column != spots_[k].column || p.row != spots_[k].row))
                return DragTo(p, p.tray, "back to the tray");
        }
        for (std::size_t k = 0; k < view.pieces.size(); ++k) {
            const Piece& p = view.pieces[k];
            // Skips pieces already on the board, which the pass above found to be right, and
            // pieces the tiling left out.
            if (p.column >= 0 || spots_[k].column < 0) continue;
            return DragTo(p, MinigamePento::BoardPosition(spots_[k].column, spots_[k].row, p.w, p.h), "onto the board");
        }
        return SolverStep::Stuck("every piece lies on its cells but the board is not done");
    }

private:
    static SolverStep DragTo(const Piece& p, TS50::TVec2 centre, const char* what) {
        if (!p.hittable) return SolverStep::Stuck(TS50::TString::Format("%s cannot be picked", p.name));
        return SolverStep::Drag(p.hitX, p.hitY, p.pos, centre, TS50::TString::Format("%s %s", p.name, what));
    }

    // One entry per piece, in the order of the view's pieces; being empty is what triggers the
    // search.
    std::vector<Spot> spots_;
};

}  // namespace

std::unique_ptr<MinigameSolver> NewSolverMinigamePento() { return std::make_unique<PentoSolver>(); }

}  // namespace Brassmoor
