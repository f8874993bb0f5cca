#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// Repeat the signals: four signals light up one after another in a random order, then the player repeats the order
// on four sticks. A sequence repeated right lights one of ten lamps, a wrong stick puts one out; sequences grow from
// two signals to five with the lamps lit. Ten lamps finish it. Big frame, no inventory panel.
//
// Pictures: the sticks "stick1" to "stick4" (hit by their pixels), the lamps "progress1" to "progress10" and the lamp
// looks "progressdone" and "progresserror", which the puzzle draws at each lamp's place. Animations "signal1" to
// "signal4" and "stick1on" to "stick4on" from the folder's ".ani" files; a signal's animation plays for kSignalTicks
// each time it lights and then stops, so that only the signal being given shows. A set without the stick or lamp
// pictures is refused (logged, closed unsolved).
//
// Optional pictures say what goes on: "watch" while a sequence is about to be or being shown, "turn" while the
// player repeats it, "wrong" from a wrong stick until the next sequence shows, and the button "again", shown during
// the player's turn, which shows the same sequence once more from its start.
class MinigameChain : public MinigameBase {
public:
    static constexpr int kLamps = 10;
    static constexpr int kSignals = 4;
    static constexpr int kPause = -1, kShowing = 0, kWaiting = 1, kFinished = 2, kError = -2;
    static constexpr int kSignalTicks = 50;

    // What a player sees and has seen, for the solver: the sequence as shown so far (all of it once the player's
    // turn has come), how much of it has been repeated, and where each stick can be hit.
    struct View {
        int progress = 0;
        int state = kPause;
        int timer = 0;
        std::vector<int> shown;        // signal numbers less one
        int length = 0;                // of the whole sequence; known from the lamps
        int index = 0;                 // the player's place in it while waiting
        TS50::TVec2 sticks[kSignals];  // a point that hits the stick and no later one (a later stick wins)
        bool hittable[kSignals] = {};
        bool done = false;
        bool broken = false;
    };

    // random draws the signals (the C library's generator unless a test gives its own).
    explicit MinigameChain(const TS50::TString& dir, const std::function<int()>& random = {});
    ~MinigameChain() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override { return progress == kLamps; }

    View GetView() const;
    // Signals in a sequence at that many lamps: 2 at 0 to 2 lamps, then one more per three lamps.
    static int SequenceLength(int lamps) { return lamps / 3 + 2; }

protected:
    bool OnPress(int x, int y) override;

private:
    void NewSequence();
    void StartAnimation(const TS50::TString& name);
    void DrawOnLamps(const LevelImages::Image* look, int count);
    // Starts the animation of signal 1 to kSignals for kSignalTicks.
    void LightSignal(int signal);
    // Ends the animations of the signals whose ticks have run out.
    void DimSignals();
    // Shows the optional words and the "again" button that fit the state.
    void ShowWords();

    int progress = 0;
    int state = kPause;
    int timer = 0;
    std::vector<int> sequence;
    int index = 0;
    std::function<int()> draw;
    LevelImages::Image* sticks[kSignals] = {};
    LevelImages::Image* lamps[kLamps] = {};
    LevelImages::Image* lampDone = nullptr;
    LevelImages::Image* lampError = nullptr;
    LevelImages::Image* watch = nullptr;  // the optional words and button; null when the set has none
    LevelImages::Image* turn = nullptr;
    LevelImages::Image* wrong = nullptr;
    LevelImages::Image* again = nullptr;
    int lit[kSignals] = {};  // ticks until each signal's animation stops
    bool missed = false;     // a wrong stick was pulled and the next sequence has not been shown yet
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameChain(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
