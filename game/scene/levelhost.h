#pragma once

#include "core/base/tstring.h"
#include "game/minigames/minigameargs.h"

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

    // The puzzle openers, the same for the scene's Lua and its compiled script: each opens the puzzle class of its
    // name through OpenMinigame. Photo opens MinigamePhoto, Final the bonus overlay MinigameBonus.
    void actionMgPhoto(TS50::TString name, TS50::TString item);
    void actionMgBubbles(TS50::TString name, TS50::TString item);
    void actionMgCode(TS50::TString name, int code);
    void actionMgCode2(TS50::TString name, int code);
    void actionMgCode3(TS50::TString name, int code);
    void actionMgFinal(TS50::TString name, TS50::TString animation, int ms);
    void actionMgPhotoExt(TS50::TString name);
    void actionMgSpy(TS50::TString name);
    void actionMgRot(TS50::TString name);
    void actionMgRot2(TS50::TString name);
    void actionMgPair(TS50::TString name);
    void actionMgAds(TS50::TString name);
    void actionMgZX(TS50::TString name);
    void actionMgZX2(TS50::TString name);
    void actionMgChain(TS50::TString name);
    void actionMgCircle(TS50::TString name);
    void actionMgWater(TS50::TString name);
    void actionMgPhotoSqrt(TS50::TString name);
    void actionMgPhotoSqrt2(TS50::TString name);
    void actionMgAstro(TS50::TString name);
    void actionMgTable(TS50::TString name);
    void actionMgRomb(TS50::TString name);
    void actionMgPath(TS50::TString name);
    void actionMgPento(TS50::TString name);
    void actionMgBox(TS50::TString name);
    void actionMgWt(TS50::TString name);
    void actionMgPlitka(TS50::TString name);
    void actionMgKran(TS50::TString name);
    // Our own two-button lock (MinigameTestLock), for the test scenes and walks only; no scene of the game opens it.
    void actionMgTestLock(TS50::TString name);

private:
    void OpenNamed(const char* puzzleClass, const TS50::TString& name);
};

}  // namespace Brassmoor
