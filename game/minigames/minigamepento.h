#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A tiling puzzle in the big frame without the inventory panel: flat pieces lie in a tray and are dragged onto a
// board of 8 x 6 cells of 60 pixels from (270, 160). A piece snaps to the nearest cell where it fits without
// overlapping; otherwise it goes back to its tray place. Solved when every cell is covered.
//
// Pictures: the pieces are the pictures beginning with 'i' (drawn by the puzzle, so the set keeps them hidden), each
// with its tray shadow, the picture beginning with 's' at the same index in name order. "shape.pdt" holds 27 numbers
// per piece in that order: a 5 x 5 mask row by row (1 a covered square), then the shape's width and height in cells.
// A set with no pieces or more than 11, fewer shadows than pieces, a short "shape.pdt", or a shape that does not fit
// the board or has squares outside its stated width and height is refused: logged, closed at once, unsolved.
class MinigamePento : public MinigameBase {
public:
    static constexpr int kColumns = 8, kRows = 6, kCell = 60;
    static constexpr int kOriginX = 270, kOriginY = 160;
    static constexpr int kMaxPieces = 11;
    static constexpr int kMaskSize = 5;
    static constexpr int kValuesPerPiece = kMaskSize * kMaskSize + 2;

    struct Shape {
        std::array<int, kMaskSize * kMaskSize> mask{};  // row * 5 + column
        int width = 0, height = 0;
        bool Covers(int column, int row) const { return mask[row * kMaskSize + column] == 1; }
    };
    using Board = std::array<std::array<int, kColumns>, kRows>;  // [row][column], 1 covered

    // What a player sees of a piece, with its shape from the puzzle's data; for the solver.
    struct Piece {
        TS50::TString name;
        Shape shape;
        TS50::TVec2 pos;
        TS50::TVec2 tray;
        float w = 0.0f, h = 0.0f;  // the picture's size
        int column = -1, row = 0;  // on the board; column -1 when not
        int hitX = 0, hitY = 0;    // a point that picks this piece; valid with hittable
        bool hittable = false;
    };
    struct View {
        std::vector<Piece> pieces;  // in name order
        Board board{};
        int held = -1;
        bool done = false;
        bool broken = false;
    };

    explicit MinigamePento(const TS50::TString& dir);
    ~MinigamePento() override;

    void Draw() override;
    // Also the end of a drag: the held piece is placed or goes back to its tray.
    bool OnMouseLeave() override;
    bool IsSolved() override;

    View GetView() const;
    // Where a piece's picture stands when it lies on the board at (column, row).
    static TS50::TVec2 BoardPosition(int column, int row, float w, float h);

protected:
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    bool ReadShapes();
    void PlaceHeld();
    void Mark(const Shape& shape, int column, int row, int value);

    std::vector<TS50::TString> iNames;
    std::vector<TS50::TString> sNames;
    std::vector<TS50::TVec2> trays;
    int heldIndex = -1;
    LevelImages::Image* held = nullptr;
    int lastPoint[2] = {0, 0};
    Board board{};
    struct Placed {
        int column = -1;
        int row = 0;
    };
    std::array<Placed, kMaxPieces> placed{};
    std::vector<Shape> shapes;
    std::vector<LevelImages::Image*> pieces;
};

std::unique_ptr<MinigameBase> NewMinigamePento(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
