#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// Twenty-four balls, eight each of green, blue and red, on three rings of eight places joined by eight spokes and a
// hub in the middle; one place is empty. A click on a ball moves it into the empty place next to it along its spoke
// or through the hub (the ball glides there over four ticks); a click on the inner or middle disc turns it one place,
// carrying its balls: clockwise when the click is right of the hub, anticlockwise when left of it. Solved with green on
// the outer ring, blue on the middle and red on the inner one. Big frame, no inventory.
//
// Pictures: "csmall" (inner disc) and "cbig" (middle disc) share one centre, the hub; "but" caps the hub; "green",
// "blue" and "red" are the balls; "hole", when the set has it, marks the empty place, wherever it is, so that a
// player sees where a ball can go. The puzzle draws all of them itself, turned, so the set keeps them hidden.
class MinigameCircle : public MinigameBase {
public:
    static constexpr int kEmpty = -1;
    static constexpr int kMoving = 10;  // added to a place's colour while its ball is still gliding in
    static constexpr int kSpokes = 8;
    static constexpr float kRadius[3] = {325.0f, 223.0f, 117.0f};
    static constexpr float kHitHalf = 20.0f;
    using Rings = std::array<std::array<int, kSpokes>, 3>;  // ring 0 outer, 1 middle, 2 inner; by spoke

    // What a player sees of the rings, for the solver.
    struct View {
        Rings rings{};
        int hub = kEmpty;
        bool moving = false;  // a ball is still gliding; its place holds colour + kMoving
        TS50::TVec2 centre;   // where the discs turn; the hub
        std::array<std::array<TS50::TVec2, kSpokes>, 3> places{};
        bool done = false;
    };

    explicit MinigameCircle(const TS50::TString& dir);
    ~MinigameCircle() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

    static Rings StartRings();
    static bool Sorted(const Rings& rings);

    // The rules on plain values, shared with the solver. A place is (ring, spoke); ring 3 is the hub. MoveFrom answers
    // where the ball of a place would go, false when it cannot move (an empty or gliding place, no empty neighbour).
    static bool MoveFrom(const Rings& rings, int hub, int ring, int spoke, int& toRing, int& toSpoke);
    // Turns the middle (1) or inner (2) disc one spoke, carrying its balls; clockwise on the screen, a ball goes one
    // spoke up.
    static void TurnDisc(Rings& rings, int ring, bool clockwise);

protected:
    bool OnPress(int x, int y) override;

private:
    bool PlaceAt(int x, int y, int& ring, int& spoke) const;
    TS50::TVec2 PlacePos(int ring, int spoke) const;

    LevelImages::Image* small = nullptr;
    LevelImages::Image* big = nullptr;
    LevelImages::Image* cap = nullptr;
    const LevelImages::Image* hole = nullptr;
    std::array<LevelImages::Image*, 3> balls{};
    Rings rings{};
    int hub = kEmpty;
    std::array<std::array<TS50::TVec2, kSpokes>, 3> places{};
    int bigTurns = 0, smallTurns = 0;  // clockwise spokes, modulo eight
    float bigEase = 0.0f, smallEase = 0.0f;
    float bigWay = 1.0f, smallWay = 1.0f;  // the last turn's way: 1 clockwise, -1 anticlockwise
    int moveTimer = 0;
    TS50::TVec2 moveFrom, moveTo;
    int movingColour = 0;
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameCircle(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
