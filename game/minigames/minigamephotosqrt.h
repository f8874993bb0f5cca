#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TTexture;
struct TColor;
}  // namespace TS50

namespace Brassmoor {

// The picture "pic" cut into square tiles and mixed by 200 swaps of inner tiles with a neighbour (the corner tiles
// never move); the player selects a tile, framed in yellow, and clicks an orthogonal neighbour to swap them, and the
// two glide to their new cells; a second click on the selected tile lets it go. When every tile is home the whole
// picture fades in and the puzzle is done. The tiles are cut on the first tick; until then nothing is drawn.
//
// MinigamePhotoSqrt: 6 x 4 tiles of 90 pixels, the selected tile framed in yellow and the one under the pointer in a
// thin white frame (the tiles keep their colours, which the player matches), small frame with the inventory shown.
// MinigamePhotoSqrt2 below: 6 x 5 tiles of 60, the picture "hover" on marked tiles, "screen" drawn over the board, and
// at the end "picfinal" and the animation "lamp"; big frame, no inventory.
class MinigamePhotoSqrt : public MinigameBase {
public:
    static constexpr int kNone = -2;

    // What a player sees of the board, for the solver.
    struct View {
        int columns = 0, rows = 0, cell = 0;
        int left = 0, top = 0;   // the board's top-left corner on the screen
        std::vector<int> shows;  // by cell (column * rows + row): the cell whose piece of the picture it shows
        bool gliding = false;    // some tile is still on its way
        int selectedColumn = kNone, selectedRow = kNone;
        bool ready = false;  // the tiles are cut
        bool done = false;
    };

    // random draws the mixing swaps (the C library's generator unless a test gives its own).
    explicit MinigamePhotoSqrt(const TS50::TString& dir, const std::function<int()>& random = {});
    ~MinigamePhotoSqrt() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

protected:
    bool OnPress(int x, int y) override;
    bool OnMove(int x, int y) override;

    struct Layout {
        int columns, rows, cell, mixRows;
        bool second;  // the MinigamePhotoSqrt2 pictures and flags
    };
    MinigamePhotoSqrt(const TS50::TString& dir, const Layout& layout, const std::function<int()>& random);

private:
    struct Tile {
        std::shared_ptr<TS50::TTexture> current;
        std::shared_ptr<TS50::TTexture> home;
        bool selected = false;
        bool hovered = false;
        TS50::TVec2 offset;
    };

    void BuildTiles();
    bool CellAt(int x, int y, int& column, int& row) const;
    int Index(int column, int row) const { return column * layout.rows + row; }
    TS50::TVec2 TileCentre(int column, int row) const;
    // A frame b pixels thick along the inside of the tile's cell.
    void DrawTileFrame(const TS50::TVec2& centre, int b, const TS50::TColor& colour) const;

    Layout layout;
    std::function<int()> random;
    bool initialised = false;
    std::shared_ptr<TS50::TTexture> source;
    std::vector<Tile> tiles;
    TS50::TVec2 origin;
    int left = 0, top = 0, right = 0, bottom = 0;
    int selectedColumn = kNone, selectedRow = kNone;
    bool solvedShown = false;
    LevelImages::Image* pic = nullptr;
    LevelImages::Image* screen = nullptr;
    LevelImages::Image* hover = nullptr;
    bool broken = false;
};

class MinigamePhotoSqrt2 : public MinigamePhotoSqrt {
public:
    explicit MinigamePhotoSqrt2(const TS50::TString& dir, const std::function<int()>& random = {});
};

std::unique_ptr<MinigameBase> NewMinigamePhotoSqrt(const TS50::TString& dir, const MinigameArgs& args);
std::unique_ptr<MinigameBase> NewMinigamePhotoSqrt2(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
