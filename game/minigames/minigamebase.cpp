/*
 * Provides what the puzzles share: two frames, a help picture, mouse routing and the closing
 * protocol. Mouse events go to the current frame's buttons, the puzzle's own pictures and the
 * OnPress, OnMove and OnRelease hooks, whose answer is returned. Closing is only requested through
 * closeRequested, by a button or by Fail. SetDone records success and exchanges the close button
 * for the done button.
 */
#include "game/minigames/minigamebase.h"

#include <string>

#include "core/base/debuglog.h"
#include "core/render/texture.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

// Keeps only the last path part: "levels/astro" gives "help/astro", and a name without a slash is
// used whole.
TString MinigameHelpName(const TString& dir) {
    const std::string path = dir.CStr();
    const std::string::size_type slash = path.rfind('/');
    return TString(("help/" + (slash == std::string::npos ? path : path.substr(slash + 1))).c_str());
}

MinigameBase::MinigameBase(const TString& folder) : dir(folder) {
    images = std::make_unique<LevelImages>(dir);
    frameSmall = std::make_unique<LevelImages>(kSmallFrameDir);
    frameSmall->AddButton("bclose", this);
    frameBig = std::make_unique<LevelImages>(kBigFrameDir);
    frameBig->AddButton("bclose", this);
    helpTexture = TS50::TTexture::Get(MinigameHelpName(dir), TS50::TAssetNameSource::kData);
}

MinigameBase::~MinigameBase() = default;

void MinigameBase::OnButton(TString name) {
    if (name == "bclose" || name == "bdone") {
        closeRequested = true;
        PlayGameSound("sfxMgButton");
    }
}

void MinigameBase::Draw() {
    CurrentFrame().DrawAll();
    DrawHelp();
}

void MinigameBase::DrawBacking() {
    if (!smallFrame || !backed) return;
    // The veil is drawn before the back so that the back lies over it; either may be absent.
    if (const LevelImages::Image* veil = frameSmall->LookupImage("veil"); veil && veil->texture)
        veil->texture->DrawSprite(veil->pos.x, veil->pos.y, 1.0f, 1.0f, 0.0f, 0);
    if (const LevelImages::Image* back = frameSmall->LookupImage("back"); back && back->texture)
        back->texture->DrawSprite(back->pos.x, back->pos.y, 1.0f, 1.0f, 0.0f, 0);
}

void MinigameBase::DrawHelp() {
    if (helpShown && helpTexture) helpTexture->DrawSprite(512.0f, 384.0f, 1.0f, 1.0f, 0.0f, 0);
}

void MinigameBase::Update() { images->Update(); }

bool MinigameBase::OnMouseDown(int x, int y) {
    OnPressBegins();
    // puzzleFirst decides whether the hook sees the press before or after the buttons. The short
    // circuit here and the choice at the return make sure it runs exactly once per event.
    const bool answer = puzzleFirst && OnPress(x, y);
    pressed = true;
    CurrentFrame().MouseDown(x, y);
    images->MouseDown(x, y);
    return puzzleFirst ? answer : OnPress(x, y);
}

bool MinigameBase::OnMouseUp(int x, int y) {
    const bool answer = puzzleFirst && OnRelease(x, y);
    // Buttons get no release or move until a press has come through OnMouseDown, whereas the
    // puzzle's hook gets them regardless.
    if (pressed) {
        CurrentFrame().MouseUp(x, y);
        images->MouseUp(x, y);
    }
    return puzzleFirst ? answer : OnRelease(x, y);
}

bool MinigameBase::OnMouseLeave() { return false; }

bool MinigameBase::OnMouseMove(int x, int y) {
    const bool answer = puzzleFirst && OnMove(x, y);
    if (pressed) {
        CurrentFrame().MouseMove(x, y);
        images->MouseMove(x, y);
    }
    return puzzleFirst ? answer : OnMove(x, y);
}

bool MinigameBase::OnPress(int, int) { return false; }
bool MinigameBase::OnMove(int, int) { return false; }
bool MinigameBase::OnRelease(int, int) { return false; }

bool MinigameBase::IsSolved() { return false; }

void MinigameBase::SetDone(bool playSound) {
    // Puzzles call this again on later clicks while they stay solved; the guard keeps the button
    // from being added and the sound from playing a second time. Only the frame current at the
    // first call gets "bdone".
    if (!done) {
        LevelImages& frame = CurrentFrame();
        frame.AddButton("bdone", this);
        frame.DisableButton("bclose");
        if (playSound) PlayGameSound("sfxMgDone");
    }
    done = true;
}

void MinigameBase::LoadPicturesNow() {
    images->LoadPicturesNow();
    frameSmall->LoadPicturesNow();
    frameBig->LoadPicturesNow();
    if (helpTexture && helpTexture->GetLoadState() == TS50::kAssetNotLoaded) helpTexture->LoadNow();
}

// Only logs and sets flags, so a constructor that calls this must itself return before using what
// is missing.
void MinigameBase::Fail(const TString& reason) {
    TS50::DebugOut(TString::Format("Minigame %s: %s; the puzzle closes unsolved", dir, reason));
    failed = true;
    closeRequested = true;
}

}  // namespace Brassmoor
