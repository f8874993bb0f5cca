#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

// A map cut into thirteen parts lying on two overlapping turntables. A click right of the right wheel's centre
// turns that wheel a quarter turn clockwise, a click left of the left wheel's centre turns the left wheel half a
// turn; parts standing in the middle zone between the centres go with whichever wheel turns. Opens scrambled by a
// fixed sequence of turns; solved when every group of parts (1-3, 4-8, 9-13) is back on its places, parts of one
// group standing in for each other. Then the parts give way to the finished map "fin", whose shown flag is kept
// for the player. Small frame, inventory shown.
//
// Pictures: "p1" to "p13" (hidden; their textures are drawn by the puzzle, their positions are the parts' home
// places) and "fin" (hidden until solved). A set lacking any of them is refused: logged, closed, unsolved.
class MinigameRot2 : public MinigameBase {
public:
    static constexpr int kParts = 13;
    static constexpr float kRightCentreX = 590.0f, kLeftCentreX = 440.0f, kCentreY = 313.5f;
    static constexpr float kZoneLeft = 450.0f, kZoneRight = 580.0f;  // the middle zone, both ends excluded

    struct Part {
        int wheel = 0;           // 0 right, 1 left
        TS50::TVec2 offset;      // from its wheel's centre
        float angle = 0.0f;      // degrees, 0 to below 360
        float remainder = 0.0f;  // degrees of the last turn still to be animated
        TS50::TVec2 home;
        int group = 0;
    };
    using Parts = std::array<Part, kParts>;

    // The map's state, for the walk's solver and the tests: the parts as they stand (each with its home, where its
    // picture lies in the puzzle's layout, which the solver replaces by the place the drawn clue shows) and whether
    // the map is done or broken.
    struct View {
        Parts parts;
        bool done = false;
        bool broken = false;
    };

    explicit MinigameRot2(const TS50::TString& dir);
    ~MinigameRot2() override;

    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;

    static TS50::TVec2 Centre(int wheel);
    static TS50::TVec2 Position(const Part& part) { return TS50::Vec2Add(part.offset, Centre(part.wheel)); }
    // One turn of the wheel on the parts: running animations end, parts in the middle zone join the wheel, and the
    // wheel's parts turn by its step with that step left to animate.
    static void TurnWheel(Parts& parts, int wheel);
    // Each group's parts stand, summed, within 10 pixels of their homes' sum.
    static bool GroupsHome(const Parts& parts);

protected:
    bool OnPress(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    Parts parts;
    std::array<std::shared_ptr<TS50::TTexture>, kParts> textures;
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameRot2(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
