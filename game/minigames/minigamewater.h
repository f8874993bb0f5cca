#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

class TFxSprite;

// Pipe flow on a board of 8 columns by 7 rows: water enters from the left in rows 2 to 5 and fills every pipe it
// reaches; an open end that meets no matching opening leaks (a dripping effect, "fx/drop.lua"). A click turns a
// tile a quarter (crosses never turn). The outlet in the top-right corner is drawn full once the water reaches it.
// Solved when the water reaches the outlet without a single leak: the done button and the pictures "water1" to
// "water4" shown. Water may leave the board to the left or right in rows 2 to 5 without leaking. Big frame, no
// inventory panel.
//
// The tiles are drawn from the textures "qen/mgwater/t<kind + 1>_<variant + 1>" ("f" appended when full) and
// "qen/mgwater/t0" / "t0f" for the outlet, turned by their rotation. The board opens with every tile turned at
// random. A set without "water1" to "water4" is refused (logged, closed unsolved).
class MinigameWater : public MinigameBase {
public:
    static constexpr int kColumns = 8, kRows = 7;
    static constexpr int kOutlet = -1, kElbow = 0, kStraight = 1, kTee = 2, kCross = 3;
    // Directions, for openings and for the side water enters by; screen y grows downward.
    static constexpr int kRight = 0, kBottom = 1, kLeft = 2, kTop = 3;
    static constexpr float kCell = 81.0f;
    static constexpr int kOutletColumn = 7, kOutletRow = 0;

    struct Tile {
        int kind = 0;
        int variant = 0;
        int rotation = 0;
        int turn = 100;  // below 100 the tile is still turning in
        bool filled = false;
        bool visited = false;
    };
    using Board = std::array<Tile, kColumns * kRows>;  // column * kRows + row

    // What a player sees, for the solver: the tiles' kinds and rotations, where the board lies and whether it is
    // solved.
    struct View {
        std::array<int, kColumns * kRows> kinds{};
        std::array<int, kColumns * kRows> rotations{};
        TS50::TVec2 origin;  // the centre of tile (0, 0)
        float cell = kCell;
        int leaks = 0;
        bool outletFilled = false;
        bool done = false;
        bool broken = false;
    };

    // random draws the tiles' rotations and looks (the C library's generator unless a test gives its own).
    explicit MinigameWater(const TS50::TString& dir, const std::function<int()>& random = {});
    ~MinigameWater() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override { return solved; }

    View GetView() const;
    const Board& GetBoard() const { return tiles; }
    const std::vector<TS50::TVec2>& GetLeaks() const { return leaks; }

    // The tile kind at (column, row) of the fixed layout.
    static int LayoutKind(int column, int row);
    // The openings of a tile as a bit per direction (1 << kRight ...).
    static int Openings(int kind, int rotation);
    // The tile a click at (x, y) turns, as column * kRows + row; -1 off the board.
    static int TileAt(int x, int y);
    static int At(int column, int row) { return column * kRows + row; }

protected:
    bool OnPress(int x, int y) override;

private:
    bool Accepts(int column, int row, int side);
    void Enqueue(int column, int row);
    void PassOn(int column, int row);
    void Flow();
    TS50::TVec2 Centre(int column, int row) const;
    std::shared_ptr<TS50::TTexture> Texture(const TS50::TString& name);

    std::map<TS50::TString, std::shared_ptr<TS50::TTexture>> textures;
    TS50::TVec2 origin{228.5f, 140.5f};
    Board tiles;
    std::vector<std::pair<int, int>> queue;
    std::vector<std::pair<int, int>> frontier;
    std::vector<TS50::TVec2> leaks;
    std::shared_ptr<TFxSprite> drop;
    bool solved = false;
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameWater(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
