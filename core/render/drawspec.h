#pragma once

#include <cstdint>

#include "core/base/color.h"
#include "core/base/mat.h"
#include "core/base/vec.h"

namespace TS50 {

// Parameters of one texture or sprite draw, combined down the sprite tree with Combine.
struct TDrawSpec {
    enum Flags : std::int32_t {
        kFlipX = 1,
        kFlipY = 2,
        kSourceRect = 4,      // draw only the source rectangle
        kAnchor = 8,          // place by the anchor instead of centring
        kFlipInPlace = 16,    // flip within the image's rectangle instead of about the local origin
        kRotatedSource = 32,  // the source rectangle is stored turned by 90 degrees
    };

    TMat3 transform;  // local-to-target; rows x axis, y axis, translation
    TVec2 anchor;
    TColor color;  // tint
    float alpha;
    std::int32_t sourceLeft = 0, sourceTop = 0, sourceRight = 0, sourceBottom = 0;
    std::int32_t flags;
    std::int32_t blendMode = -1;  // -1 keeps the current blend mode

    // Identity transform, scaled uniformly unless scale is exactly 1, translated to position; white tint.
    TDrawSpec(const TVec2& position, float alpha, float scale, std::int32_t flags);

    // The child as drawn inside the parent: transforms multiplied (child first), alphas multiplied, the parent's
    // flip bits toggling the child's, the parent's blend mode where the child keeps the current one.
    static TDrawSpec Combine(const TDrawSpec& child, const TDrawSpec& parent);
};

// Closes the 2D block that its creation opened: created with the result of TRenderer::Begin2d, it calls End2d on
// destruction when that result was true.
class TBegin2dGuard {
public:
    explicit TBegin2dGuard(bool begun) : mBegun(begun) {}
    ~TBegin2dGuard();
    TBegin2dGuard(const TBegin2dGuard&) = delete;
    TBegin2dGuard& operator=(const TBegin2dGuard&) = delete;
    bool Begun() const { return mBegun; }

private:
    bool mBegun;
};

}  // namespace TS50
