#pragma once

#include <cstdint>
#include <memory>

#include "core/asset/assetmanager.h"
#include "core/base/clock.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/script/luabind.h"
#include "core/window/window.h"
#include "game/gamewindow/puzzlehost.h"
#include "game/gamewindow/scenechange.h"
#include "game/scene/levelhost.h"
#include "game/scene/minigameargs.h"
#include "game/scene/scenename.h"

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
// inventory, pictures and logic), the scene change (SceneChange: the next scene while it is built and slides in, the
// scene that slid out), the puzzle over the scene (PuzzleHost), the sky, the ambient sounds, the chapter music and
// the effects around the scene. It ticks every 20 ms, routes the pointer to the scene and hosts the game window's
// part of the scene API. Main thread only.
//
// Its first scene is built as a change builds the next one, a step per tick from Init on; the window draws nothing
// and takes no click until that scene stands, with the puzzle its start asked for open over it.
//
// While a puzzle is open the pointer goes to the puzzle (the scene's pictures and the inventory panel still see it,
// the scene logic does not), a hint request shows the puzzle's help page and scene timers wait (the scene's item
// flights go on to their slots). Opening a second puzzle, or one while a scene change builds its scene or slides,
// is refused with a log line, and so is a scene change while a puzzle is open (the puzzle may hold the scene's
// pictures) or while another change builds its scene or slides, and a change to a scene whose folder is missing
// (no "images.lua"): the player stays rather than be saved into an empty scene. A puzzle the next scene's start
// asks for opens over that scene once the slide has ended. A change or a puzzle asked for inside the draw pass
// starts at the next tick. While a change is under way the scene's logic hears no pointer, but for a click on the
// next scene as it slides in: that ends the slide at once and lands on the point of the scene drawn under the
// pointer, press and release, unless the old logic's last timers, fired by that end, decided something meanwhile (a
// chapter's end, the menu): then the click goes nowhere. A puzzle opens a few ticks after it is asked for, once its
// pictures have loaded; the scene's timers wait from the moment it is asked for, and presses are ignored until it
// opens, with their releases.
//
// The hint button is the window named "tip" beside the game window in its dialog: shown while the meter is full, or
// while the open puzzle has a help page not on screen; pressed, it calls doTip.
class TGame : public TS50::TWindow, public LevelHost, private SceneChange::Host {
    TS_DECLARE_CLASS_FACTORY(TGame, TS50::TWindow, TGame::Create)

public:
    static constexpr int kTickMs = 20;
    static constexpr int kCommitMs = 60000;
    static constexpr int kQuitDelayMs = 1000;
    static constexpr int kClickFrames = 15;
    // The game area a scene covers.
    static constexpr float kSceneWidth = 1024.0f;
    static constexpr float kSceneHeight = 768.0f;
    static constexpr const char* kDefaultLevel = kFirstScene;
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
    // Writes the scene's progress (its tasks) into the player's values, uncommitted, the scene going on: the
    // program is asked to close, or the session ends under it, and the caller commits once with its own values.
    void WriteProgress();
    // One tick, for "UpdatePuzzle".
    void UpdatePuzzle() { OnTimer(); }

    void actionChangeLevel(TS50::TString level, int dx, int dy) override;
    void actionQuit(TS50::TString level) override;
    void actionQuitPuzzle(TS50::TString level, int n) override;
    // Makes the puzzle class's puzzle on "levels/" + args.name, with the game's items and the current scene's
    // pictures, the open puzzle once its pictures have loaded (PuzzleHost). Refused with a log line for a class that
    // is not built, while a puzzle is open or loads, while a change builds the next scene or slides it in, and while
    // the scene is torn down; asked inside the draw pass it starts loading at the next tick, and asked by the next
    // scene's start, at the first tick after the slide.
    void OpenMinigame(const TS50::TString& puzzleClass, const MinigameArgs& args) override;

    // Plays "audio/music/" + name + ".ogg" looping in place of the current music; when missing the music goes on.
    void PlayMusic(const TS50::TString& name) override;
    void SetAmbientVolume(const TS50::TString& name, float volume) override;
    // The chapter music of a scene: by its name's first character, "2" to "5" their chapter, all else chapter 1.
    static TS50::TString ChapterMusic(const TS50::TString& level);

    // ---- State, for tests and the walk ----
    const TS50::TString& GetLevel() const { return mLevel; }
    SceneChange::Phase GetChangePhase() const { return mChange.GetPhase(); }
    bool IsSliding() const { return mChange.GetPhase() == SceneChange::Phase::kSliding; }
    // Whether a scene change is asked for, built or sliding: the scene's logic hears no pointer meanwhile (a click on
    // the next scene as it slides in first ends the slide).
    bool IsChanging() const { return mChange.GetPhase() != SceneChange::Phase::kIdle; }
    float GetSlidePhase() const { return mChange.GetSlidePhase(); }
    LevelImages* GetImages() { return mScene.images.get(); }
    LevelLogic* GetLogic() { return mScene.logic.get(); }
    LevelImages* GetNextImages() { return mChange.GetNext().images.get(); }
    LevelLogic* GetNextLogic() { return mChange.GetNext().logic.get(); }
    // The pictures of the scene that slid out while they wait for their turn to go; null when gone.
    const LevelImages* GetRetiredImages() const { return mChange.GetRetiredImages(); }
    GameItems* GetItems() { return mItems.get(); }
    Sky& GetSky() { return *mSky; }
    const std::shared_ptr<TS50::TSoundInstance>& GetMusic() const { return mMusic; }
    const std::shared_ptr<TFxSprite>& GetClickEffect() const { return mClickFx; }
    // The scene's spark effect, and the one made for the scene sliding in (null when none slides in).
    const std::shared_ptr<TFxSprite>& GetSparkEffect() const { return mScene.spark; }
    const std::shared_ptr<TFxSprite>& GetNextSparkEffect() const { return mChange.GetNext().spark; }
    int GetClickCountdown() const { return mClickCountdown; }
    bool IsTornDown() const { return !mItems; }
    // Whether the window shows its first scene yet: until then it draws nothing and takes no click.
    bool IsShown() const { return mShown; }
    PuzzleHost::Phase GetPuzzlePhase() const { return mPuzzle.GetPhase(); }
    // The open puzzle, null when none; its instance name ("11code") and class name ("MinigameCode").
    MinigameBase* GetMinigame() const { return mPuzzle.Get(); }
    const TS50::TString& GetMinigameName() const { return mPuzzle.GetName(); }
    const TS50::TString& GetMinigameClass() const { return mPuzzle.GetClass(); }

private:
    // Where the window stands in its teardown.
    enum class Teardown {
        kNone,
        kUnderWay,          // scene changes are refused, a return to the menu waits
        kUnderWayThenMenu,  // and one was asked for: it comes at the end
    };

    // SceneChange::Host.
    void SwitchAmbient(const TS50::TString& level) override;
    std::unique_ptr<LevelLogic> MakeLogic(const TS50::TString& level, LevelImages& images, bool startLater) override;
    void SceneDecided(const TS50::TString& level) override;
    // Finishes a logic whose teardown timers may ask for a scene change (refused) or the menu (after them).
    void FinishLogic(LevelLogic& logic) override;
    void CommitProgress() override;

    void TearDown();
    void ReturnToMenu();
    void UpdateTipButton();
    // A click on the next scene while it slides in lands on what the player sees under the pointer: the slide ends
    // at once and the point becomes that scene's point. False, the point as it was, when no slide runs or the point
    // lies on the scene sliding out.
    bool SettleUnder(int point[2]);
    // Whether a puzzle is asked for over the current scene and not open yet: the pointer's presses wait for it.
    bool PuzzleAsked() const;
    // Whether the window still stands at rest in the scene level, nothing decided since a click began: no change,
    // no puzzle asked for, no way to the menu.
    bool NothingDecidedIn(const TS50::TString& level) const;
    // Whether the scene's timers wait: while a puzzle is open, loads, or waits for the next tick.
    bool TimersWait() const;
    // The hint button's glass, loaded with the first puzzle.
    void LoadTipGlass();

    std::shared_ptr<TFxSprite> mClickFx;
    int mClickCountdown = -1;
    TS50::TAssetMap mAssets;
    int mPointer[2] = {0, 0};
    std::unique_ptr<GameItems> mItems;
    SceneSlots mScene;
    std::shared_ptr<TS50::TSoundInstance> mMusic;
    std::unique_ptr<Sky> mSky;
    SceneChange mChange;
    PuzzleHost mPuzzle;
    float mHintAngle = 0.0f;
    std::unique_ptr<FrameOverlay> mFrame;
    std::shared_ptr<TS50::TTexture> mTipGlass;  // over the hint button while a puzzle is open
    std::unique_ptr<AmbientSounds> mAmbient;
    TS50::TClockPtr mCommitClock;
    TS50::TClockPtr mQuitClock;
    int mLastTickMs = 0;
    TS50::TString mLevel;

    bool mDrawing = false;  // inside Draw: a scene change or a puzzle waits for the next tick
    bool mShown = false;    // the first scene stands (with the puzzle its start asked for): drawn and clicked from now
    bool mLeaving = false;  // the return to the menu is asked for: the window goes
    // The last press: ignored (its release is too), or where the scene took it against the window's point (a press
    // on the next scene as it slid in lands where that scene was drawn): its release lands there too.
    bool mPressIgnored = false;
    int mPressShift[2] = {0, 0};
    Teardown mTeardown = Teardown::kNone;

    TS50::TLuaBindings mBindings;  // "UpdatePuzzle", "SendGameMessage", "doTip": removed with the window
};

}  // namespace Brassmoor
