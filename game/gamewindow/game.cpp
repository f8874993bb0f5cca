#include "game/gamewindow/game.h"

#include <cstring>

#include "core/base/debuglog.h"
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
#include "game/scene/world/sky.h"
#include "game/scripts/scenescripts.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;
using TS50::TVec2;

bool gMenuPuzzlePending = false;

namespace {

TGame* gCurrentGame = nullptr;

// Covers the hint button while a puzzle without a help page, or with its help page shown, is open.
constexpr float kTipGlassX = 983.5f;
constexpr float kTipGlassY = 40.5f;

TS50::TPrefsDB* Prefs() { return gPlayerManager ? gPlayerManager->prefs.get() : nullptr; }

// The current player's preferences; without a player (tools, some tests), a database that keeps nothing.
TS50::TPrefsDB& PrefsOrNone() {
    static TS50::TPrefsDB sNoPrefs(false, "");
    return Prefs() ? *Prefs() : sNoPrefs;
}

int PlayClockNow() { return gPlayClock ? gPlayClock->GetTime() : 0; }

// Shows or hides the hint button; hidden under the pointer, it lets go of the pointer as the dialogs' own hiding does.
void ShowTipButton(TS50::TWindow& tip, bool shown) {
    if (tip.HasFlag(TS50::kWindowVisible) == shown) return;
    tip.SetVisible(shown);
    if (!shown) tip.OnMouseLeave();
}

}  // namespace

TS50::TWindow* TGame::Create() { return new TGame(); }

TGame* TGame::Current() { return gCurrentGame; }

TGame::TGame() : mSky(std::make_unique<Sky>(PrefsOrNone())), mChange(*this, mScene, *mSky) {
    mAssets.SetAutoLoad(true);
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) {
        mBindings.Bind(*manager->GetScript(), "UpdatePuzzle", this, &TGame::UpdatePuzzle);
    }
    // Started when the first scene shows: the minute between commits is the player's.
    mCommitClock = TS50::MakeClock();
    mQuitClock = TS50::MakeClock();
    if (TS50::TGameState* state = TS50::GetGameState()) state->SetStateInt("++PlayedSimpleGame", 0);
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
    mLevel = CheckedSceneName(level, from);
    // A stored scene whose folder is gone would open empty, with no way on, on every Continue.
    if (!SceneExists(mLevel)) {
        const TString instead =
            SceneInPlaceOf(mLevel, PrefsOrNone().GetInt("menuPuzzle", 0, TS50::TPrefsDB::kCurrentUser));
        DebugOut(TString::Format("TGame: scene \"%s\" from %s is missing (no %s/images.lua); opening \"%s\"", mLevel,
                                 from, LevelFolder(mLevel), instead));
        mLevel = instead;
    }
    // A player who has not changed scene yet has no "CurLevel": stored now (uncommitted), so that every commit from
    // here on names the scene its progress belongs to.
    if (TS50::TPrefsDB* prefs = Prefs()) {
        if (std::strcmp(prefs->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser).CStr(), mLevel.CStr()) != 0)
            prefs->SetString("CurLevel", mLevel, TS50::TPrefsDB::kCurrentUser, false);
    }

    // Built a step per tick as the loader has its pictures, so that no frame holds the whole scene; the window shows
    // nothing until it stands. Asked for first: the build waits for its pictures on a schedule, while the window's
    // own pictures (the sky alone is 2 megapixels) are drawn only once the scene stands.
    mChange.Arrive(mLevel);

    mItems = std::make_unique<GameItems>(PrefsOrNone());
    DebugOut("GameItems Init...");
    SwitchAmbient(mLevel);
    // The pointer's hover icons load with the scene, not in the draw that first needs one.
    for (const int kind : {LevelLogic::kHoverSector, LevelLogic::kHoverSectorItem})
        mAssets.Get<TS50::TTexture>(LevelLogic::HoverIcon(kind), TS50::kTextureLookup);
    mSky->AskPicture();
    if (auto frame = mAssets.Get<TS50::TTexture>("qen/main_ui", TS50::kTextureLookup))
        mFrame = std::make_unique<FrameOverlay>(std::move(frame));

    if (auto sound = TS50::TSound::Get(ChapterMusic(mLevel), true)) mMusic = sound->Play(true, 1.0f);

    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) {
        mBindings.Bind(*manager->GetScript(), "SendGameMessage", this, &TGame::SendGameMessage);
        mBindings.Bind(*manager->GetScript(), "doTip", this, &TGame::doTip);
    }
    StartTimer(kTickMs, 1);
    if (TS50::TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
    TWindow::Init(style);
}

void TGame::SwitchAmbient(const TString& level) {
    AmbientSounds::Load(level, mAmbient);
    mAmbient->Update();
}

std::unique_ptr<LevelLogic> TGame::MakeLogic(const TString& level, LevelImages& images, bool startLater) {
    // The scene's compiled script, when it has one, runs in place of its Lua.
    return std::make_unique<LevelLogic>(LevelFolder(level), images, this, mItems.get(), PrefsOrNone(),
                                        MakeSceneScript(LevelFolder(level)),
                                        startLater ? LevelLogic::StartWhen::kLater : LevelLogic::StartWhen::kNow);
}

void TGame::SceneDecided(const TString& level) {
    mLevel = level;
    if (TS50::TPrefsDB* prefs = Prefs()) prefs->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);
}

void TGame::Draw() {
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (!renderer || !mItems || !mShown) return;
    TS50::TBegin2dGuard block(renderer->Begin2d());
    mDrawing = true;
    MinigameBase* puzzle = mPuzzle.Get();
    if (!puzzle || puzzle->smallFrame) {
        mSky->Draw();
        if (mScene.images) mScene.images->DrawAll();
    }
    mChange.DrawNext();
    if (!puzzle && !IsChanging() && mScene.logic) {
        if (const char* icon = LevelLogic::HoverIcon(mScene.logic->GetHoverKind())) {
            if (auto texture = mAssets.Get<TS50::TTexture>(icon, TS50::kTextureLookup)) {
                texture->DrawSprite(static_cast<float>(mPointer[0] + 26), static_cast<float>(mPointer[1] + 40), 1.0f,
                                    1.0f, mHintAngle, 0);
            }
        }
    }
    if (puzzle) {
        puzzle->DrawBacking();
        puzzle->Draw();
    }
    if (mItems && (!puzzle || puzzle->showInventory)) mItems->DrawPanel(mPointer[0], mPointer[1]);
    if (mScene.spark) {
        const TVec2 offset = mScene.images ? mScene.images->offset : TVec2();
        mScene.spark->particleOffset = TS50::TVec3(offset.x * 2.0f, offset.y * 2.0f, 0.0f);
        mScene.spark->Draw(TS50::TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1);
    }
    if (mClickFx && mClickCountdown >= 0) mClickFx->Draw(TS50::TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1);
    if (mFrame) mFrame->Draw(512.0f, 384.0f);
    if (puzzle) {
        if (!puzzle->helpTexture || puzzle->helpShown) {
            if (mTipGlass) mTipGlass->DrawSprite(kTipGlassX, kTipGlassY, 1.0f, 1.0f, 0.0f, 0);
        }
    } else if (mScene.logic) {
        mScene.logic->GetTips().Draw();
    }
    if (mScene.logic) {
        // An item taken just before a puzzle opened goes on to its slot over the puzzle.
        if (FlyingItems* flying = mScene.logic->GetFlyingItems()) flying->Draw();
        if (!TimersWait()) mScene.logic->UpdateTimers();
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
    if (mPuzzle.GetPhase() == PuzzleHost::Phase::kPending && !IsChanging()) mPuzzle.LoadPending();
    // A puzzle's first tick is the one after it opens, as for one opened between ticks.
    const bool opened = mPuzzle.LoadStep(mItems.get(), mScene.images.get());
    if (opened) {
        LoadTipGlass();
        if (mScene.logic) mScene.logic->HideMessages();
    }
    mChange.Tick(elapsed);
    // The first scene shows whole: with the puzzle its start asked for, once that has opened.
    if (!mShown && !IsChanging() &&
        (mPuzzle.GetPhase() == PuzzleHost::Phase::kClosed || mPuzzle.GetPhase() == PuzzleHost::Phase::kOpen)) {
        mShown = true;
        mCommitClock->Start();
    }
    mHintAngle += 0.05f;
    if (mFrame) mFrame->Measure();
    if (!mItems) return false;
    if (!opened) mPuzzle.Tick(mScene.logic.get());
    if (!mItems) return false;
    mItems->Update();
    if (mScene.logic) {
        if (FlyingItems* flying = mScene.logic->GetFlyingItems()) flying->Update();
        mScene.logic->GetTips().Update();
    }
    UpdateTipButton();
    if (mScene.images) mScene.images->Update();
    mChange.UpdateNext();
    --mClickCountdown;
    if (mAmbient) mAmbient->Update();
    if (mQuitClock->GetTime() >= kQuitDelayMs) {
        TearDown();
        ReturnToMenu();
        return false;
    }
    return true;
}

bool TGame::TimersWait() const {
    // From the moment a puzzle is asked for, as when it opened at once: a puzzle or a change a timer asked for while
    // it loads would be refused and lost. One the next scene's start asked for waits for the slide's end, and the
    // scene sliding out keeps its timers until then.
    switch (mPuzzle.GetPhase()) {
        case PuzzleHost::Phase::kClosed:
            return false;
        case PuzzleHost::Phase::kPending:
            return !IsChanging();
        case PuzzleHost::Phase::kLoading:
        case PuzzleHost::Phase::kOpen:
            break;
    }
    return true;
}

void TGame::UpdateTipButton() {
    TS50::TWindow* parent = GetParent();
    TS50::TWindow* tip = parent ? parent->FindChild("tip") : nullptr;
    MinigameBase* puzzle = mPuzzle.Get();
    if (!tip || (!mScene.logic && !puzzle)) return;
    ShowTipButton(*tip, puzzle ? puzzle->helpTexture && !puzzle->helpShown
                               : mScene.logic->GetTips().count >= LevelTips::kMaxCount);
}

void TGame::actionChangeLevel(TString level, int dx, int dy) {
    if (mTeardown != Teardown::kNone || !mItems) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused while a scene is torn down",
                                 TS50::EscapeForLog(level)));
        return;
    }
    if (mChange.GetPhase() != SceneChange::Phase::kIdle) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused while another change runs",
                                 TS50::EscapeForLog(level)));
        return;
    }
    if (mPuzzle.GetPhase() != PuzzleHost::Phase::kClosed) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused while the puzzle \"%s\" is open",
                                 TS50::EscapeForLog(level), TS50::EscapeForLog(mPuzzle.GetAskedName())));
        return;
    }
    if (IsSceneName(level) && !SceneExists(level)) {
        DebugOut(TString::Format("TGame: change to scene \"%s\" refused: its folder %s is missing", level,
                                 LevelFolder(level)));
        return;
    }
    if (mDrawing) {
        // Building a scene waits for its pictures; the draw pass holds the renderer, so the change starts next tick.
        mChange.Ask(level, dx, dy);
        return;
    }
    mChange.Start(level, dx, dy);
}

void TGame::OpenMinigame(const TString& puzzleClass, const MinigameArgs& args) {
    const char* refusal = nullptr;
    const SceneChange::Phase change = mChange.GetPhase();
    if (mTeardown != Teardown::kNone || !mItems) {
        refusal = "while the scene is torn down";
    } else if (mPuzzle.GetPhase() != PuzzleHost::Phase::kClosed) {
        refusal = "while another puzzle is open";
    } else if (change == SceneChange::Phase::kSliding || change == SceneChange::Phase::kAsked) {
        refusal = "while a scene slides in";
    } else if (change == SceneChange::Phase::kBuilding) {
        refusal = "while the next scene is built";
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
    const bool starting = change == SceneChange::Phase::kStarting;
    if (mDrawing || starting) {
        // A puzzle loads its pictures; the draw pass holds the renderer, so it starts loading at the next tick. One
        // the next scene's start asks for belongs over that scene, with its pictures: it waits for the slide's end.
        if (starting) {
            DebugOut(TString::Format("TGame: puzzle \"%s\" opens when the slide to its scene ends",
                                     TS50::EscapeForLog(args.name)));
        }
        mPuzzle.Defer(puzzleClass, args);
        return;
    }
    mPuzzle.Load(puzzleClass, args);
}

void TGame::LoadTipGlass() {
    if (!mTipGlass) mTipGlass = mAssets.Get<TS50::TTexture>("qen/tipglass", TS50::kTextureLookup);
    if (mTipGlass && mTipGlass->GetLoadState() == TS50::kAssetNotLoaded) mTipGlass->LoadNow();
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
    if (mTeardown != Teardown::kNone) {
        mTeardown = Teardown::kUnderWayThenMenu;
        return;
    }
    mLeaving = true;
    CommitProgress();
    if (gPlayerManager) gPlayerManager->QuitToMainMenu();
}

void TGame::SendGameMessage(TString text) {
    if (text == "quitmenu") {
        mLeaving = true;
        mQuitClock->Start();
    } else if (text == "quit") {
        TearDown();
        ReturnToMenu();
    }
}

void TGame::doTip() {
    if (MinigameBase* puzzle = mPuzzle.Get()) {
        // A help page that is not there would show nothing and still take the next click.
        if (puzzle->helpTexture) puzzle->helpShown = true;
    } else if (mScene.logic) {
        // During a slide the scene sliding out is still the current one, and its meter is the one shown.
        mScene.logic->DoTip();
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
    if (mTeardown != Teardown::kNone) {
        logic.Finish();
        return;
    }
    mTeardown = Teardown::kUnderWay;
    logic.Finish();
    const bool menu = mTeardown == Teardown::kUnderWayThenMenu;
    mTeardown = Teardown::kNone;
    if (menu) ReturnToMenu();
}

void TGame::TearDown() {
    if (mTeardown != Teardown::kNone || !mItems) return;
    mTeardown = Teardown::kUnderWay;
    // The puzzle first: it may hold the scene's pictures.
    mPuzzle.Drop();
    mChange.Drop();
    mScene.logic.reset();
    mScene.images.reset();
    CommitProgress();
    mItems.reset();
    const bool menu = mTeardown == Teardown::kUnderWayThenMenu;
    mTeardown = Teardown::kNone;
    if (menu) ReturnToMenu();
}

void TGame::WriteProgress() {
    if (mItems) mItems->SaveTasks();
}

void TGame::CommitProgress() {
    WriteProgress();
    if (TS50::TPrefsDB* prefs = Prefs()) prefs->Commit();
}

bool TGame::SettleUnder(int point[2]) {
    if (!IsSliding() || !mChange.GetNext().images) return false;
    const TVec2 drawn = mChange.GetNext().images->offset;
    const float x = static_cast<float>(point[0]) - drawn.x, y = static_cast<float>(point[1]) - drawn.y;
    if (x < 0.0f || y < 0.0f || x >= kSceneWidth || y >= kSceneHeight) return false;
    mChange.Settle();
    point[0] = static_cast<int>(x);
    point[1] = static_cast<int>(y);
    return true;
}

bool TGame::OnMouseDown(const TS50::TWindowPoint& point) {
    if (!mShown) return true;
    mPressIgnored = false;
    mPressShift[0] = mPressShift[1] = 0;
    // The player waits for the puzzle asked for: the scene under it would act on the click, and its change would be
    // refused with the click half done.
    if (PuzzleAsked()) {
        mPressIgnored = true;
        return true;
    }
    int p[2] = {point.x, point.y};
    mClickFx = CreateFxSprite(1, "fx/click.lua");
    if (mClickFx) {
        mClickFx->particleOffset = TS50::TVec3(static_cast<float>(mPointer[0]), static_cast<float>(mPointer[1]), 0.0f);
    }
    mClickCountdown = kClickFrames;
    const TString arriving = mLevel;
    if (MinigameBase* puzzle = mPuzzle.Get()) {
        if (!puzzle->helpShown) puzzle->OnMouseDown(point.x, point.y);
    } else if (SettleUnder(p)) {
        // The old logic's last timers ran in the slide's end. What they decided stands (a chapter's end has stored
        // the player's next scene and asked for the menu): the click would undo it from the new scene.
        if (!NothingDecidedIn(arriving)) {
            mPressIgnored = true;
            return true;
        }
        mScene.logic->OnClick(p);
    } else if (!IsChanging() && mScene.logic) {
        mScene.logic->OnClick(p);
    }
    mPressShift[0] = p[0] - point.x;
    mPressShift[1] = p[1] - point.y;
    if (mScene.images) mScene.images->MouseDown(p[0], p[1]);
    if (mItems) mItems->OnPanelClick(point.x, point.y);
    return true;
}

bool TGame::PuzzleAsked() const {
    const PuzzleHost::Phase phase = mPuzzle.GetPhase();
    return phase == PuzzleHost::Phase::kLoading || (phase == PuzzleHost::Phase::kPending && !IsChanging());
}

bool TGame::NothingDecidedIn(const TString& level) const {
    return mItems && mScene.logic && !mLeaving && !IsChanging() && mPuzzle.GetPhase() == PuzzleHost::Phase::kClosed &&
           mLevel == level;
}

bool TGame::OnMouseMove(const TS50::TWindowPoint& point) {
    mPointer[0] = point.x;
    mPointer[1] = point.y;
    if (!mShown) return true;
    if (MinigameBase* puzzle = mPuzzle.Get()) {
        if (!puzzle->helpShown) puzzle->OnMouseMove(point.x, point.y);
    } else if (!IsChanging() && mScene.logic) {
        mScene.logic->OnMouseMove(mPointer);
    }
    if (mScene.images) mScene.images->MouseMove(point.x, point.y);
    return true;
}

bool TGame::OnMouseUp(const TS50::TWindowPoint& point) {
    if (!mShown) return true;
    if (mPressIgnored) {
        mPressIgnored = false;
        return true;
    }
    if (MinigameBase* puzzle = mPuzzle.Get()) {
        // The release that follows a hint request only puts the help page away.
        if (puzzle->helpShown) {
            puzzle->helpShown = false;
        } else {
            puzzle->OnMouseUp(point.x, point.y);
        }
    }
    if (mScene.images) mScene.images->MouseUp(point.x + mPressShift[0], point.y + mPressShift[1]);
    mPressShift[0] = mPressShift[1] = 0;
    return true;
}

bool TGame::OnMouseLeave() {
    MinigameBase* puzzle = mPuzzle.Get();
    if (puzzle && !puzzle->helpShown) puzzle->OnMouseLeave();
    return true;
}

bool TGame::OnChar(const TString& text) {
    if (text.GetChar(0) != static_cast<std::uint32_t>(TS50::kKeyEscape)) return false;
    // As a click does, the key waits for the first scene: the pause dialog would open over a black window.
    if (!mShown) return true;
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) manager->RunScriptWithWindow(this, kPauseScript);
    return true;
}

}  // namespace Brassmoor
