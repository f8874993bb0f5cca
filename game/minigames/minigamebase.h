#pragma once

#include <memory>

#include "core/base/tstring.h"
#include "game/scene/levelimages.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

// The base of every puzzle the game window shows over (small frame) or instead of (big frame) the scene. It owns
// the puzzle's picture set ("levels/<instance>"), both frame sets with their close button, the help picture
// ("help/<instance>") and the default mouse handling: events go to the current frame first (its "bclose" and
// "bdone" buttons), then to the puzzle's own set. The game window routes input, ticks, draws, and when
// closeRequested is set asks IsSolved, deletes the puzzle and tells the scene about a solved one.
//
// A subclass decides smallFrame and showInventory in its constructor, calls SetDone when its goal is reached and
// ends its Draw with MinigameBase::Draw so the frame and help lie over the puzzle; one drawn over its frame draws
// the frame first and ends with DrawHelp. One that cannot show its help page drops helpTexture, so that the game
// window offers no hint button for it. A puzzle that cannot be played (its data file missing or damaged, see
// RunPuzzleDataFile) calls Fail, from its constructor or later: the game window then closes it at its next tick and
// tells the scene nothing, as for a puzzle abandoned unsolved, and the scene goes on. Main thread only.
class MinigameBase : public LevelImages::ButtonCallback {
public:
    static constexpr const char* kSmallFrameDir = "levels/mgmini";
    static constexpr const char* kBigFrameDir = "levels/mgbig";

    explicit MinigameBase(const TS50::TString& dir);
    ~MinigameBase() override;
    MinigameBase(const MinigameBase&) = delete;
    MinigameBase& operator=(const MinigameBase&) = delete;

    // "bclose" and "bdone" ask for the close and play "sfxMgButton"; other names do nothing.
    void OnButton(TS50::TString name) override;
    // The current frame and, while helpShown, the help picture centred on the screen; not the puzzle's pictures.
    virtual void Draw();
    // The small frame's ground ("back" of its set, hidden there), drawn by the game window before Draw so that the
    // scene does not show through the puzzle, over the set's "veil" (hidden too, when it has one), which dims the
    // scene round the frame: what lies there, a way out of the scene too, takes no click while the puzzle is open.
    // Nothing for a big frame or a puzzle that is not backed.
    void DrawBacking();
    // One 20 ms tick: the puzzle set's update.
    virtual void Update();
    // Sets pressed and hands the press to the current frame and the puzzle's set, and to OnPress (after them, or
    // before them when puzzleFirst). OnPressBegins runs before all of it. Answers what OnPress answers; the game
    // window does not use the answers.
    bool OnMouseDown(int x, int y);
    // The frame and the set see a release only after a press inside the puzzle, so the release of the click that
    // opened it fires nothing there; OnRelease sees every release.
    bool OnMouseUp(int x, int y);
    virtual bool OnMouseLeave();
    // As OnMouseUp: the frame and the set only after a press, OnMove every move (hovering too).
    bool OnMouseMove(int x, int y);
    virtual bool IsSolved();

    // The goal is reached: the first call swaps "bclose" for "bdone" on the current frame and, with playSound,
    // plays "sfxMgDone"; later calls change nothing.
    void SetDone(bool playSound);
    // The puzzle cannot be played: logs "Minigame <dir>: <reason>" and asks for the close. The game window counts
    // a failed puzzle as unsolved whatever IsSolved answers. A subclass stops its own input and drawing of what it
    // lacks; the frame stays, so the player sees the puzzle go.
    void Fail(const TS50::TString& reason);

    // Waits for the pictures of the puzzle's set, its frames and its help page, so that the first frame drawn after
    // the puzzle opens shows it whole. The game window calls it once the puzzle is made.
    void LoadPicturesNow();

    bool IsDone() const { return done; }
    bool HasFailed() const { return failed; }
    bool WasPressed() const { return pressed; }
    const TS50::TString& GetDir() const { return dir; }
    LevelImages& GetImages() const { return *images; }
    LevelImages& CurrentFrame() const { return smallFrame ? *frameSmall : *frameBig; }

    // Read by the game window.
    bool closeRequested = false;
    bool smallFrame = true;
    bool showInventory = true;
    bool helpShown = false;
    std::shared_ptr<TS50::TTexture> helpTexture;  // empty when the puzzle has no help page

protected:
    // The help picture centred on the screen while helpShown.
    void DrawHelp();
    // The puzzle's own input, called by the mouse operations above; the answers become theirs.
    virtual void OnPressBegins() {}
    virtual bool OnPress(int x, int y);
    virtual bool OnMove(int x, int y);
    virtual bool OnRelease(int x, int y);

    // Set by a puzzle whose hooks must see each press, move and release before the frame and its set do.
    bool puzzleFirst = false;
    // Cleared by a puzzle that shows the scene round its own pictures: a peep view, a chapter's closing animation.
    bool backed = true;
    bool done = false;
    bool pressed = false;
    bool failed = false;
    TS50::TString dir;
    std::unique_ptr<LevelImages> images;
    std::unique_ptr<LevelImages> frameSmall;
    std::unique_ptr<LevelImages> frameBig;
};

// "help/" + the part of dir after its last '/'.
TS50::TString MinigameHelpName(const TS50::TString& dir);

}  // namespace Brassmoor
