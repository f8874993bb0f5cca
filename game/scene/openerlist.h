#pragma once

// Every puzzle opener, one row each: O(name, reach, PuzzleClass, Args). From it come the host's openers
// (LevelHost), the compiled scripts' helpers (ScriptBase) and the scene's Lua globals (levelapi.cpp); each opens
// PuzzleClass (a name of the class list, game/minigames/minigamelist.h) in "levels/" + the puzzle's name.
//   reach: Lua    a global of the scene's Lua as well as a helper of the compiled scripts;
//          Script a helper of the compiled scripts only.
//   Args, what follows the puzzle's name (see BRASSMOOR_OPENER_PARAMS_* in levelhost.h):
//          Name   nothing;
//          Item   an item name (text);
//          Code   the target code (int);
//          Anim   an animation name (text) and its duration (int, ms).
// The Lua globals are bound in the order of the rows.
#define BRASSMOOR_OPENERS(O)                                                                       \
    O(actionMgPhoto, Lua, MinigamePhoto, Item)                                                     \
    O(actionMgPhotoExt, Lua, MinigamePhotoExt, Name)                                               \
    O(actionMgCode, Lua, MinigameCode, Code)                                                       \
    O(actionMgCode2, Lua, MinigameCode2, Code)                                                     \
    O(actionMgCode3, Script, MinigameCode3, Code)                                                  \
    O(actionMgSpy, Lua, MinigameSpy, Name)                                                         \
    O(actionMgRot, Lua, MinigameRot, Name)                                                         \
    O(actionMgRot2, Script, MinigameRot2, Name)                                                    \
    O(actionMgPair, Lua, MinigamePair, Name)                                                       \
    O(actionMgBubbles, Lua, MinigameBubbles, Item)                                                 \
    O(actionMgAds, Lua, MinigameAds, Name)                                                         \
    O(actionMgZX, Lua, MinigameZX, Name)                                                           \
    O(actionMgZX2, Lua, MinigameZX2, Name)                                                         \
    O(actionMgChain, Lua, MinigameChain, Name)                                                     \
    O(actionMgCircle, Lua, MinigameCircle, Name)                                                   \
    O(actionMgWater, Lua, MinigameWater, Name)                                                     \
    O(actionMgPhotoSqrt, Lua, MinigamePhotoSqrt, Name)                                             \
    O(actionMgPhotoSqrt2, Script, MinigamePhotoSqrt2, Name)                                        \
    O(actionMgFinal, Lua, MinigameBonus, Anim)                                                     \
    O(actionMgAstro, Lua, MinigameAstro, Name)                                                     \
    O(actionMgTable, Lua, MinigameTable, Name)                                                     \
    O(actionMgRomb, Script, MinigameRomb, Name)                                                    \
    O(actionMgPath, Script, MinigamePath, Name)                                                    \
    O(actionMgPento, Script, MinigamePento, Name)                                                  \
    /* Our own two-button lock, for the test scenes and walks; no scene of the game opens it. */   \
    O(actionMgTestLock, Lua, MinigameTestLock, Name)                                               \
    /* Lua too: no compiled scene opens the pouring vessels, so a Lua scene of the sample does. */ \
    O(actionMgBox, Lua, MinigameBox, Name)                                                         \
    O(actionMgWt, Script, MinigameWt, Name)                                                        \
    O(actionMgPlitka, Script, MinigamePlitka, Name)                                                \
    O(actionMgKran, Script, MinigameKran, Name)
