/*
 * Carries one puzzle from request to close, with mPhase saying how far it has come. Load starts
 * the picture sets, LoadStep advances them tick by tick and makes the puzzle once they are whole,
 * and Tick updates it until it asks to close. The asked class and arguments hold the request until
 * the opening, when mName and mClass take over.
 */
#include "game/gamewindow/puzzlehost.h"

#include "core/file/file.h"
#include "core/render/texture.h"
#include "game/minigames/minigamebase.h"
#include "game/minigames/minigameclasses.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "game/scene/scenename.h"

namespace Brassmoor {

using TS50::TString;

PuzzleHost::PuzzleHost() = default;

PuzzleHost::~PuzzleHost() = default;

// Neither this nor Load checks the phase: the caller must refuse a second puzzle first, or the
// earlier request is overwritten.
void PuzzleHost::Defer(const TString& puzzleClass, const MinigameArgs& args) {
    mPhase = Phase::kPending;
    mAskedClass = puzzleClass;
    mAskedArgs = args;
}

void PuzzleHost::Load(const TString& puzzleClass, const MinigameArgs& args) {
    mPhase = Phase::kLoading;
    mAskedClass = puzzleClass;
    mAskedArgs = args;
    if (!mFramesAsked) {
        mFramesAsked = true;
        const char* const dirs[] = {MinigameBase::kSmallFrameDir, MinigameBase::kBigFrameDir};
        for (std::size_t i = 0; i < mFrames.size(); ++i) {
            // A missing folder leaves its slot null, which LoadStep counts as whole.
            if (TS50::FileExists(TString(dirs[i]) + "/images.lua"))
                mFrames[i] = std::make_unique<LevelImages>(dirs[i], LevelImages::Build::kInSteps);
        }
    }
    const TString dir = LevelFolder(args.name);
    mLoadingSet = std::make_unique<LevelImages>(dir, LevelImages::Build::kInSteps);
    mLoadingHelp = TS50::TTexture::Get(MinigameHelpName(dir), TS50::TAssetNameSource::kData);
}

// Load receives references to the very members it assigns, so it must not clear them before
// reading its parameters.
void PuzzleHost::LoadPending() { Load(mAskedClass, mAskedArgs); }

bool PuzzleHost::LoadStep(GameItems* items, LevelImages* scene) {
    if (mPhase != Phase::kLoading) return false;
    if (!mFramesWhole) {
        mFramesWhole = true;
        // BuildStep stands left of the && so that both sets advance each tick, even when the first
        // is not done.
        for (const std::unique_ptr<LevelImages>& frame : mFrames)
            mFramesWhole = (!frame || frame->BuildStep()) && mFramesWhole;
    }
    if (!mLoadingSet->BuildStep() || !mFramesWhole) return false;
    MinigameArgs context = mAskedArgs;
    // Filled in at the opening, not when asked, so a puzzle that waited for a slide gets the scene
    // then on screen.
    context.items = items;
    context.scene = scene;
    mName = mAskedArgs.name;
    mClass = mAskedClass;
    mAskedArgs = MinigameArgs();
    mAskedClass = TString();
    mPuzzle = FindMinigameClass(mClass)(LevelFolder(mName), context);
    mPhase = Phase::kOpen;
    mPuzzle->LoadPicturesNow();
    mLoadingSet.reset();
    mLoadingHelp.reset();
    return true;
}

void PuzzleHost::Tick(LevelLogic* logic) {
    if (mPuzzle && mPuzzle->closeRequested) {
        // The host is emptied before the report, so a puzzle the logic asks for there is not wiped
        // by this close.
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
    mAskedArgs = MinigameArgs();
    mAskedClass = TString();
    mLoadingSet.reset();
    mLoadingHelp.reset();
    for (std::unique_ptr<LevelImages>& frame : mFrames) frame.reset();
    mFramesAsked = false;
    mFramesWhole = false;
}

}  // namespace Brassmoor
