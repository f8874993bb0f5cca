#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

class FlyingItems;
class GameItems;

// Bubbles wobbling up the screen in the big frame, ten at a time, each carrying a small picture: an 'e' picture of
// the set (decoration) or, for about three in twenty, an 'i' picture (a piece of the item). Clicking a bubble pops
// it; a popped piece bubble sends a piece flying into the inventory panel while the item still lacks pieces. Solved
// once the item has all its pieces. The item name "final" opens free play, which is never solved. An item that no
// task has counts 0 of 0, so the puzzle is done at its first tick; the opening logs the name.
//
// The set's pictures "sky", "frame" and "bubble" are drawn by the puzzle (the set itself is not); the contents lie
// at their offsets from "bubble", and the sector "_sector" over "bubble" is what a click must hit. A set without
// those, without 'e' or 'i' pictures, or a puzzle without the inventory, is refused: logged, closed at once,
// unsolved.
class MinigameBubbles : public MinigameBase {
public:
    static constexpr int kBubbleCount = 10;
    static constexpr float kPhaseStep = 0.009f;

    struct Bubble {
        TS50::TVec2 pos;
        bool alive = true;
        float phase = 0.0f;
        bool piece = false;
        int content = 0;  // into the 'i' names for a piece bubble, else into the 'e' names
    };
    // What a player sees, for the solver.
    struct View {
        const std::vector<Bubble>* bubbles = nullptr;  // in list order: a click pops the first one it hits
        int remaining = 0;
        std::vector<TS50::TVec2> flights;  // where the pieces on their way to the panel are drawn
        bool done = false;
        bool freePlay = false;
        bool broken = false;
        TS50::TVec2 hitOffset;  // from a bubble's position to a point of it that a click hits
    };

    // items is the game's inventory; item the name of the item whose pieces the bubbles carry.
    MinigameBubbles(const TS50::TString& dir, GameItems* items, const TS50::TString& item);
    // Pieces still in flight were counted when popped: their flights end unshown.
    ~MinigameBubbles() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override { return solved; }

    View GetView() const;
    // The index of the bubble a click at (x, y) would pop, -1 for none.
    int BubbleAt(int x, int y) const;
    int GetRemaining() const { return remaining; }

protected:
    bool OnPress(int x, int y) override;

private:
    void AddBubble();
    static void Move(Bubble& bubble);
    void Refuse(const char* why);

    bool solved = false;
    std::unique_ptr<FlyingItems> flying;
    GameItems* inventory = nullptr;
    TS50::TString item;
    int remaining = 0;
    LevelImages::Image* sky = nullptr;
    LevelImages::Image* frame = nullptr;
    LevelImages::Image* bubble = nullptr;
    std::vector<TS50::TString> eNames;
    std::vector<TS50::TString> iNames;
    std::vector<TS50::TVec2> eOffsets;
    std::vector<TS50::TVec2> iOffsets;
    std::vector<Bubble> bubbles;
    bool broken = false;
    TS50::TVec2 hitOffset;
};

std::unique_ptr<MinigameBase> NewMinigameBubbles(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
