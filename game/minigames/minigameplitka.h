#pragma once

#include <array>
#include <functional>
#include <memory>

#include "core/base/tstring.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A walk over a 6 x 6 board of covered tiles (cells of 70 pixels, tile (0, 0) centred at (339, 177)): from the
// start tile (3, 2) the player uncovers one tile at a time, each an orthogonal neighbour of the last one; the tiles
// that can be taken next pulse. Thirteen tiles start uncovered (an L in each corner and the start tile). Solved
// when every tile is uncovered. Big frame, no inventory.
//
// A walk cannot be undone. One that runs into a dead end (no covered neighbour left, tiles still covered) shows it
// for a moment and then starts a new board, as closing and opening the puzzle again would; without that the
// player would be left on a board that no click changes.
//
// Pictures: the covers "close01" to "close05" (each tile draws one, chosen at random) and "hover" over the tiles
// that can be taken; all drawn by the puzzle at the tiles, so hidden in the set.
class MinigamePlitka : public MinigameBase {
public:
    static constexpr int kSize = 6;
    static constexpr int kOriginX = 339, kOriginY = 177, kCell = 70;
    static constexpr int kStartColumn = 3, kStartRow = 2;
    static constexpr int kCovers = 5;
    static constexpr int kRestartTicks = 40;
    enum TileState { kCovered = 0, kReachable = 1, kUncovered = 2 };
    using Tiles = std::array<int, kSize * kSize>;  // column * 6 + row

    // What a player sees of the board, for the solver.
    struct View {
        Tiles tiles{};
        Tiles covers{};
        int column = kStartColumn, row = kStartRow;
        int restartIn = 0;  // ticks left of a dead end's pause, 0 while playing
        bool done = false;
    };

    // random draws the covers (the C library's generator unless a test gives its own).
    explicit MinigamePlitka(const TS50::TString& dir, const std::function<int()>& random = {});
    ~MinigamePlitka() override;

    void Draw() override;
    void Update() override;
    // Every tile uncovered.
    bool IsSolved() override;

    View GetView() const;
    float PulsePhase() const { return pulse; }

    // The tile under a screen point; false for a point off the board.
    static bool TileAt(int x, int y, int& column, int& row);
    // A tile's centre on the screen, as the covers are drawn.
    static float CentreX(int column) { return static_cast<float>(kOriginX + kCell * column) - 0.5f; }
    static float CentreY(int row) { return static_cast<float>(kOriginY + kCell * row) - 0.5f; }
    static const Tiles& StartBoard();

protected:
    bool OnPress(int x, int y) override;

private:
    void NewBoard();
    void MarkReachable();
    bool AnyReachable() const;

    std::array<LevelImages::Image*, kCovers> coverPictures{};
    LevelImages::Image* hover = nullptr;
    int column = kStartColumn, row = kStartRow;
    Tiles tiles{};
    Tiles covers{};
    float pulse = 0.0f;
    int restartIn = 0;
    std::function<int()> random;
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigamePlitka(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
