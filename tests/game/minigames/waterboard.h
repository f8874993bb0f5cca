#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "game/minigames/minigamewater.h"

namespace game_test {

// The pipe-flow board as its rule tests and its GL tests lay it: every tile's rotation, the draws that open a board
// with them, and where a tile stands on the screen.
namespace water_board {

using Rotations = std::array<std::array<int, 8>, 7>;  // [row][column]

// A board where the water runs from all four sources to the outlet and out at the right in rows 2 and 5.
inline const Rotations kSolved = {{{0, 1, 1, 0, 1, 0, 1, 1},
                                   {3, 1, 0, 2, 0, 0, 3, 1},
                                   {1, 0, 2, 0, 0, 0, 1, 3},
                                   {3, 2, 0, 2, 0, 0, 2, 0},
                                   {1, 0, 2, 0, 2, 3, 2, 0},
                                   {0, 2, 0, 2, 3, 1, 0, 1},
                                   {3, 1, 2, 3, 1, 2, 3, 2}}};

// The draws that open the board with these rotations and every tile in its first look: per column, per row, the
// rotation and (but for the outlet) the look.
inline std::function<int()> DrawsFor(const Rotations& rotations) {
    auto values = std::make_shared<std::vector<int>>();
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 7; ++row) {
            values->push_back(rotations[row][column]);
            if (Brassmoor::MinigameWater::LayoutKind(column, row) != Brassmoor::MinigameWater::kOutlet)
                values->push_back(0);
        }
    }
    auto next = std::make_shared<std::size_t>(0);
    return [values, next] { return *next < values->size() ? (*values)[(*next)++] : 0; };
}

// A point of tile (column, row), dx and dy from its centre.
inline std::pair<int, int> Centre(int column, int row, int dx = 0, int dy = 0) {
    return {228 + 81 * column + dx, 140 + 81 * row + dy};
}

}  // namespace water_board
}  // namespace game_test
