#pragma once

#include <cstdint>
#include <memory>

#include "core/asset/assetmanager.h"
#include "core/base/clock.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/script/luabind.h"
#include "core/window/window.h"
#include "game/scene/levelhost.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TSoundInstance;
class TTexture;
}  // namespace TS50

namespace Brassmoor {

class AmbientSounds;
class FrameOverlay;
class GameItems;
class LevelImages;
class LevelLogic;
class MinigameBase;
class Sky;
class TFxSprite;

// The menu's pending puzzle piece: set by a scene that hands out a piece of the menu puzzle before it returns to
// the main menu, which adds the piece and clears the flag. The player's value kMenuPuzzlePendingKey (1) keeps it
// across runs until the menu has laid the piece.
extern bool gMenuPuzzlePending;
constexpr const char* kMenuPuzzlePendingKey = "menuPuzzlePending";

// The window the game is played in (window type "GameWindow"). It owns the scene on screen (its task list and
// inventory, pictures and logic), the next scene while one slides in, the sky, the ambient sounds, the chapter
// music and the effects around the scene. It ticks every 20 ms, routes the pointer to the scene and hosts the game
// window's part of the scene API. Main thread only.
//
// It hosts at most one puzzle over the scene: while one is open the pointer goes to the puzzle (the scene's
// pictures and the inventory panel still see it, the scene logic does not), a hint request shows the puzzle's help
// page, scene timers wait (the scene's item flights go on to their slots), and the tick that finds the puzzle
// asking to close deletes it and tells the scene logic "minigame finished" with the name it was opened under, once,
// and only when it was solved. Opening a second puzzle, or one while a scene slides in, is refused with a log line,
// and so is a scene change while a puzzle is open (the puzzle may hold the scene's pictures) or while another change
// builds its scene or slides, and a change to a scene whose folder is missing (no "images.lua"): the player stays
// rather than be saved into an empty scene. A puzzle the next scene's start asks for opens over that scene once the
// slide has ended.
//
// The hint button is the window named "tip" beside the game window in its dialog: shown while the meter is full, or
// while the open puzzle has a help page not on screen; pressed, it calls doTip.
class TGame : public TS50::TWindow, public LevelHost {
    TS_DECLARE_CLASS_FACTORY(TGame, TS50::TWindow, TGame::Create)

public:
    static constexpr int kTickMs = 20;
    static constexpr int kCommitMs = 60000;
    static constexpr int kQuitDelayMs = 1000;
    static constexpr int kClickFrames = 15;
    static constexpr const char* kDefaultLevel = "11";
    static constexpr const char* kPauseScript = "DoModal('scripts/pause.lua')";

    static TS50::TWindow* Create();
    // The game window that loaded a scene last and still stands, or null.
    static TGame* Current();

    TGame();
    ~TGame() override;

    void Init(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;
    bool OnMouseDown(const TS50::TWindowPoint& point) override;
    bool OnMouseUp(const TS50::TWindowPoint& point) override;
    bool OnMouseMove(const TS50::TWindowPoint& point) override;
    bool OnMouseLeave() override;
    // Escape's character opens the pause dialog. Not its key-down: the character of the same press comes after it
    // and would reach the new dialog, whose cancel button would close it at once.
    bool OnChar(const TS50::TString& text) override;

    // "quitmenu" returns to the menu on the first tick 1000 ms later, "quit" at once; other texts do nothing.
    void SendGameMessage(TS50::TString text);
    // The hint: the open puzzle's help page (nothing over a puzzle without one), else a hint run of the current
    // logic (the scene sliding out during a slide). Hides the hint button.
    void doTip();
    // Tears the scene down, committing the progress, when the program ends with the window still standing.
    void EndScene() { TearDown(); }
    // One tick, for "UpdatePuzzle".
    void UpdatePuzzle() { OnTimer(); }

    void actionChangeLevel(TS50::TString level, int dx, int dy) override;
    void actionQuit(TS50::TString level) override;
    void actionQuitPuzzle(TS50::TString level, int n) override;
    // Makes the puzzle class's puzzle on "levels/" + args.name, with the game's items and the current scene's
    // pictures, the open puzzle. Refused with a log line for a class that is not built, while a puzzle is open or
    // a scene slides in, and while the scene is torn down; asked inside the draw pass it opens at the next tick, and
    // asked by the next scene's start while a change builds that scene, at the first tick after the slide.
    void OpenMinigame(const TS50::TString& puzzleClass, const MinigameArgs& args) override;

    // Plays "audio/music/" + name + ".ogg" looping in place of the current music; when missing the music goes on.
    void PlayMusic(const TS50::TString& name) override;
    void SetAmbientVolume(const TS50::TString& name, float volume) override;

    static TS50::TString MakeLevelDir(const TS50::TString& name) { return TS50::TString("levels/") + name; }
    // The chapter music of a scene: by its name's first character, "2" to "5" their chapter, all else chapter 1.
    static TS50::TString ChapterMusic(const TS50::TString& level);

    // ---- State, for tests and the walk ----
    const TS50::TString& GetLevel() const { return mLevel; }
    bool IsSliding() const { return mSliding; }
    float GetSlidePhase() const { return mSlidePhase; }
    TS50::TVec2 GetSlideVector() const { return mSlideVector; }
    LevelImages* GetImages() { return mImages.get(); }
    LevelLogic* GetLogic() { return mLogic.get(); }
    LevelImages* GetNextImages() { return mNextImages.get(); }
    LevelLogic* GetNextLogic() { return mNextLogic.get(); }
    // The pictures of the scene that slid out while they wait for their turn to go; null when gone.
    const LevelImages* GetRetiredImages() const { return mRetired.images.get(); }
    GameItems* GetItems() { return mItems.get(); }
    Sky& GetSky() { return *mSky; }
    AmbientSounds* GetAmbientSounds() { return mAmbient.get(); }
    const std::shared_ptr<TS50::TSoundInstance>& GetMusic() const { return mMusic; }
    const std::shared_ptr<TFxSprite>& GetClickEffect() const { return mClickFx; }
    // The scene's spark effect, and the one made for the scene sliding in (null when none slides in).
    const std::shared_ptr<TFxSprite>& GetSparkEffect() const { return mSparkFx; }
    const std::shared_ptr<TFxSprite>& GetNextSparkEffect() const { return mNextSparkFx; }
    int GetClickCountdown() const { return mClickCountdown; }
    bool IsTornDown() const { return !mItems; }
    // The open puzzle, null when none; its instance name ("11code") and class name ("MinigameCode").
    MinigameBase* GetMinigame() const { return mMinigame.get(); }
    const TS50::TString& GetMinigameName() const { return mMinigameName; }
    const TS50::TString& GetMinigameClass() const { return mMinigameClass; }

private:
    // Builds the scene name's pictures and logic into the given slots.
    void BuildScene(const TS50::TString& level, std::unique_ptr<LevelImages>& images,
                    std::unique_ptr<LevelLogic>& logic);
    void StartChange(const TS50::TString& level, int dx, int dy);
    void SlideStep(int elapsedMs);
    void EndSlide();
    void TearDown();
    // Finishes a logic whose teardown timers may ask for a scene change (refused) or the menu (after them).
    void FinishLogic(LevelLogic& logic);
    // Lets go of the next part of the scene that slid out; false when nothing was left.
    bool ReleaseRetiredPart();
    void ReleaseRetired() {
        while (ReleaseRetiredPart()) {
        }
    }
    void ReturnToMenu();
    void CommitProgress();
    void UpdateTipButton();
    void StartMinigame(const TS50::TString& puzzleClass, const MinigameArgs& args);
    // The tick's part for the puzzle: a puzzle asking to close goes (reported when solved), an open one updates.
    void TickMinigame();
    // Deletes the open puzzle without a report.
    void DropMinigame();

    std::shared_ptr<TFxSprite> mSparkFx;
    // Made with the next scene: loading an effect script costs milliseconds, which the slide's last frame would
    // otherwise pay. Not drawn before the slide ends, it does not move before then (effects advance once drawn).
    std::shared_ptr<TFxSprite> mNextSparkFx;
    std::shared_ptr<TFxSprite> mClickFx;
    int mClickCountdown = -1;
    TS50::TAssetMap mAssets;
    int mPointer[2] = {0, 0};
    std::unique_ptr<GameItems> mItems;
    std::unique_ptr<LevelImages> mImages;
    std::unique_ptr<LevelLogic> mLogic;
    std::unique_ptr<LevelImages> mNextImages;
    std::unique_ptr<LevelLogic> mNextLogic;
    // The scene that slid out, finished but not yet deleted: its parts go one per tick (the progress commit, the
    // logic, its pictures' effects one by one, the pictures, the old spark effect), since each closes a script state
    // or waits for the disk, and all of them at once would lengthen the slide's last frame by more than a frame.
    struct RetiredScene {
        bool commitPending = false;
        std::unique_ptr<LevelLogic> logic;
        std::unique_ptr<LevelImages> images;
        std::shared_ptr<TFxSprite> spark;
    };
    RetiredScene mRetired;
    float mSlidePhase = 0.0f;
    bool mSliding = false;
    TS50::TVec2 mSlideVector;
    std::shared_ptr<TS50::TSoundInstance> mMusic;
    std::unique_ptr<Sky> mSky;
    float mHintAngle = 0.0f;
    std::unique_ptr<FrameOverlay> mFrame;
    std::shared_ptr<TS50::TTexture> mTipGlass;  // over the hint button while a puzzle is open
    std::unique_ptr<AmbientSounds> mAmbient;
    TS50::TClockPtr mCommitClock;
    TS50::TClockPtr mQuitClock;
    int mLastTickMs = 0;
    TS50::TString mLevel;

    std::unique_ptr<MinigameBase> mMinigame;
    TS50::TString mMinigameName;
    TS50::TString mMinigameClass;
    bool mMinigamePending = false;  // asked for inside the draw pass
    TS50::TString mPendingClass;
    MinigameArgs mPendingArgs;

    bool mDrawing = false;      // inside Draw: a scene change waits for the next tick
    bool mTearingDown = false;  // scene changes are refused, a return to the menu waits
    bool mMenuAfterTeardown = false;
    bool mBuildingNext = false;   // a change builds the next scene: another change is refused, a puzzle waits
    bool mChangePending = false;  // asked for inside the draw pass
    TS50::TString mPendingLevel;
    int mPendingDx = 0, mPendingDy = 0;

    TS50::TLuaBindings mBindings;  // "UpdatePuzzle", "SendGameMessage", "doTip": removed with the window
};

}  // namespace Brassmoor
