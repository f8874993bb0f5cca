#include "game/gamewindow/puzzlehost.h"

#include "game/minigames/minigamebase.h"
#include "game/minigames/minigameclasses.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"

namespace Brassmoor {

using TS50::TString;

PuzzleHost::PuzzleHost() = default;

PuzzleHost::~PuzzleHost() = default;

void PuzzleHost::Defer(const TString& puzzleClass, const MinigameArgs& args) {
    mPhase = Phase::kPending;
    mPendingClass = puzzleClass;
    mPendingArgs = args;
}

void PuzzleHost::Open(const TString& puzzleClass, const MinigameArgs& args, GameItems* items, LevelImages* scene) {
    MinigameArgs context = args;
    context.items = items;
    context.scene = scene;
    mName = args.name;
    mClass = puzzleClass;
    mPuzzle = FindMinigameClass(puzzleClass)(TString("levels/") + args.name, context);
    mPhase = Phase::kOpen;
    mPuzzle->LoadPicturesNow();
}

void PuzzleHost::OpenPending(GameItems* items, LevelImages* scene) {
    const TString puzzleClass = mPendingClass;
    const MinigameArgs args = mPendingArgs;
    mPhase = Phase::kClosed;
    Open(puzzleClass, args, items, scene);
}

void PuzzleHost::Tick(LevelLogic* logic) {
    if (mPuzzle && mPuzzle->closeRequested) {
        std::unique_ptr<MinigameBase> closing = std::move(mPuzzle);
        mPhase = Phase::kClosed;
        const bool solved = !closing->HasFailed() && closing->IsSolved();
        closing.reset();
        const TString name = mName;
        mName = TString();
        mClass = TString();
        // A peep view's own scene keeps a meter of its own: the scene's shows what it stored.
        if (logic) logic->GetTips().ReadStoredCount();
        // The report may open the next puzzle.
        if (solved && logic) logic->MinigameFinished(name);
    }
    if (mPuzzle) mPuzzle->Update();
}

void PuzzleHost::Drop() {
    mPhase = Phase::kClosed;
    mPuzzle.reset();
    mName = TString();
    mClass = TString();
}

}  // namespace Brassmoor
