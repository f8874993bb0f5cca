#pragma once

#include <memory>

#include "core/base/tstring.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

class GameItems;
class LevelImages;
class LevelLogic;
class MinigameBase;

// The game window's puzzle over the scene: at most one open, or one asked for that waits for its moment (the next
// tick after a draw pass, or the end of the slide to the scene whose start asked for it). Its one phase says which;
// the game window's refusals read it, and route the pointer and the hint to the open puzzle. Main thread only.
//
// The tick that finds the open puzzle asking to close deletes it and tells the scene's logic "minigame finished"
// with the name it was opened under, once, and only when it was solved.
class PuzzleHost {
public:
    enum class Phase {
        kClosed,
        kPending,  // asked for; opens at a later tick
        kOpen,
    };

    PuzzleHost();
    ~PuzzleHost();
    PuzzleHost(const PuzzleHost&) = delete;
    PuzzleHost& operator=(const PuzzleHost&) = delete;

    Phase GetPhase() const { return mPhase; }
    // Keeps the puzzle for a later tick (phase kPending).
    void Defer(const TS50::TString& puzzleClass, const MinigameArgs& args);
    // Makes the puzzle class's puzzle on "levels/" + args.name, with the game's items and the scene's pictures, the
    // open one and waits for its pictures. The class must be built.
    void Open(const TS50::TString& puzzleClass, const MinigameArgs& args, GameItems* items, LevelImages* scene);
    // Opens the puzzle kept by Defer, as Open does.
    void OpenPending(GameItems* items, LevelImages* scene);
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

private:
    Phase mPhase = Phase::kClosed;
    std::unique_ptr<MinigameBase> mPuzzle;  // set in phase kOpen
    TS50::TString mName;
    TS50::TString mClass;
    TS50::TString mPendingClass;  // in phase kPending
    MinigameArgs mPendingArgs;
};

}  // namespace Brassmoor
