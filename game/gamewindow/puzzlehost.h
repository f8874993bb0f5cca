#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TTexture;
}  // namespace TS50

namespace Brassmoor {

class GameItems;
class LevelImages;
class LevelLogic;
class MinigameBase;

// The game window's puzzle over the scene: at most one, open, loading, or asked for and waiting for its moment (the
// next tick after a draw pass, or the end of the slide to the scene whose start asked for it). Its one phase says
// which; the game window's refusals read it, and route the pointer and the hint to the open puzzle. Main thread
// only.
//
// A puzzle opens once its pictures have loaded, so that no frame waits for them all: asked for, it asks the loader
// for the pictures of its folder and its help page, then a step per tick makes them as they load
// (LevelImages::Build::kInSteps), the number of steps depending on the folder alone; the step that finds the folder
// and the frame sets whole makes the puzzle. The frame sets every puzzle shows are loaded the same way with the
// first puzzle and kept while the window stands. Until the puzzle opens the scene goes on as before it was asked
// for.
//
// The tick that finds the open puzzle asking to close deletes it and tells the scene's logic "minigame finished"
// with the name it was opened under, once, and only when it was solved.
class PuzzleHost {
public:
    enum class Phase {
        kClosed,
        kPending,  // asked for; starts loading at a later tick
        kLoading,  // its pictures load, a step per tick
        kOpen,
    };

    PuzzleHost();
    ~PuzzleHost();
    PuzzleHost(const PuzzleHost&) = delete;
    PuzzleHost& operator=(const PuzzleHost&) = delete;

    Phase GetPhase() const { return mPhase; }
    // Keeps the puzzle for a later tick (phase kPending).
    void Defer(const TS50::TString& puzzleClass, const MinigameArgs& args);
    // Starts loading the pictures of the puzzle class's puzzle on "levels/" + args.name (phase kLoading). The class
    // must be built.
    void Load(const TS50::TString& puzzleClass, const MinigameArgs& args);
    // Starts loading the puzzle kept by Defer.
    void LoadPending();
    // The tick's step of the loading; true when it opened the puzzle, with the game's items and the scene's pictures
    // (phase kOpen).
    bool LoadStep(GameItems* items, LevelImages* scene);
    // The puzzle's part of a tick: an open puzzle asking to close goes (reported to the scene's logic when solved;
    // the logic re-reads its hint meter, which a peep view's scene may have stored), an open one updates.
    void Tick(LevelLogic* logic);
    // Deletes the open or pending puzzle without a report.
    void Drop();

    // The open puzzle, null when none; its instance name ("11code") and class name ("MinigameCode"), empty when
    // none is open.
    MinigameBase* Get() const { return mPuzzle.get(); }
    const TS50::TString& GetName() const { return mName; }
    const TS50::TString& GetClass() const { return mClass; }
    // The instance name of the puzzle asked for, waiting, loading or open; empty when none.
    const TS50::TString& GetAskedName() const { return mPhase == Phase::kOpen ? mName : mAskedArgs.name; }

private:
    Phase mPhase = Phase::kClosed;
    std::unique_ptr<MinigameBase> mPuzzle;  // set in phase kOpen
    TS50::TString mName;
    TS50::TString mClass;
    TS50::TString mAskedClass;  // in phases kPending and kLoading
    MinigameArgs mAskedArgs;
    // While loading: the puzzle folder's pictures and its help page.
    std::unique_ptr<LevelImages> mLoadingSet;
    std::shared_ptr<TS50::TTexture> mLoadingHelp;
    // The small and the big frame set, loading or whole; none for a folder that is missing.
    std::array<std::unique_ptr<LevelImages>, 2> mFrames;
    bool mFramesAsked = false;
    bool mFramesWhole = false;
};

}  // namespace Brassmoor
