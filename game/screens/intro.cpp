/*
 * Plays the menu's opening sequence on a timer and hands its loaded pictures on when it closes.
 * The constructor loads everything, OnTimer advances the picture set and watches its clock for the
 * end, and Draw steps the sequence and paints the layers. The sequence works on the picture set
 * that the window owns, so the two share one state.
 */
#include "game/screens/intro.h"

#include <utility>

#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/sound/sound.h"
#include "core/window/windowmanager.h"
#include "game/effects/fxsprite.h"
#include "game/player/playermanager.h"
#include "game/scene/levelimages.h"
#include "game/screens/mainmenu.h"
#include "game/screens/menupuzzleboard.h"
#include "game/screens/menusequence.h"

namespace Brassmoor {

TS50::TWindow* TIntro::Create() { return new TIntro(); }

TIntro::TIntro() {
    mBoard = std::make_unique<MenuPuzzleBoard>(1, MenuPuzzleBoard::kStages - 1, false);
    // The picture set has to exist before the sequence, which is built on it; the members' order
    // also destroys the sequence first.
    mImages = std::make_unique<LevelImages>("levels/menu");
    mSequence = std::make_unique<MenuSequence>(*mImages, "levels/menu/sequence.lua");
    // Asked for now so that they are ready when the menu plays and shows them.
    if (auto music = TS50::TSound::Get(TMainMenu::kMusic, false)) mForMenu.push_back(std::move(music));
    for (const char* name : TMainMenu::kDialogPictures) {
        if (auto picture = TS50::TTexture::Get(name)) mForMenu.push_back(std::move(picture));
    }
}

// The menu made as the intro closes shows the same picture set and cuts its board from the same pictures.
TIntro::~TIntro() {
    // Done in the destructor's body, while the board and picture set still exist. The collected
    // pointers keep the assets loaded after both are gone.
    std::vector<TS50::TAssetPtr> assets = std::move(mForMenu);
    if (mBoard) {
        for (auto& picture : mBoard->GetPictures()) assets.push_back(std::move(picture));
    }
    if (mImages) {
        std::vector<TS50::TString> names;
        mImages->ListImageNames(names);
        for (const TS50::TString& name : names) {
            if (const LevelImages::Image* image = mImages->LookupImage(name); image && image->texture)
                assets.push_back(image->texture);
        }
    }
    TMainMenu::HandOver(std::move(assets));
}

void TIntro::PostChildrenInit(TS50::TWindowStyle& style) {
    StartTimer(kTickMs, 1);
    mSpark = CreateFxSprite(1, "fx/menuspark.lua");
    TWindow::PostChildrenInit(style);
}

bool TIntro::OnTimer() {
    if (!mQuit && mImages->clock->GetTime() >= kQuitMs) {
        // Set even when there is no player manager, so the return is tried once and not on each
        // later tick.
        mQuit = true;
        if (gPlayerManager) gPlayerManager->QuitToMainMenu();
    }
    mImages->Update();
    if (TS50::TWindowManager* manager = TS50::GetWindowManager()) manager->Invalidate();
    return true;
}

void TIntro::Draw() {
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (!renderer) return;
    TS50::TBegin2dGuard block(renderer->Begin2d());
    // The sequence advances per drawn frame, before the pictures are painted, so its changes show
    // in the same frame.
    mSequence->Step();
    // Painted from back to front: later calls cover earlier ones, with the board above the scene
    // once the sequence has finished and the spark on top.
    mImages->DrawImages();
    if (mImages->ropes) mImages->ropes->Draw(mImages->offset);
    mImages->DrawAnimations();
    mImages->DrawFx();
    if (mSequence->IsFinished()) mBoard->Draw();
    if (mSpark) mSpark->Draw(TS50::TDrawSpec(TS50::TVec2(), 1.0f, 1.0f, 0), -1);
}

}  // namespace Brassmoor
