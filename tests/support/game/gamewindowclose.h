#pragma once

#include "core/window/window.h"
#include "game/gamewindow/game.h"

namespace game_test {

// The game window goes as the game's dialog closes it, committing the player's values; nothing when none is open.
inline void CloseGameWindow(Brassmoor::TGame*& game) {
    if (!game) return;
    if (TS50::TWindow* parent = game->GetParent()) parent->RemoveChild(game);
    delete game;
    game = nullptr;
}

}  // namespace game_test
