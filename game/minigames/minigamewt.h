#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A balance with two pans in the big frame without the inventory panel. Ten weights of fixed masses lie on the
// ground; the player drags them onto the pans, each pan sinks with the square root of its load and the beam pointer
// tilts with the difference. Solved when all ten lie on the pans and both sides carry 55.
//
// Pictures: the weights are the first ten pictures beginning with 'c' in name order (the set keeps them hidden;
// the balance draws them), "bgl" and "bgr" the pans (their y sinks), "arr" the beam pointer (turned by the beam).
// A weight lands on a pan when dropped with its centre above y 575 over x 50..430 (left) or 630..950 (right);
// anywhere else it goes home. A weight counts as on the scale from its landing until it is lifted again, whatever
// its height, and its side is that of the pan it landed on (x below 512 left, else right). A set lacking any of
// those pictures is refused: logged, closed at once, unsolved.
class MinigameWt : public MinigameBase {
public:
    static constexpr int kWeights = 10;
    static constexpr std::array<int, kWeights> kMasses = {4, 15, 11, 2, 20, 5, 6, 7, 13, 27};
    static constexpr float kSurfaceY = 570.0f;  // the pans' surface as loaded
    static constexpr float kScaleLimitY = 575.0f;
    static constexpr float kMiddleX = 512.0f;
    static constexpr float kLeftPanX0 = 50.0f, kLeftPanX1 = 430.0f;
    static constexpr float kRightPanX0 = 630.0f, kRightPanX1 = 950.0f;

    // What a player sees of a weight, with its mass; for the solver.
    struct Weight {
        TS50::TString name;
        int mass = 0;
        TS50::TVec2 pos;
        TS50::TVec2 home;
        bool onScale = false;
        bool left = false;       // its side, while on the scale
        int hitX = 0, hitY = 0;  // a point that picks this weight (no later weight covers it); valid with hittable
        bool hittable = false;
    };
    struct View {
        std::vector<Weight> weights;  // in name order
        int dragged = -1;
        float beam = 0.0f;  // degrees
        bool done = false;
        bool broken = false;
    };

    explicit MinigameWt(const TS50::TString& dir);
    ~MinigameWt() override;

    void Draw() override;
    void Update() override;
    // Also the drop: the dragged weight lands on the pan under it or goes home.
    bool OnMouseLeave() override;
    bool IsSolved() override;

    View GetView() const;
    // 4.5 * sqrt(|right - left|) with the sign of right - left, over the weights on the scale.
    float Balance() const;
    float GetBeam() const { return beam; }

protected:
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    void Drop();
    float Height(int weight) const;
    void SideSums(int& left, int& right) const;

    std::array<int, kWeights> masses = kMasses;
    float beam = 0.0f;
    float leftPan = 0.0f, rightPan = 0.0f;
    float leftBaseY = 0.0f, rightBaseY = 0.0f;
    std::vector<TS50::TString> names;
    std::vector<TS50::TVec2> homes;
    std::array<bool, kWeights> onScale{};
    LevelImages::Image* arrow = nullptr;
    LevelImages::Image* leftPanImage = nullptr;
    LevelImages::Image* rightPanImage = nullptr;
    std::array<LevelImages::Image*, kWeights> weights{};
    LevelImages::Image* dragged = nullptr;
    int draggedIndex = -1;
    int lastPoint[2] = {0, 0};
};

std::unique_ptr<MinigameBase> NewMinigameWt(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
