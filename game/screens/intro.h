#pragma once

#include <memory>
#include <vector>

#include "core/asset/asset.h"
#include "core/window/window.h"

namespace Brassmoor {

class LevelImages;
class MenuPuzzleBoard;
class MenuSequence;
class TFxSprite;

// The intro screen (window type "IntroWindow"): the opening sequence "levels/menu/sequence.lua" of the menu's
// picture set, then the complete pipe-puzzle board whose pieces fall away after about a minute, and at 70 seconds
// of the picture clock the return to the main menu (once: the closing takes its time, the ticks meanwhile ask for
// nothing more). Binds no Lua functions and takes no input. It asks early for the music and the pictures of the
// menu's dialog, and as it closes hands them, with its board's and picture set's pictures, to the menu made next
// (TMainMenu::HandOver). Main thread only.
class TIntro : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TIntro, TS50::TWindow, TIntro::Create)

public:
    static constexpr int kTickMs = 20;
    static constexpr int kQuitMs = 70000;

    static TS50::TWindow* Create();

    TIntro();
    ~TIntro() override;

    void PostChildrenInit(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;

    MenuPuzzleBoard* GetBoard() { return mBoard.get(); }
    MenuSequence* GetSequence() { return mSequence.get(); }
    LevelImages* GetImages() { return mImages.get(); }
    bool HasQuit() const { return mQuit; }

private:
    std::shared_ptr<TFxSprite> mSpark;
    std::unique_ptr<MenuPuzzleBoard> mBoard;
    std::unique_ptr<LevelImages> mImages;
    std::unique_ptr<MenuSequence> mSequence;
    std::vector<TS50::TAssetPtr> mForMenu;  // asked for early, handed to the menu
    bool mQuit = false;
};

}  // namespace Brassmoor
