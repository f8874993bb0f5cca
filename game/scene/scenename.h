#pragma once

#include "core/base/tstring.h"

namespace Brassmoor {

// The scene a new game begins in (scripts/game.lua names it too).
constexpr const char* kFirstScene = "11";

// The folder of a scene or puzzle instance: "levels/" + name.
inline TS50::TString LevelFolder(const TS50::TString& name) { return TS50::TString("levels/") + name; }

// Whether a scene name is fit to become a folder name: letters, digits and "_" only, not empty.
bool IsSceneName(const TS50::TString& level);

// Whether the scene's folder is there (its "images.lua").
bool SceneExists(const TS50::TString& level);

// The scene that stands in for a stored scene whose folder is missing (removed by an update, or a damaged
// download): the scene its chapter is entered by (23 for chapter 2, 61 for the finale), which every scene of the
// chapter is reached from. The chapter is the name's first digit ("3" for "34"); for a name without one the game
// has, the chapter after the stagesLaid the player has laid on the menu's board. Else the first scene of the game.
TS50::TString SceneInPlaceOf(const TS50::TString& level, int stagesLaid);

// "GetPlayerScene" of the screens' Lua: the scene the game window opens for the current player, the stored
// "CurLevel" when it is a scene name, else the first scene (also without a player manager).
TS50::TString GetPlayerScene();

}  // namespace Brassmoor
