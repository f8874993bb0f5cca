#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/asset/asset.h"
#include "core/base/task.h"
#include "core/script/luabind.h"
#include "core/window/window.h"

namespace TS50 {
class TSoundInstance;
}

namespace Brassmoor {

class LevelImages;
class MenuPuzzleBoard;
class MenuSequence;
class TFxSprite;

// The next main menu is the first one since program start: it plays an opening sequence. Cleared by the first
// menu's Init.
extern bool gFirstMenu;

// The main menu's window (type "MainMenu"). Its buttons come from the menu's dialog script; this window owns the
// picture set "levels/menu", the pipe-puzzle board, the opening sequence of the first menu, the menu music and a
// spark effect. It hides the buttons while the opening runs or a board stage waits to be laid, and carries a
// chapter's end: the game window hands over a pending stage ("menuPuzzle", "NextLevel" and the player's
// "menuPuzzlePending"), the player drags its pieces home, and on the tick after the last one the menu stores the
// new progress, makes "NextLevel" the player's scene and commits. The board is drawn, and takes the mouse, only
// once the opening is over. The player choice, the options and the extras open over the menu, which stands under
// them; a change of player follows at once (the player manager tells the menu), and when one closes, the script
// calls SetWelcomeName. While a stage waits on a drawn board, the optional group "laystage" shows, its text
// "laystagetext" saying which chapter is done and what to do; once the stage is laid it says for kStageDoneMs,
// beside the buttons, that the chapter's part of the picture (or the whole picture) is complete. It never takes the
// mouse.
//
// Lua functions, bound while the window lives: SendMenuMessage (name), SetWelcomeName, UpdatePuzzle,
// SendGameMessage (ignored here) and GoBlack. Main thread only.
class TMainMenu : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TMainMenu, TS50::TWindow, TMainMenu::Create)

public:
    static constexpr int kTickMs = 20;
    static constexpr int kRevealMs = 20000;
    static constexpr int kFirstStartRevealMs = 70000;
    static constexpr int kIntroSoundMs = 20000;
    static constexpr int kStageDoneMs = 6000;
    static constexpr const char* kMusic = "audio/music/mainmenumusic.ogg?group=1";
    static constexpr const char* kTwitterPage = "https://twitter.com/intent/tweet?text=Brassmoor";
    static constexpr const char* kFacebookPage =
        "https://www.facebook.com/sharer/sharer.php?u=https://brassmoor.example";

    static TS50::TWindow* Create();
    // The menu window made last that still stands, or null.
    static TMainMenu* Current();

    // The pictures of the menu's dialog (mainmenu.lua) that its windows load, waiting, as the menu is made: the
    // buttons' and the stage hint's panel. The screen before the menu asks for them early.
    static constexpr const char* kDialogPictures[] = {"pictures/ui/button.png",       "pictures/ui/button_down.png",
                                                      "pictures/ui/button_over.png",  "pictures/ui/panel.png",
                                                      "pictures/ui/panel_rule_h.png", "pictures/ui/panel_rule_v.png"};
    // Pictures and sounds kept loaded for the next menu by the screen before it (the intro) as it closes: the menu
    // is made in the next frame and would otherwise read them again, waiting. That menu lets go of them once it
    // holds its own.
    static void HandOver(std::vector<TS50::TAssetPtr> assets);
    // What is handed over and not yet taken.
    static std::size_t HandedOverCount();

    // The stored progress: "menuPuzzle" kept within the board's stages, whatever the file holds.
    static int StoredProgress();
    // The current player has a finished chapter's stage to lay (or the game window just handed one over).
    static bool PendingPiece();

    TMainMenu();
    ~TMainMenu() override;

    void Init(TS50::TWindowStyle& style) override;
    void PostChildrenInit(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;
    bool OnMouseDown(const TS50::TWindowPoint& point) override;
    bool OnMouseUp(const TS50::TWindowPoint& point) override;
    bool OnMouseMove(const TS50::TWindowPoint& point) override;

    // ---- The Lua functions ----
    // "twitter" and "facebook" open their share pages; other names nothing.
    void SendMenuMessage(TS50::TString name);
    void SetWelcomeName();
    // Rebuilds the board of the stored progress, unless it plays the first-start fall.
    void UpdatePuzzle();
    void SendGameMessage(TS50::TString) {}
    void GoBlack();
    // The device-reset task's work: a still board of the stored progress.
    void RebuildPuzzle();

    // ---- State, for tests and the walk ----
    MenuPuzzleBoard* GetBoard() { return mBoard.get(); }
    MenuSequence* GetSequence() { return mSequence.get(); }
    LevelImages* GetImages() { return mImages.get(); }
    bool ButtonsShown() const { return mButtonsShown; }
    // The board is drawn: there is one and no opening plays before it. Only then does it take the mouse.
    bool BoardShown() const;
    // The first menu's opening sequence plays and the buttons wait for it; the optional group "opening" says
    // meanwhile that the menu comes when it ends.
    bool OpeningPlays() const;
    const std::shared_ptr<TS50::TSoundInstance>& GetMusic() const { return mMusic; }

private:
    class RefreshPuzzle : public TS50::TTask {
    public:
        explicit RefreshPuzzle(TMainMenu& menu) : mMenu(menu) {}
        bool Run() override {
            mMenu.RebuildPuzzle();
            return true;
        }

    private:
        TMainMenu& mMenu;
    };

    int BoardNumber() const;
    void ApplyPlayState();
    void ShowButtons(bool shown);
    void CompleteStage();
    void ShowStageHint();

    std::unique_ptr<RefreshPuzzle> mRefreshTask;
    bool mButtonsShown = false;
    bool mIntroSoundPlayed = false;
    bool mStageLaid = false;   // the last loose piece went home: the buttons come at the next tick
    int mLaidChapter = 0;      // the chapter whose stage was laid
    int mStageDoneLeftMs = 0;  // how long the words that it is complete still show
    std::shared_ptr<TFxSprite> mSpark;
    std::shared_ptr<TS50::TSoundInstance> mMusic;
    std::unique_ptr<MenuPuzzleBoard> mBoard;
    std::unique_ptr<LevelImages> mImages;
    std::unique_ptr<MenuSequence> mSequence;
    TS50::TLuaBindings mBindings;
};

}  // namespace Brassmoor
