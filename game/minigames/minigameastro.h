#pragma once

#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A train of three geared rings on an arm that turns about a fixed centre: the player grabs the big ring and drags
// it round, one degree of arm per pixel dragged along the ring's way; the rings spin by their gear ratios and the
// dial behind turns at half the arm's rate. The arm opens wound up by 980 degrees and is solved, at a release,
// within half a degree of its rest (not modulo a turn). Small frame, inventory shown.
//
// Pictures, all drawn by the puzzle and so hidden in the set: "rolb" (big ring; where it stands is the arm's rest
// place), "rolm" (middle ring), "rols" (small ring), "roll" (dial, turned where it stands). The rings' radii are
// half their textures' heights. A set lacking any of them, or with rings of no height, is refused: logged,
// closed, unsolved.
class MinigameAstro : public MinigameBase {
public:
    static constexpr float kStartAngle = 980.0f;

    // What a player sees, for the solver.
    struct View {
        float angle = 0.0f;              // the arm's, degrees
        TS50::TVec2 centre;              // the arm's pivot
        TS50::TVec2 big, middle, small;  // the rings' drawn places
        float rb = 0.0f, rm = 0.0f, rs = 0.0f;
        bool dragging = false;
        bool done = false;
        bool broken = false;
    };

    explicit MinigameAstro(const TS50::TString& dir);
    ~MinigameAstro() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

    // The arm's direction of travel at the big ring standing at big: the pivot-to-ring direction turned a quarter
    // turn clockwise, unit length.
    static TS50::TVec2 Travel(const TS50::TVec2& centre, const TS50::TVec2& big);

protected:
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    void PlaceRings();
    bool OnBigRing(int x, int y) const;

    bool dragging = false;
    TS50::TVec2 last;
    LevelImages::Image* small = nullptr;
    LevelImages::Image* big = nullptr;
    LevelImages::Image* middle = nullptr;
    LevelImages::Image* dial = nullptr;
    float angle = kStartAngle;
    TS50::TVec2 smallAt, bigAt, middleAt;
    float rs = 0.0f, rb = 0.0f, rm = 0.0f;
    TS50::TVec2 centre;
    float reach = 0.0f;  // rs + rb + rm
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameAstro(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
