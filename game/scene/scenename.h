#pragma once

#include "core/base/tstring.h"

namespace Brassmoor {

// The scene a new game begins in (scripts/game.lua names it too).
constexpr const char* kFirstScene = "11";

// The folder of a scene or puzzle instance: "levels/" + name.
inline TS50::TString LevelFolder(const TS50::TString& name) { return TS50::TString("levels/") + name; }

// Whether a scene name is fit to become a folder name: letters, digits and "_" only, not empty.
bool IsSceneName(const TS50::TString& level);

// "GetPlayerScene" of the screens' Lua: the scene the game window opens for the current player, the stored
// "CurLevel" when it is a scene name, else the first scene (also without a player manager).
TS50::TString GetPlayerScene();

}  // namespace Brassmoor
