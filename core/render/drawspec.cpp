/*
 * Draw parameters are built from a position and scale and folded from parent into child, and a
 * guard ends a 2D block that was begun.
 */
#include "core/render/drawspec.h"

#include "core/render/renderer.h"

namespace TS50 {

TDrawSpec::TDrawSpec(const TVec2& position, float alpha_, float scale, std::int32_t flags_)
    : color(1.0f, 1.0f, 1.0f, 1.0f), alpha(alpha_), flags(flags_) {
    if (scale != 1.0f) transform.ScaleUniform(scale);
    transform.m[2] = TVec3(position.x, position.y, 1.0f);
}

TDrawSpec TDrawSpec::Combine(const TDrawSpec& child, const TDrawSpec& parent) {
    TDrawSpec result = child;
    result.transform = Mat3Multiply(child.transform, parent.transform);
    result.alpha = child.alpha * parent.alpha;
    // Only the flip bits cross over: a child with 1 under a parent with 3 gets 1 ^ 3 = 2.
    result.flags = child.flags ^ (parent.flags & (kFlipX | kFlipY));
    if (child.blendMode == -1) result.blendMode = parent.blendMode;
    return result;
}

TBegin2dGuard::~TBegin2dGuard() {
    if (mBegun) {
        TRenderer::Instance()->End2d();
        mBegun = false;
    }
}

}  // namespace TS50
