#pragma once

// Every puzzle opener, one row each: O(name, reach, PuzzleClass, Args). From it come the host's openers
// (LevelHost) and, as rows of the scene API (game/scene/sceneapi.h), the scene's Lua globals and the compiled
// scripts' helpers; each opens PuzzleClass (a name of the class list, game/minigames/minigamelist.h) in "levels/" +
// the puzzle's name.
//   reach: Both   a global of the scene's Lua as well as a helper of the compiled scripts;
//          Script a helper of the compiled scripts only.
//   Args, what follows the puzzle's name (see BRASSMOOR_OPENER_PARAMS_* in levelhost.h):
//          Name   nothing;
//          Item   an item name (text);
//          Code   the target code (int);
//          Anim   an animation name (text) and its duration (int, ms).
// The Lua globals are bound in the order of the rows, where the scene API's list takes them in.
#define BRASSMOOR_OPENERS(O)                                                                       \
    O(actionMgPhoto, Both, MinigamePhoto, Item)                                                    \
    O(actionMgPhotoExt, Both, MinigamePhotoExt, Name)                                              \
    O(actionMgCode, Both, MinigameCode, Code)                                                      \
    O(actionMgCode2, Both, MinigameCode2, Code)                                                    \
    O(actionMgCode3, Script, MinigameCode3, Code)                                                  \
    O(actionMgSpy, Both, MinigameSpy, Name)                                                        \
    O(actionMgRot, Both, MinigameRot, Name)                                                        \
    O(actionMgRot2, Script, MinigameRot2, Name)                                                    \
    O(actionMgPair, Both, MinigamePair, Name)                                                      \
    O(actionMgBubbles, Both, MinigameBubbles, Item)                                                \
    O(actionMgAds, Both, MinigameAds, Name)                                                        \
    O(actionMgZX, Both, MinigameZX, Name)                                                          \
    O(actionMgZX2, Both, MinigameZX2, Name)                                                        \
    O(actionMgChain, Both, MinigameChain, Name)                                                    \
    O(actionMgCircle, Both, MinigameCircle, Name)                                                  \
    O(actionMgWater, Both, MinigameWater, Name)                                                    \
    O(actionMgPhotoSqrt, Both, MinigamePhotoSqrt, Name)                                            \
    O(actionMgPhotoSqrt2, Script, MinigamePhotoSqrt2, Name)                                        \
    O(actionMgFinal, Both, MinigameBonus, Anim)                                                    \
    O(actionMgAstro, Both, MinigameAstro, Name)                                                    \
    O(actionMgTable, Both, MinigameTable, Name)                                                    \
    O(actionMgRomb, Script, MinigameRomb, Name)                                                    \
    O(actionMgPath, Script, MinigamePath, Name)                                                    \
    O(actionMgPento, Script, MinigamePento, Name)                                                  \
    /* Our own two-button lock, for the test scenes and walks; no scene of the game opens it. */   \
    O(actionMgTestLock, Both, MinigameTestLock, Name)                                              \
    /* Lua too: no compiled scene opens the pouring vessels, so a Lua scene of the sample does. */ \
    O(actionMgBox, Both, MinigameBox, Name)                                                        \
    O(actionMgWt, Script, MinigameWt, Name)                                                        \
    O(actionMgPlitka, Script, MinigamePlitka, Name)                                                \
    O(actionMgKran, Script, MinigameKran, Name)
