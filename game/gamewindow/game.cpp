#include "game/gamewindow/game.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/online/gamestate.h"
#include "core/prefs/prefsdb.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/sound/sound.h"
#include "core/system/engineevent.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/frameoverlay.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigamebase.h"
#include "game/minigames/minigameclasses.h"
#include "game/player/playclock.h"
#include "game/player/playermanager.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "game/scene/scenename.h"
#include "game/scene/world/ambientsounds.h"
#include "game/scene/world/ropeworld.h"
#include "game/scene/world/sky.h"
#include "game/scripts/scenescripts.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;
using TS50::TVec2;

bool gMenuPuzzlePending = false;

namespace {

TGame* gCurrentGame = nullptr;

constexpr float kPi = 3.14159265358979f;
constexpr float kSlideStepPerMs = 0.0015f;
constexpr float kSlideStepMost = 0.05f;
constexpr const char* kSparkEffect = "fx/spark.lua";
// Covers the hint button while a puzzle without a help page, or with its help page shown, is open.
constexpr float kTipGlassX = 983.5f;
constexpr float kTipGlassY = 40.5f;

TS50::TPrefsDB* Prefs() { return gPlayerManager ? gPlayerManager->prefs.get() : nullptr; }

int PlayClockNow() { return gPlayClock ? gPlayClock->GetTime() : 0; }

// Shows or hides the hint button; hidden under the pointer, it lets go of the pointer as the dialogs' own hiding does.
void ShowTipButton(TS50::TWindow& tip, bool shown) {
    if (tip.HasFlag(TS50::kWindowVisible) == shown) return;
    tip.SetVisible(shown);
    if (!shown) tip.OnMouseLeave();
}

// The scene name to use: the wanted one when it is fit for a folder name, else the first scene.
TString CheckedLevel(const TString& level, const char* from) {
    if (IsSceneName(level)) return level;
    DebugOut(TString::Format("TGame: scene name \"%s\" from %s is not allowed; opening \"%s\"",
                             TS50::EscapeForLog(level), from, TGame::kDefaultLevel));
    return TGame::kDefaultLevel;
}

}  // namespace

TS50::TWindow* TGame::Create() { return new TGame(); }

TGame* TGame::Current() { return gCurrentGame; }

TGame::TGame() {
    mAssets.SetAutoLoad(true);
    static TS50::TPrefsDB sNoPrefs(false, "");
    mSky = std::make_unique<Sky>(Prefs() ? *Prefs() : sNoPrefs);
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) {
        mBindings.Bind(*manager->GetScript(), "UpdatePuzzle", this, &TGame::UpdatePuzzle);
    }
    mCommitClock = TS50::MakeClock();
    mCommitClock->Start();
    mQuitClock = TS50::MakeClock();
    if (TS50::TGameState* state = TS50::GetGameState()) state->SetStateInt("++PlayedSimpleGame", 0);
    if (auto frame = mAssets.Get<TS50::TTexture>("qen/main_ui", TS50::kTextureLookup))
        mFrame = std::make_unique<FrameOverlay>(std::move(frame));
}

TGame::~TGame() {
    if (gCurrentGame == this) gCurrentGame = nullptr;
    TearDown();
    if (mMusic) mMusic->Kill(2.0f);
    if (TS50::TGameState* state = TS50::GetGameState()) {
        state->SetState("begin-status", "SimpleGameComplete");
        state->SetState("add-state", "LastGameHiScore");
        state->SetState("end-status", "SimpleGameComplete");
    }
    CommitProgress();
    mAmbient.reset();
}

TString TGame::ChapterMusic(const TString& level) {
    const char first = level.CStr()[0];
    const char chapter = first >= '2' && first <= '5' ? first : '1';
    return TString::Format("audio/music/chapter%c.ogg?group=1", chapter);
}

void TGame::Init(TS50::TWindowStyle& style) {
    gCurrentGame = this;
    mLastTickMs = PlayClockNow();
    TString level;
    const char* from = "the player's \"CurLevel\"";
    if (TS50::TPrefsDB* prefs = Prefs()) level = prefs->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser);
    if (level.IsEmpty()) {
        level = style.GetString("level", "");
        from = "the window style";
    }
    if (level.IsEmpty()) level = kDefaultLevel;
    mLevel = CheckedLevel(level, from);
    // A player who has not changed scene yet has no "CurLevel": stored now (uncommitted), so that every commit from
    // here on names the scene its progress belongs to.
    if (TS50::TPrefsDB* prefs = Prefs()) {
        if (std::strcmp(prefs->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser).CStr(), mLevel.CStr()) != 0)
            prefs->SetString("CurLevel", mLevel, TS50::TPrefsDB::kCurrentUser, false);
    }

    static TS50::TPrefsDB sNoPrefs(false, "");
    mItems = std::make_unique<GameItems>(Prefs() ? *Prefs() : sNoPrefs);
    DebugOut("GameItems Init...");
    AmbientSounds::Load(mLevel, mAmbient);
    mAmbient->Update();
    BuildScene(mLevel, mImages, mLogic);

    if (auto sound = TS50::TSound::Get(ChapterMusic(mLevel), true)) mMusic = sound->Play(true, 1.0f);

    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) {
        mBindings.Bind(*manager->GetScript(), "SendGameMessage", this, &TGame::SendGameMessage);
        mBindings.Bind(*manager->GetScript(), "doTip", this, &TGame::doTip);
    }
    StartTimer(kTickMs, 1);
    if (TS50::TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
    mSparkFx = CreateFxSprite(1, kSparkEffect);
    TWindow::Init(style);
}

void TGame::BuildScene(const TString& level, std::unique_ptr<LevelImages>& images, std::unique_ptr<LevelLogic>& logic) {
    static TS50::TPrefsDB sNoPrefs(false, "");
    images = std::make_unique<LevelImages>(MakeLevelDir(level));
    DebugOut("LevelImages Init...");
    // The scene's compiled script, when it has one, runs in place of its Lua.
    logic = std::make_unique<LevelLogic>(MakeLevelDir(level), *images, this, mItems.get(),
                                         Prefs() ? *Prefs() : sNoPrefs, MakeSceneScript(MakeLevelDir(level)));
    DebugOut("LevelLogic Init...");
}

void TGame::Draw() {
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (!renderer || !mItems) return;
    TS50::TBegin2dGuard block(renderer->Begin2d());
    mDrawing = true;
    MinigameBase* puzzle = mMinigame.get();
    if (!puzzle || puzzle->smallFrame) {
        mSky->Draw();
        if (mImages) mImages->DrawAll();
    }
    if (mSliding && mNextImages) mNextImages->DrawAll();
    if (!puzzle && !mSliding && mLogic) {
        if (const char* icon = LevelLogic::HoverIcon(mLogic->GetHoverKind())) {
            if (auto texture = mAssets.Get<TS50::TTexture>(icon, TS50::kTextureLookup)) {
                texture->DrawSprite(static_cast<float>(mPointer[0] + 26), static_cast<float>(mPointer[1] + 40), 1.0f,
                                    1.0f, mHintAngle, 0);
            }
        }
    }
    if (puzzle) puzzle->Draw();
    if (mItems && (!puzzle || puzzle->showInventory)) mItems->DrawPanel(mPointer[0], mPointer[1]);
    if (mSparkFx) {
        const TVec2 offset = mImages ? mImages->offset : TVec2();
        mSparkFx->particleOffset = TS50::TVec3(offset.x * 2.0f, offset.y * 2.0f, 0.0f);
        mSparkFx->Draw(TS50::TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1);
    }
    if (mClickFx && mClickCountdown >= 0) mClickFx->Draw(TS50::TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1);
    if (mFrame) mFrame->Draw(512.0f, 384.0f);
    if (puzzle) {
        if (!puzzle->helpTexture || puzzle->helpShown) {
            if (mTipGlass) mTipGlass->DrawSprite(kTipGlassX, kTipGlassY, 1.0f, 1.0f, 0.0f, 0);
        }
    } else if (mLogic) {
        mLogic->GetTips().Draw();
    }
    if (mLogic) {
        // An item taken just before a puzzle opened goes on to its slot over the puzzle.
        if (FlyingItems* flying = mLogic->GetFlyingItems()) flying->Draw();
        if (!puzzle) mLogic->UpdateTimers();
    }
    mDrawing = false;
}

bool TGame::OnTimer() {
    const int now = PlayClockNow();
    const int elapsed = now - mLastTickMs;
    mLastTickMs = now;
    if (!mItems) return false;
    if (mCommitClock->GetTime() >= kCommitMs) {
        CommitProgress();
        mCommitClock->Reset();
        mCommitClock->Start();
    }
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) manager->Invalidate();
    if (TS50::TGameState* state = TS50::GetGameState(); state && state->QueryJumpToMenu()) {
        SendGameMessage("quit");
        return false;
    }
    // A puzzle the next scene's start asked for waits for its scene to become the current one.
    if (mMinigamePending && !mSliding) {
        mMinigamePending = false;
        StartMinigame(mPendingClass, mPendingArgs);
    }
    if (mChangePending) {
        mChangePending = false;
        StartChange(mPendingLevel, mPendingDx, mPendingDy);
    }
    // Before the slide step: the tick that ends a slide does no more than that.
    ReleaseRetiredPart();
    if (mSliding) SlideStep(elapsed);
    mHintAngle += 0.05f;
    if (mFrame) mFrame->Measure();
    if (!mItems) return false;
    TickMinigame();
    if (!mItems) return false;
    mItems->Update();
    if (mLogic) {
        if (FlyingItems* flying = mLogic->GetFlyingItems()) flying->Update();
        mLogic->GetTips().Update();
    }
    UpdateTipButton();
    if (mImages) mImages->Update();
    if (mSliding && mNextImages) mNextImages->Update();
    --mClickCountdown;
    if (mAmbient) mAmbient->Update();
    if (mQuitClock->GetTime() >= kQuitDelayMs) {
        TearDown();
        ReturnToMenu();
        return false;
    }
    return true;
}

void TGame::UpdateTipButton() {
    TS50::TWindow* parent = GetParent();
    TS50::TWindow* tip = parent ? parent->FindChild("tip") : nullptr;
    if (!tip || (!mLogic && !mMinigame)) return;
    ShowTipButton(*tip, mMinigame ? mMinigame->helpTexture && !mMinigame->helpShown
                                  : mLogic->GetTips().count >= LevelTips::kMaxCount);
}

void TGame::SlideStep(int elapsedMs) {
    mSlidePhase += std::min(static_cast<float>(std::max(elapsedMs, 0)) * kSlideStepPerMs, kSlideStepMost);
    if (mSlidePhase >= kPi) {
        EndSlide();
        return;
    }
    const float k = 0.5f + 0.5f * std::cos(mSlidePhase);
    // Whole pixels: a picture between pixels is filtered on every texel, which costs the software renderer a slower
    // path for the same look; the two scenes keep abutting since the slide vector is whole too.
    const TVec2 moved(-mSlideVector.x * (1.0f - k), -mSlideVector.y * (1.0f - k));
    const TVec2 out(std::round(moved.x), std::round(moved.y));
    mImages->offset = out;
    mLogic->GetTips().screenOffset = out;
    mNextImages->offset = TVec2(out.x + mSlideVector.x, out.y + mSlideVector.y);
    mSky->SetSlide(TVec2(std::round(moved.x * 0.5f), std::round(moved.y * 0.5f)));
}

void TGame::EndSlide() {
    mSliding = false;
    mSlidePhase = 0.0f;
    // The new scene takes the slots first: timers the old logic fires as it goes must find the new scene current.
    std::unique_ptr<LevelLogic> oldLogic = std::move(mLogic);
    std::unique_ptr<LevelImages> oldImages = std::move(mImages);
    mImages = std::move(mNextImages);
    mLogic = std::move(mNextLogic);
    mImages->offset = TVec2();
    FinishLogic(*oldLogic);
    // Hints the old scene caught or spent during the slide are stored; the new meter was read before it.
    mLogic->GetTips().ReadStoredCount();
    ReleaseRetired();
    mRetired.logic = std::move(oldLogic);
    mRetired.images = std::move(oldImages);
    mRetired.spark = std::move(mSparkFx);
    // The commit waits for the disk (milliseconds): it comes in the next tick, the first at rest.
    mRetired.commitPending = true;
    mSky->Commit();
    mSparkFx = mNextSparkFx ? std::move(mNextSparkFx) : CreateFxSprite(1, kSparkEffect);
    mNextSparkFx.reset();
}

bool TGame::ReleaseRetiredPart() {
    if (mRetired.commitPending) {
        mRetired.commitPending = false;
        CommitProgress();
        return true;
    }
    // The logic first: it refers to its pictures.
    if (mRetired.logic) {
        mRetired.logic.reset();
        return true;
    }
    if (mRetired.images) {
        if (!mRetired.images->ReleaseLastEffect()) mRetired.images.reset();
        return true;
    }
    if (mRetired.spark) {
        mRetired.spark.reset();
        return true;
    }
    return false;
}

void TGame::actionChangeLevel(TString level, int dx, int dy) {
    if (mTearingDown || !mItems) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused while a scene is torn down",
                                 TS50::EscapeForLog(level)));
        return;
    }
    if (mSliding || mChangePending || mBuildingNext) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused while another change runs",
                                 TS50::EscapeForLog(level)));
        return;
    }
    if (mMinigame || mMinigamePending) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused while the puzzle \"%s\" is open",
                                 TS50::EscapeForLog(level), TS50::EscapeForLog(mMinigameName)));
        return;
    }
    if (IsSceneName(level) && !TS50::FileExists(MakeLevelDir(level) + "/images.lua")) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused: its folder %s is missing", level,
                                 MakeLevelDir(level)));
        return;
    }
    if (mDrawing) {
        // Building a scene waits for its pictures; the draw pass holds the renderer, so the change starts next tick.
        mChangePending = true;
        mPendingLevel = level;
        mPendingDx = dx;
        mPendingDy = dy;
        return;
    }
    StartChange(level, dx, dy);
}

void TGame::StartChange(const TString& wanted, int dx, int dy) {
    const TString level = CheckedLevel(wanted, "a scene change");
    // The change runs from here: the next scene's start, run inside the build, may ask for another change (refused)
    // or a puzzle (opened when the slide ends), and neither may touch the slots being built.
    mBuildingNext = true;
    PlayGameSound("sfxLvlChange");
    AmbientSounds::Load(level, mAmbient);
    mAmbient->Update();
    BuildScene(level, mNextImages, mNextLogic);
    mNextSparkFx = CreateFxSprite(1, kSparkEffect);
    mBuildingNext = false;
    mSlideVector = TVec2(static_cast<float>(dx), static_cast<float>(dy));
    mNextImages->offset = mSlideVector;
    mSliding = true;
    mSlidePhase = 0.0f;
    mSky->Scroll(TVec2(-mSlideVector.x, -mSlideVector.y));
    mLevel = level;
    if (TS50::TPrefsDB* prefs = Prefs()) prefs->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);
}

void TGame::OpenMinigame(const TString& puzzleClass, const MinigameArgs& args) {
    const char* refusal = nullptr;
    if (mTearingDown || !mItems) {
        refusal = "while the scene is torn down";
    } else if (mMinigame || mMinigamePending) {
        refusal = "while another puzzle is open";
    } else if (mSliding || mChangePending) {
        refusal = "while a scene slides in";
    } else if (!IsSceneName(args.name)) {
        refusal = "since its name is not fit for a folder name";
    } else if (!FindMinigameClass(puzzleClass)) {
        refusal = "since its class is not built";
    }
    if (refusal) {
        DebugOut(TString::Format("TGame: puzzle \"%s\" of class %s refused %s", TS50::EscapeForLog(args.name),
                                 TS50::EscapeForLog(puzzleClass), refusal));
        return;
    }
    if (mDrawing || mBuildingNext) {
        // A puzzle loads its pictures; the draw pass holds the renderer, so it opens at the next tick. One the next
        // scene's start asks for belongs over that scene, with its pictures: it opens once the slide has ended.
        if (mBuildingNext) {
            DebugOut(TString::Format("TGame: puzzle \"%s\" opens when the slide to its scene ends",
                                     TS50::EscapeForLog(args.name)));
        }
        mMinigamePending = true;
        mPendingClass = puzzleClass;
        mPendingArgs = args;
        return;
    }
    StartMinigame(puzzleClass, args);
}

void TGame::StartMinigame(const TString& puzzleClass, const MinigameArgs& args) {
    MinigameArgs context = args;
    context.items = mItems.get();
    context.scene = mImages.get();
    mMinigameName = args.name;
    mMinigameClass = puzzleClass;
    mMinigame = FindMinigameClass(puzzleClass)(MakeLevelDir(args.name), context);
    mMinigame->LoadPicturesNow();
    if (!mTipGlass) mTipGlass = mAssets.Get<TS50::TTexture>("qen/tipglass", TS50::kTextureLookup);
    if (mTipGlass && mTipGlass->GetLoadState() == TS50::kAssetNotLoaded) mTipGlass->LoadNow();
}

void TGame::TickMinigame() {
    if (mMinigame && mMinigame->closeRequested) {
        std::unique_ptr<MinigameBase> closing = std::move(mMinigame);
        const bool solved = !closing->HasFailed() && closing->IsSolved();
        closing.reset();
        const TString name = mMinigameName;
        mMinigameName = TString();
        mMinigameClass = TString();
        // A peep view's own scene keeps a meter of its own: the scene's shows what it stored.
        if (mLogic) mLogic->GetTips().ReadStoredCount();
        if (solved && mLogic) mLogic->MinigameFinished(name);
    }
    if (mMinigame) mMinigame->Update();
}

void TGame::DropMinigame() {
    mMinigamePending = false;
    mMinigame.reset();
    mMinigameName = TString();
    mMinigameClass = TString();
}

void TGame::actionQuit(TString level) {
    if (TS50::TPrefsDB* prefs = Prefs()) prefs->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);
    ReturnToMenu();
}

// A chapter's stage is laid once: reaching the chapter's end again after the menu has laid it only moves the player
// on. The pending state is the player's and is committed with the return to the menu, so a crash before the stage
// is laid loses nothing.
void TGame::actionQuitPuzzle(TString level, int n) {
    TS50::TPrefsDB* prefs = Prefs();
    const int laid = prefs ? prefs->GetInt("menuPuzzle", 0, TS50::TPrefsDB::kCurrentUser) : 0;
    if (laid >= n) {
        DebugOut(TString::Format("TGame: the board stage of chapter end %d is laid already; going on to \"%s\"", n,
                                 TS50::EscapeForLog(level)));
        if (prefs) prefs->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);
    } else {
        gMenuPuzzlePending = true;
        if (prefs) {
            prefs->SetInt("menuPuzzle", n - 1, TS50::TPrefsDB::kCurrentUser, false);
            prefs->SetString("NextLevel", level, TS50::TPrefsDB::kCurrentUser, false);
            prefs->SetInt(kMenuPuzzlePendingKey, 1, TS50::TPrefsDB::kCurrentUser, false);
        }
    }
    ReturnToMenu();
}

void TGame::ReturnToMenu() {
    if (mTearingDown) {
        mMenuAfterTeardown = true;
        return;
    }
    CommitProgress();
    if (gPlayerManager) gPlayerManager->QuitToMainMenu();
}

void TGame::SendGameMessage(TString text) {
    if (text == "quitmenu") {
        mQuitClock->Start();
    } else if (text == "quit") {
        TearDown();
        ReturnToMenu();
    }
}

void TGame::doTip() {
    if (mMinigame) {
        // A help page that is not there would show nothing and still take the next click.
        if (mMinigame->helpTexture) mMinigame->helpShown = true;
    } else if (mLogic) {
        // During a slide the scene sliding out is still the current one, and its meter is the one shown.
        mLogic->DoTip();
    }
    if (TS50::TWindow* parent = GetParent()) {
        if (TS50::TWindow* tip = parent->FindChild("tip")) ShowTipButton(*tip, false);
    }
}

void TGame::PlayMusic(const TString& name) {
    auto sound = TS50::TSound::Get(TString::Format("audio/music/%s.ogg?group=1", name), true);
    if (!sound) return;
    if (mMusic) mMusic->Kill(0.0f);
    mMusic = sound->Play(true, 2.0f);
}

void TGame::SetAmbientVolume(const TString& name, float volume) {
    if (mAmbient) mAmbient->SetVolume(name, volume);
}

void TGame::FinishLogic(LevelLogic& logic) {
    const bool outer = !mTearingDown;
    mTearingDown = true;
    logic.Finish();
    if (!outer) return;
    mTearingDown = false;
    if (mMenuAfterTeardown) {
        mMenuAfterTeardown = false;
        ReturnToMenu();
    }
}

void TGame::TearDown() {
    if (mTearingDown || !mItems) return;
    mTearingDown = true;
    // The puzzle first: it may hold the scene's pictures.
    DropMinigame();
    ReleaseRetired();
    mNextLogic.reset();
    mNextImages.reset();
    mNextSparkFx.reset();
    mLogic.reset();
    mImages.reset();
    CommitProgress();
    mItems.reset();
    mSliding = false;
    mChangePending = false;
    mTearingDown = false;
    if (mMenuAfterTeardown) {
        mMenuAfterTeardown = false;
        ReturnToMenu();
    }
}

void TGame::CommitProgress() {
    if (mItems) mItems->SaveTasks();
    if (TS50::TPrefsDB* prefs = Prefs()) prefs->Commit();
}

bool TGame::OnMouseDown(const TS50::TWindowPoint& point) {
    const int p[2] = {point.x, point.y};
    mClickFx = CreateFxSprite(1, "fx/click.lua");
    if (mClickFx) {
        mClickFx->particleOffset = TS50::TVec3(static_cast<float>(mPointer[0]), static_cast<float>(mPointer[1]), 0.0f);
    }
    mClickCountdown = kClickFrames;
    if (mMinigame) {
        if (!mMinigame->helpShown) mMinigame->OnMouseDown(point.x, point.y);
    } else if (!mSliding && mLogic) {
        mLogic->OnClick(p);
    }
    if (mImages) mImages->MouseDown(point.x, point.y);
    if (mItems) mItems->OnPanelClick(point.x, point.y);
    return true;
}

bool TGame::OnMouseMove(const TS50::TWindowPoint& point) {
    mPointer[0] = point.x;
    mPointer[1] = point.y;
    if (mMinigame) {
        if (!mMinigame->helpShown) mMinigame->OnMouseMove(point.x, point.y);
    } else if (!mSliding && mLogic) {
        mLogic->OnMouseMove(mPointer);
    }
    if (mImages) mImages->MouseMove(point.x, point.y);
    return true;
}

bool TGame::OnMouseUp(const TS50::TWindowPoint& point) {
    if (mMinigame) {
        // The release that follows a hint request only puts the help page away.
        if (mMinigame->helpShown) {
            mMinigame->helpShown = false;
        } else {
            mMinigame->OnMouseUp(point.x, point.y);
        }
    }
    if (mImages) mImages->MouseUp(point.x, point.y);
    return true;
}

bool TGame::OnMouseLeave() {
    if (mMinigame && !mMinigame->helpShown) mMinigame->OnMouseLeave();
    return true;
}

bool TGame::OnChar(const TString& text) {
    if (text.GetChar(0) != static_cast<std::uint32_t>(TS50::kKeyEscape)) return false;
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) manager->RunScriptWithWindow(this, kPauseScript);
    return true;
}

}  // namespace Brassmoor
