/*
 * Runs a tiling puzzle in which dragged pieces claim cells of a grid. The constructor fills lists
 * that share one index per piece; a failure there can leave some of them short, so drawing,
 * presses and the view test failed first. A press frees the cells of a piece already on the board,
 * moves shift its picture, and a release or the pointer leaving both end in PlaceHeld, which
 * claims cells or sends the piece back. The cell marks alone decide whether the puzzle is solved.
 */
#include "game/minigames/minigamepento.h"

#include "core/render/texture.h"
#include "game/data/pdtfile.h"
#include "game/minigames/puzzledata.h"
#include "game/minigames/puzzlepoints.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

MinigamePento::MinigamePento(const TString& folder) : MinigameBase(folder) {
    smallFrame = false;
    showInventory = false;
    images->ListImagesByFirstChar(iNames, 'i');
    images->ListImagesByFirstChar(sNames, 's');
    // placed is a fixed array of kMaxPieces entries indexed by piece, so a twelfth piece would
    // write past its end.
    if (iNames.empty() || static_cast<int>(iNames.size()) > kMaxPieces) {
        Fail(TString::Format("the board takes 1 to %d pieces ('i' pictures), the set has %d", kMaxPieces,
                             static_cast<int>(iNames.size())));
        return;
    }
    // Piece k uses shadow k. Extra shadows do no harm, but 5 pieces with 4 shadows would read
    // sNames[4] past the end.
    if (sNames.size() < iNames.size()) {
        Fail(TString::Format("%d pieces but only %d tray shadows ('s' pictures)", static_cast<int>(iNames.size()),
                             static_cast<int>(sNames.size())));
        return;
    }
    bool ok = true;
    for (const TString& name : iNames) pieces.push_back(RequirePicture(*images, name, ok));
    if (!ok) {
        Fail("a piece has no picture");
        return;
    }
    if (!ReadShapes()) return;
    for (LevelImages::Image* piece : pieces) {
        // The position from the set is the tray place. It must be saved before a drag changes pos,
        // because PlaceHeld returns a rejected piece to it.
        trays.push_back(piece->pos);
        piece->visible = false;
    }
}

MinigamePento::~MinigamePento() = default;

bool MinigamePento::ReadShapes() {
    PdtFile file(dir + "/shape.pdt");
    const std::vector<int>& values = file.values;
    const std::size_t needed = iNames.size() * static_cast<std::size_t>(kValuesPerPiece);
    if (values.size() < needed) {
        Fail(TString::Format("\"shape.pdt\" holds %d numbers, %d pieces need %d", static_cast<int>(values.size()),
                             static_cast<int>(iNames.size()), static_cast<int>(needed)));
        return false;
    }
    // Piece k starts at k * 27: piece 2 has its mask in values 54 to 78, its width in 79 and its
    // height in 80. Numbers after the last piece are ignored.
    for (std::size_t k = 0; k < iNames.size(); ++k) {
        Shape shape;
        const int* v = values.data() + k * kValuesPerPiece;
        for (int i = 0; i < kMaskSize * kMaskSize; ++i) shape.mask[i] = v[i];
        shape.width = v[kMaskSize * kMaskSize];
        shape.height = v[kMaskSize * kMaskSize + 1];
        // A shape is written onto the board square by square; one reaching past its stated size or the board would
        // write past the board's edge.
        bool fits = shape.width >= 1 && shape.width <= kMaskSize && shape.height >= 1 && shape.height <= kMaskSize &&
                    shape.width <= kColumns && shape.height <= kRows;
        bool any = false;
        // Square i is column i % 5, row i / 5: square 7 is column 2, row 1, so a 1 there is
        // refused when the width is 2. The any flag refuses an all-zero mask, which could never
        // cover a cell.
        for (int i = 0; fits && i < kMaskSize * kMaskSize; ++i) {
            const int value = shape.mask[i];
            const bool inside = i % kMaskSize < shape.width && i / kMaskSize < shape.height;
            if (value != 0 && (value != 1 || !inside)) fits = false;
            any = any || value == 1;
        }
        if (!fits || !any) {
            Fail(TString::Format("the shape of \"%s\" in \"shape.pdt\" does not fit its %d x %d cells", iNames[k],
                                 shape.width, shape.height));
            return false;
        }
        shapes.push_back(shape);
    }
    return true;
}

// The picture's corner stands 2 pixels left of and 3 below the exact grid. That is far less than
// half a cell, so PlaceHeld reads the same cell back: column 2 puts the corner at 388, and (388 -
// 270 + 30) / 60 truncates to 2.
TVec2 MinigamePento::BoardPosition(int column, int row, float w, float h) {
    return TVec2(static_cast<float>(column * kCell + kOriginX) + w / 2.0f - 2.0f,
                 static_cast<float>(row * kCell + kOriginY) + h / 2.0f + 3.0f);
}

// Writes only under covered squares, so a neighbour's marks inside this shape's bounding box
// survive. Nothing is range-checked here: the caller must already know that the shape lies on the
// board.
void MinigamePento::Mark(const Shape& shape, int column, int row, int value) {
    for (int r = 0; r < shape.height; ++r)
        for (int c = 0; c < shape.width; ++c)
            if (shape.Covers(c, r)) board[row + r][column + c] = value;
}

bool MinigamePento::OnPress(int x, int y) {
    if (done || failed) return true;
    lastPoint[0] = x;
    lastPoint[1] = y;
    held = nullptr;
    heldIndex = -1;
    for (std::size_t k = 0; k < iNames.size(); ++k) {
        // Where pieces overlap, the first in name order is picked; GetView depends on this order.
        if (!images->HitTestImage(iNames[k], x, y, false)) continue;
        heldIndex = static_cast<int>(k);
        held = pieces[k];
        images->LookupImage(sNames[k])->SetShown(false);
        // The piece's own cells are freed before the drag, or PlaceHeld would find them taken and
        // refuse the old place. Column -1 keeps a later press from clearing them again when
        // another piece may hold them.
        if (placed[k].column >= 0) {
            Mark(shapes[k], placed[k].column, placed[k].row, 0);
            placed[k].column = -1;
        }
        break;
    }
    return true;
}

bool MinigamePento::OnMove(int x, int y) {
    if (!held) return false;
    held->pos += TVec2(static_cast<float>(x - lastPoint[0]), static_cast<float>(y - lastPoint[1]));
    lastPoint[0] = x;
    lastPoint[1] = y;
    return true;
}

bool MinigamePento::OnRelease(int x, int y) {
    OnMouseLeave();
    return true;
}

bool MinigamePento::OnMouseLeave() {
    if (held) {
        // IsSolved reads the marks PlaceHeld makes, and PlaceHeld reads held and heldIndex, so the
        // drag is cleared last.
        PlaceHeld();
        if (IsSolved()) SetDone(true);
    }
    held = nullptr;
    heldIndex = -1;
    return true;
}

void MinigamePento::PlaceHeld() {
    const Shape& shape = shapes[heldIndex];
    const float w = static_cast<float>(held->texture->GetWidth());
    const float h = static_cast<float>(held->texture->GetHeight());
    const float cornerX = held->pos.x - w / 2.0f, cornerY = held->pos.y - h / 2.0f;
    // Half a cell is added before truncating, so on the board the corner rounds to the nearest
    // column: 385 gives (385 - 270 + 30) / 60 = 2.4, hence column 2, whose edge is at 390.
    const int column = static_cast<int>((cornerX - kOriginX + kCell / 2) / kCell);
    const int row = static_cast<int>((cornerY - kOriginY + kCell / 2) / kCell);
    // The range test must come first, since the loop below indexes board unchecked. A shape 3
    // cells wide may start at columns 0 to 5.
    bool fits = column >= 0 && column <= kColumns - shape.width && row >= 0 && row <= kRows - shape.height;
    for (int r = 0; fits && r < shape.height; ++r)
        for (int c = 0; fits && c < shape.width; ++c)
            if (shape.Covers(c, r) && board[row + r][column + c] != 0) fits = false;
    if (!fits) {
        held->pos = trays[heldIndex];
        images->LookupImage(sNames[heldIndex])->SetShown(true);
        return;
    }
    Mark(shape, column, row, 1);
    placed[heldIndex] = {column, row};
    held->pos = BoardPosition(column, row, w, h);
    PlayGameSound("sfxMgPento");
}

bool MinigamePento::IsSolved() {
    if (failed) return false;
    // Cells count, not pieces: a full board is solved even with a piece left in its tray.
    for (const auto& cells : board)
        for (const int cell : cells)
            if (cell == 0) return false;
    return true;
}

void MinigamePento::Draw() {
    images->DrawAll();
    if (!failed) {
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (static_cast<int>(k) == heldIndex) continue;
            pieces[k]->texture->DrawSprite(pieces[k]->pos.x, pieces[k]->pos.y, 1.0f, 1.0f, 0.0f, 0);
        }
        // The held piece is skipped above and drawn last, so it passes over the others.
        if (held) held->texture->DrawSprite(held->pos.x, held->pos.y, 1.0f, 1.0f, 0.0f, 0);
    }
    MinigameBase::Draw();
}

MinigamePento::View MinigamePento::GetView() const {
    View view;
    view.board = board;
    view.held = heldIndex;
    view.done = done;
    view.broken = failed;
    if (failed) return view;
    for (std::size_t k = 0; k < iNames.size(); ++k) {
        Piece piece{iNames[k], shapes[k], pieces[k]->pos, trays[k]};
        piece.w = static_cast<float>(pieces[k]->texture->GetWidth());
        piece.h = static_cast<float>(pieces[k]->texture->GetHeight());
        piece.column = placed[k].column;
        piece.row = placed[k].row;
        // A press goes to the earliest piece hit, so the point offered for piece k must miss
        // pieces 0 to k - 1.
        const std::vector<TString> earlier(iNames.begin(), iNames.begin() + static_cast<std::ptrdiff_t>(k));
        piece.hittable = FindImageHitPointAvoiding(*images, iNames[k], earlier, false, piece.hitX, piece.hitY);
        view.pieces.push_back(piece);
    }
    return view;
}

std::unique_ptr<MinigameBase> NewMinigamePento(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigamePento>(dir);
}

}  // namespace Brassmoor
