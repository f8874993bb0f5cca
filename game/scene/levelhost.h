#pragma once

#include "core/base/tstring.h"
#include "game/scene/minigameargs.h"
#include "game/scene/openerlist.h"

// An opener's parameters by its argument kind, the text type given as T (the host takes its text by value, the
// scripts' helpers by reference); BRASSMOOR_OPENER_ARGS_* names them again for the call.
#define BRASSMOOR_OPENER_PARAMS_Name(T) T name
#define BRASSMOOR_OPENER_PARAMS_Item(T) T name, T item
#define BRASSMOOR_OPENER_PARAMS_Code(T) T name, int code
#define BRASSMOOR_OPENER_PARAMS_Anim(T) T name, T animation, int ms
#define BRASSMOOR_OPENER_ARGS_Name name
#define BRASSMOOR_OPENER_ARGS_Item name, item
#define BRASSMOOR_OPENER_ARGS_Code name, code
#define BRASSMOOR_OPENER_ARGS_Anim name, animation, ms

namespace Brassmoor {

// What a scene's logic asks of the game window hosting it: the scene API's game-window commands. The game window
// implements it; a logic built without one (a puzzle's peep view) has none of these commands in its Lua state.
// Each command may be called from inside a logic run or a timer callback, so the host must not delete the calling
// logic before the call returns. Main thread only.
class LevelHost {
public:
    virtual ~LevelHost() = default;

    // Slides to the scene "levels/" + level, coming in from the offset (dx, dy).
    virtual void actionChangeLevel(TS50::TString level, int dx, int dy) = 0;
    // Stores "CurLevel" = level and goes back to the main menu.
    virtual void actionQuit(TS50::TString level) = 0;
    // Marks the menu puzzle's pending piece, stores "menuPuzzle" = n - 1 and "NextLevel" = level, and goes back to
    // the main menu.
    virtual void actionQuitPuzzle(TS50::TString level, int n) = 0;
    // Plays "audio/music/" + name + ".ogg" looping in place of the current music.
    virtual void PlayMusic(const TS50::TString& name) = 0;
    // The volume of one group of the scene's ambient sounds.
    virtual void SetAmbientVolume(const TS50::TString& name, float volume) = 0;
    // Opens the puzzle class named by its class name ("MinigameCode") in the folder "levels/" + args.name as the
    // window's puzzle; when it is solved and closed the scene hears minigameFinished (args.name).
    virtual void OpenMinigame(const TS50::TString& puzzleClass, const MinigameArgs& args) = 0;

    // The puzzle openers, one per row of the opener table, the same for the scene's Lua and its compiled script:
    // each opens its puzzle class through OpenMinigame.
#define BRASSMOOR_OPENER_DECLARE(lua, reach, puzzleClass, kind) void lua(BRASSMOOR_OPENER_PARAMS_##kind(TS50::TString));
    BRASSMOOR_OPENERS(BRASSMOOR_OPENER_DECLARE)
#undef BRASSMOOR_OPENER_DECLARE

private:
    // The puzzle's construction arguments, one overload per argument kind.
    static MinigameArgs OpenerArgs(const TS50::TString& name);
    static MinigameArgs OpenerArgs(const TS50::TString& name, const TS50::TString& item);
    static MinigameArgs OpenerArgs(const TS50::TString& name, int code);
    static MinigameArgs OpenerArgs(const TS50::TString& name, const TS50::TString& animation, int ms);
};

}  // namespace Brassmoor
