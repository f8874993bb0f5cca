#pragma once

#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"

namespace Brassmoor {

// A puzzle of our own for tests and walks, never opened by a scene of the game: a lock of two buttons, "b1" and
// "b2" of its set, that must be pressed in the order its data file gives. The file (folder + "/level.lua") holds
// one call a(first, second, big) naming the buttons 1 and 2 in the order wanted; big 1 puts the lock in the big
// frame without the inventory panel (default 0: small frame, panel shown). A right press moves the lock on, a
// wrong one starts it over; the second right press finishes it. Without a readable order it fails (closes
// unsolved).
class MinigameTestLock : public MinigameBase {
public:
    static constexpr int kButtons = 2;

    // What a solver may read: where each button is, the order, how far the player has got.
    struct View {
        TS50::TVec2 buttons[kButtons];  // centres of "b1" and "b2"
        int order[kButtons] = {0, 0};   // button numbers, 1-based, in the order to press them
        int next = 0;                   // how many right presses in a row so far
        bool done = false;
    };

    explicit MinigameTestLock(const TS50::TString& dir);

    void OnButton(TS50::TString name) override;
    void Draw() override;
    bool IsSolved() override { return done && !failed; }

    View GetView() const;

private:
    // Reads the order (and the frame) from the data file; false when it is missing or not one call with 1 and 2.
    bool ReadOrder();

    int mOrder[kButtons] = {0, 0};
    int mNext = 0;
    bool mBig = false;
};

}  // namespace Brassmoor
