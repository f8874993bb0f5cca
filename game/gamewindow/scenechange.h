#pragma once

#include <memory>

#include "core/base/numbers.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"

namespace Brassmoor {

class LevelImages;
class LevelLogic;
class Sky;
class TFxSprite;

// The scene name to use: the wanted one when it is fit for a folder name, else the first scene (kFirstScene of
// scenename.h), logged with where the name came from.
TS50::TString CheckedSceneName(const TS50::TString& level, const char* from);

// One scene on the game window: its pictures, its logic over them and the spark effect drawn over it.
struct SceneSlots {
    std::unique_ptr<LevelImages> images;
    std::unique_ptr<LevelLogic> logic;
    std::shared_ptr<TFxSprite> spark;
};

// The game window's scene change: the change asked for and not yet started, the next scene while it is built and
// slides in over the current one, and the scene that slid out while it goes a part per tick. Its one phase says
// what runs now; the game window's refusals read it. Main thread only.
//
// A change is decided when it starts: the window's scene and the player's "CurLevel" become the next scene, and
// the player's sky position the one the slide will leave the sky at (uncommitted, both: a commit holds the pair), its
// ambient sounds play and its description files run, the loader taking up its pictures. The next scene is then
// built into slots of its own a step per tick, so that no frame holds the whole of it: its pictures and effects a
// few at a time as the loader has them (LevelImages::Build::kInSteps), its spark effect, its logic's script state,
// then the logic's start, which may ask the window for a puzzle or another change. Meanwhile the current scene draws,
// ticks and answers hints and its own timers as during the slide; the next one is neither drawn nor updated. Once
// built, both scenes and the sky slide by the slide vector, easing in and out; the current scene stays the window's
// current one until the slide's last tick, which makes the next scene current and finishes the old logic (its last
// timers fire, finding the new scene current). The old scene is released afterwards, a part per tick.
class SceneChange {
public:
    enum class Phase {
        kIdle,
        kAsked,     // asked for inside the draw pass: starts at the next tick
        kBuilding,  // the next scene is built a step per tick
        kStarting,  // the next scene's logic is made and its start runs (inside one build step)
        kSliding,   // the next scene slides in
    };

    // What a change needs of the window that runs it.
    class Host {
    public:
        virtual ~Host() = default;
        // The scene's ambient sounds in place of the ones playing.
        virtual void SwitchAmbient(const TS50::TString& level) = 0;
        // The scene's logic over its pictures, hosted by the window, its start run now or left to RunStart.
        virtual std::unique_ptr<LevelLogic> MakeLogic(const TS50::TString& level, LevelImages& images,
                                                      bool startLater) = 0;
        // The change is decided: the window's scene and the player's "CurLevel" become the level.
        virtual void SceneDecided(const TS50::TString& level) = 0;
        // Finishes the logic of the scene that slid out: its last timers fire.
        virtual void FinishLogic(LevelLogic& logic) = 0;
        virtual void CommitProgress() = 0;
    };

    static constexpr const char* kSparkEffect = "fx/spark.lua";
    // The slide's phase runs from 0 to kSlideEndPhase, the half-turn of the cosine that eases the slide, by
    // kSlideStepPerMs a millisecond of the tick and at most kSlideStepMost a tick: a long tick does not jump.
    static constexpr float kSlideEndPhase = TS50::kPi;
    static constexpr float kSlideStepPerMs = 0.0015f;
    static constexpr float kSlideStepMost = 0.05f;

    // current is the window's scene, which the slide moves and its end replaces; host, current and sky outlive the
    // change.
    SceneChange(Host& host, SceneSlots& current, Sky& sky);
    ~SceneChange();
    SceneChange(const SceneChange&) = delete;
    SceneChange& operator=(const SceneChange&) = delete;

    Phase GetPhase() const { return mPhase; }
    // Keeps the change for the next tick (phase kAsked).
    void Ask(const TS50::TString& level, int dx, int dy);
    // Decides the change to the scene level (checked with CheckedSceneName), coming in from (dx, dy), and starts
    // its build (phase kBuilding).
    void Start(const TS50::TString& level, int dx, int dy);
    // The window's first scene, decided by the window, built as a change's next scene is but without the change's
    // sound and slide: it becomes current in the tick its start runs. The window has no current scene before.
    void Arrive(const TS50::TString& level);
    // The change's part of a tick: a change asked for starts, or the build takes its next step (the last one starts
    // the slide); the next part of the old scene goes; and the slide moves by elapsedMs (its last step makes the
    // next scene current and does no more).
    void Tick(int elapsedMs);
    // Ends a slide at once, as its last tick would, with the scenes and the sky where it would have left them: for
    // a click on the next scene before it has come to rest. Nothing without a slide.
    void Settle();
    // The next scene's part of the tick's update and of the draw pass while it slides in.
    void UpdateNext();
    void DrawNext();
    // Drops the change and the scene that slid out, for the window's teardown: the next logic before its
    // pictures.
    void Drop();

    // The next scene's slots, filled as its build goes on.
    const SceneSlots& GetNext() const { return mNext; }
    float GetSlidePhase() const { return mSlidePhase; }
    const LevelImages* GetRetiredImages() const { return mRetired.images.get(); }

private:
    // The build's steps after the description files.
    enum class BuildStep { kEntries, kSpark, kLogic, kStart };

    void Build();
    // The built scene becomes current at once: the first scene has none to slide out.
    void TakeArrived();
    void SlideStep(int elapsedMs);
    void EndSlide();
    // Lets go of the next part of the scene that slid out; false when nothing was left.
    bool ReleaseRetiredPart();
    void ReleaseRetired() {
        while (ReleaseRetiredPart()) {
        }
    }

    Host& mHost;
    SceneSlots& mCurrent;
    Sky& mSky;
    Phase mPhase = Phase::kIdle;
    TS50::TString mAskedLevel;
    int mAskedDx = 0, mAskedDy = 0;
    TS50::TString mNextLevel;
    BuildStep mBuildStep = BuildStep::kEntries;
    // The spark effect is made with the next scene: loading an effect script costs milliseconds, which the slide's
    // last frame would otherwise pay. Not drawn before the slide ends, it does not move before then (effects advance
    // once drawn).
    SceneSlots mNext;
    float mSlidePhase = 0.0f;
    TS50::TVec2 mSlideVector;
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
};

}  // namespace Brassmoor
