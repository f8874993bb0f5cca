#include "game/screens/mainmenu.h"

#include <algorithm>
#include <utility>

#include "core/base/debuglog.h"
#include "core/prefs/prefsdb.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/sound/sound.h"
#include "core/system/platform.h"
#include "core/window/text.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/game.h"
#include "game/player/playermanager.h"
#include "game/scene/levelimages.h"
#include "game/screens/localised.h"
#include "game/screens/menupuzzleboard.h"
#include "game/screens/menusequence.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TPrefsDB;
using TS50::TString;

bool gFirstMenu = true;

namespace {

constexpr const char* kMenuDir = "levels/menu";
// "extras" (high scores, credits, the movie and the samples) is a button of our menu layout; a layout without it
// loses nothing.
constexpr const char* kButtons[] = {"options", "quit", "changeplayer", "gTextWnd0001", "welcome", "extras"};
constexpr const char* kShareButtons[] = {"share", "twitter", "facebook"};
// The words over the board while a finished chapter's stage waits to be laid: without them the board's loose
// pieces and no button give no clue what to do. A layout without the group shows none.
constexpr const char* kStageHint = "laystage";
constexpr const char* kStageHintText = "laystagetext";
// The words while the first menu's opening plays: right after the intro it looks like more of the intro, so a skip
// would seem not to have worked. A layout without the group shows none.
constexpr const char* kOpeningHint = "opening";

TMainMenu* gCurrentMenu = nullptr;
std::vector<TS50::TAssetPtr> gHandedOver;

TPrefsDB* Prefs() { return gPlayerManager ? gPlayerManager->prefs.get() : nullptr; }

int UserCount() { return Prefs() ? Prefs()->GetUserCount() : 0; }

void SetMenuShown(TS50::TWindow* window, bool shown) {
    if (!window) return;
    const std::uint32_t flags = window->GetFlags();
    window->SetFlags(shown ? flags | TS50::kWindowVisible : flags & ~TS50::kWindowVisible);
}

void SetShownAndEnabled(TS50::TWindow* window, bool on) {
    if (!window) return;
    const std::uint32_t both = TS50::kWindowVisible | TS50::kWindowEnabled;
    window->SetFlags(on ? window->GetFlags() | both : window->GetFlags() & ~both);
}

}  // namespace

TS50::TWindow* TMainMenu::Create() { return new TMainMenu(); }

TMainMenu* TMainMenu::Current() { return gCurrentMenu; }

void TMainMenu::HandOver(std::vector<TS50::TAssetPtr> assets) { gHandedOver = std::move(assets); }

std::size_t TMainMenu::HandedOverCount() { return gHandedOver.size(); }

int TMainMenu::StoredProgress() {
    TPrefsDB* prefs = Prefs();
    const int stored = prefs ? prefs->GetInt("menuPuzzle", 0, TPrefsDB::kCurrentUser) : 0;
    const int kept = std::clamp(stored, 0, MenuPuzzleBoard::kStages);
    if (kept != stored)
        TS50::DebugOut(
            TString::Format("TMainMenu: stored board progress %d is out of range; taken as %d", stored, kept));
    return kept;
}

bool TMainMenu::PendingPiece() {
    TPrefsDB* prefs = Prefs();
    return gMenuPuzzlePending || (prefs && prefs->GetInt(kMenuPuzzlePendingKey, 0, TPrefsDB::kCurrentUser) == 1);
}

int TMainMenu::BoardNumber() const { return StoredProgress() + (PendingPiece() ? 1 : 0); }

TMainMenu::TMainMenu() {
    if (TS50::TWindowManager* manager = TS50::GetWindowManager(); manager && manager->GetScript()) {
        TS50::TWindowScript& script = *manager->GetScript();
        mBindings.Bind(script, "SendMenuMessage", this, &TMainMenu::SendMenuMessage);
        mBindings.Bind(script, "SetWelcomeName", this, &TMainMenu::SetWelcomeName);
        mBindings.Bind(script, "UpdatePuzzle", this, &TMainMenu::UpdatePuzzle);
        mBindings.Bind(script, "SendGameMessage", this, &TMainMenu::SendGameMessage);
        mBindings.Bind(script, "GoBlack", this, &TMainMenu::GoBlack);
    }
    gCurrentMenu = this;
    // A player chosen, made or deleted over the menu shows at once, in the frame the dialog closes: the script's
    // SetWelcomeName after the dialog comes a frame later.
    if (gPlayerManager) {
        gPlayerManager->playerChanged = [] {
            if (TMainMenu* menu = Current()) menu->SetWelcomeName();
        };
    }
    const int number = BoardNumber();
    mImages = std::make_unique<LevelImages>(kMenuDir);
    if (gFirstMenu) {
        if (UserCount() > 0) {
            // A stage still pending from an earlier run is laid loose here too: built complete, the board would
            // have no loose piece, and the first tick would take the stage as laid.
            mBoard = std::make_unique<MenuPuzzleBoard>(0, number, PendingPiece());
            mSequence = std::make_unique<MenuSequence>(*mImages, "levels/menu/sshort.lua");
        } else {
            mBoard = std::make_unique<MenuPuzzleBoard>(1, MenuPuzzleBoard::kStages - 1, false);
            mSequence = std::make_unique<MenuSequence>(*mImages, "levels/menu/slong.lua");
        }
    } else {
        mBoard = std::make_unique<MenuPuzzleBoard>(0, number, PendingPiece());
        if (AniAnimation* still = mImages->LoadAnimation("intro_final2")) {
            still->time = 0;
            still->playing = true;
        }
    }
    if (auto sound = TS50::TSound::Get(kMusic, false)) mMusic = sound->Play(false, 2.0f);
    mButtonsShown = true;
    mImages->ResetAnimations();
    mRefreshTask = std::make_unique<RefreshPuzzle>(*this);
    if (TS50::TPlatform* platform = TS50::GetPlatform()) platform->AddDeviceResetTask(mRefreshTask.get());
}

TMainMenu::~TMainMenu() {
    if (gCurrentMenu == this) gCurrentMenu = nullptr;
    if (TS50::TPlatform* platform = TS50::GetPlatform()) platform->RemoveDeviceResetTask(mRefreshTask.get());
    mRefreshTask.reset();
    mBoard.reset();
    mSequence.reset();
    mImages.reset();
    if (mMusic) mMusic->Kill(2.0f);
}

void TMainMenu::Init(TS50::TWindowStyle& style) {
    gFirstMenu = false;
    TWindow::Init(style);
}

void TMainMenu::ApplyPlayState() {
    TPrefsDB* prefs = Prefs();
    const bool inGame = prefs && prefs->GetInt("logicScript_PlayerInGame", 0, TPrefsDB::kCurrentUser) == 1;
    SetShownAndEnabled(FindChild("continue"), inGame);
    SetShownAndEnabled(FindChild("gamemode2"), !inGame);
}

void TMainMenu::ShowButtons(bool shown) {
    for (const char* name : kButtons) SetMenuShown(FindChild(name), shown);
    if (FindChild("share")) {
        for (const char* name : kShareButtons) SetMenuShown(FindChild(name), shown);
    }
}

void TMainMenu::PostChildrenInit(TS50::TWindowStyle& style) {
    ApplyPlayState();
    if (mSequence || PendingPiece()) {
        SetMenuShown(FindChild("continue"), false);
        SetMenuShown(FindChild("gamemode2"), false);
        ShowButtons(false);
        mButtonsShown = false;
    }
    // The hint only tells; presses go through it to the board's pieces.
    for (const char* words : {kStageHint, kOpeningHint}) {
        if (TS50::TWindow* hint = FindChild(words)) hint->SetFlags(hint->GetFlags() & ~TS50::kWindowEnabled);
    }
    SetMenuShown(FindChild(kOpeningHint), OpeningPlays());
    StartTimer(kTickMs, 1);
    SetWelcomeName();
    TWindow::PostChildrenInit(style);
    mSpark = CreateFxSprite(1, "fx/menuspark.lua");
    // The picture set, the board, the music and the dialog's windows now hold what they took of the handed-over
    // assets.
    gHandedOver.clear();
}

bool TMainMenu::OnTimer() {
    if (!mButtonsShown) {
        int delay = kRevealMs;
        if (UserCount() == 0) {
            delay = kFirstStartRevealMs;
            if (!mIntroSoundPlayed && mImages->clock->GetTime() > kIntroSoundMs) {
                PlayGameSound("Intro");
                mIntroSoundPlayed = true;
            }
        }
        if (mStageLaid) delay = 0;
        if (mBoard && mBoard->LooseCount() == 0 && PendingPiece()) {
            // The buttons come with the next tick: the commit waits for the disk, and the welcome builds the board
            // again.
            mLaidChapter = BoardNumber();
            mStageDoneLeftMs = kStageDoneMs;
            CompleteStage();
            mStageLaid = true;
        } else if (mImages->clock->GetTime() >= delay && !PendingPiece()) {
            mButtonsShown = true;
            ApplyPlayState();
            ShowButtons(true);
            SetWelcomeName();
        }
    }
    if (mStageDoneLeftMs > 0) mStageDoneLeftMs -= kTickMs;
    ShowStageHint();
    SetMenuShown(FindChild(kOpeningHint), OpeningPlays());
    mImages->Update();
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) manager->Invalidate();
    return true;
}

// The stage is laid: the progress and the next scene are stored and committed at once, so that a crash now can
// neither lose the chapter nor lay its stage a second time.
void TMainMenu::CompleteStage() {
    PlayGameSound("PuzzleDone");
    gMenuPuzzlePending = false;
    TPrefsDB* prefs = Prefs();
    if (!prefs) return;
    prefs->SetInt(kMenuPuzzlePendingKey, 0, TPrefsDB::kCurrentUser, false);
    prefs->SetInt("menuPuzzle", std::min(StoredProgress() + 1, MenuPuzzleBoard::kStages), TPrefsDB::kCurrentUser,
                  false);
    prefs->SetString("CurLevel", prefs->GetString("NextLevel", TGame::kDefaultLevel, TPrefsDB::kCurrentUser),
                     TPrefsDB::kCurrentUser, false);
    prefs->Commit();
}

void TMainMenu::Draw() {
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (!renderer) return;
    TS50::TBegin2dGuard block(renderer->Begin2d());
    mImages->DrawImages();
    if (mImages->ropes) mImages->ropes->Draw(mImages->offset);
    mImages->DrawAnimations();
    mImages->DrawFx();
    if (mSequence) mSequence->Step();
    if (BoardShown()) mBoard->Draw();
    if (mSpark) mSpark->Draw(TS50::TDrawSpec(TS50::TVec2(), 1.0f, 1.0f, 0), -1);
}

void TMainMenu::SendMenuMessage(TString name) {
    const char* page = name == "twitter" ? kTwitterPage : name == "facebook" ? kFacebookPage : nullptr;
    if (!page) return;
    if (TS50::TPlatform* platform = TS50::GetPlatform()) platform->OpenURL(page);
}

void TMainMenu::SetWelcomeName() {
    if (UserCount() == 0) {
        SetMenuShown(FindChild("welcome"), false);
        if (TS50::TWindow* change = FindChild("changeplayer"))
            change->SetFlags(change->GetFlags() & ~TS50::kWindowEnabled);
    } else if (auto* welcome = TS50::CheckedCast<TS50::TText>(FindChild("welcome"))) {
        // A player stored without a name (an old or damaged save) is welcomed without one, not as "Welcome, !".
        const TString name = gPlayerManager->GetCurrentUserName();
        welcome->SetText(name.IsEmpty() ? Localised("welcome_noname", name, TString("Welcome!"))
                                        : Localised("welcome", name, TString("Welcome, ") + name));
    }
    // The menu stands under the player choice, so the player may change while its buttons are shown: they then
    // follow the new player, and a stage that player still has to lay hides them again until it is laid.
    if (mButtonsShown && UserCount() > 0) {
        SetMenuShown(FindChild("welcome"), true);
        if (TS50::TWindow* change = FindChild("changeplayer"))
            change->SetFlags(change->GetFlags() | TS50::kWindowEnabled);
    }
    if (mButtonsShown && PendingPiece()) {
        SetMenuShown(FindChild("continue"), false);
        SetMenuShown(FindChild("gamemode2"), false);
        ShowButtons(false);
        mButtonsShown = false;
    }
    if (mButtonsShown) ApplyPlayState();
    UpdatePuzzle();
    ShowStageHint();
}

// Shown while the board with a pending stage is drawn, with the number of the chapter just finished (the stage's);
// once its last piece is home, the same place says for a while that the chapter's part, or the whole picture, is
// complete, beside the buttons.
void TMainMenu::ShowStageHint() {
    TS50::TWindow* hint = FindChild(kStageHint);
    if (!hint) return;
    const bool laying = !mButtonsShown && PendingPiece() && BoardShown();
    const bool laid = !laying && mStageDoneLeftMs > 0 && BoardShown();
    const bool shown = laying || laid;
    if (auto* text = TS50::CheckedCast<TS50::TText>(FindChild(kStageHintText)); text && shown) {
        const TString number = TString::Format("%d", laying ? BoardNumber() : mLaidChapter);
        const bool whole = mLaidChapter >= MenuPuzzleBoard::kStages - 1;
        const TString words =
            laying  ? Localised("MENU_LAYSTAGE", number,
                                TString("Chapter ") + number +
                                    TString(" is done. Drag the loose pieces into the empty places marked ") + number +
                                    TString("."))
            : whole ? Localised("MENU_PICTUREDONE", number,
                                TString("Chapter ") + number + TString("'s part completes the picture: it is whole."))
                    : Localised("MENU_STAGEDONE", number,
                                TString("Chapter ") + number + TString("'s part of the picture is complete."));
        // Set only when it changes: each new text makes its picture anew.
        if (text->GetText() != words) text->SetText(words);
    }
    SetMenuShown(hint, shown);
}

void TMainMenu::UpdatePuzzle() {
    if (mBoard && mBoard->GetMode() == 1) return;
    mBoard = std::make_unique<MenuPuzzleBoard>(0, BoardNumber(), PendingPiece());
}

void TMainMenu::RebuildPuzzle() {
    if (!mBoard) return;
    mBoard = std::make_unique<MenuPuzzleBoard>(0, BoardNumber(), PendingPiece());
}

void TMainMenu::GoBlack() {
    SetFlags(GetFlags() & ~TS50::kWindowVisible);
    OnTimer();
}

bool TMainMenu::OpeningPlays() const { return !mButtonsShown && mSequence && !mSequence->IsFinished(); }

bool TMainMenu::BoardShown() const { return mBoard && (!mSequence || mSequence->IsFinished()); }

// Only a drawn board takes the mouse: during the opening its pieces cannot be seen, so none is taken or laid.
bool TMainMenu::OnMouseDown(const TS50::TWindowPoint& point) {
    if (!PendingPiece() || !BoardShown()) return false;
    mBoard->SetHeld(mBoard->GrabPiece(point.x, point.y));
    mBoard->SetLastMouse(point.x, point.y);
    return false;
}

bool TMainMenu::OnMouseMove(const TS50::TWindowPoint& point) {
    if (PendingPiece() && BoardShown()) mBoard->DragPiece(point.x, point.y);
    return false;
}

bool TMainMenu::OnMouseUp(const TS50::TWindowPoint&) {
    if (PendingPiece() && BoardShown()) mBoard->PlacePiece();
    return false;
}

}  // namespace Brassmoor
