#include "core/render/vertexset.h"

#include <algorithm>

namespace TS50 {

TVertexSet TVertexSet::CopyWithData(const TVertexSet& other, const void* data) {
    TVertexSet set;
    set.Init(other.mKind, data, other.mCount);
    return set;
}

std::uint32_t TVertexSet::Stride(std::int32_t kind) {
    switch (kind) {
        case 1:
        case 2:
            return 24;
        case 3:
            return 28;
        default:
            return 32;
    }
}

namespace {

// A component times 255, truncated, held to one byte so that it never spills into its neighbour.
std::uint32_t ToByte(float component) {
    float scaled = component * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // also NaN
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint32_t>(scaled);
}

}  // namespace

void MakeQuadVertices(TVertexColored* out, const TVec2 corners[4], const TVec2 uv[2], float alpha, const TColor& tint) {
    // Every field of the vertex is written (it has no padding), so nothing is cleared first.
    const std::uint32_t color = ToByte(alpha) << 24 | ToByte(tint.r) << 16 | ToByte(tint.g) << 8 | ToByte(tint.b);
    const float us[4] = {uv[0].x, uv[1].x, uv[1].x, uv[0].x};
    const float vs[4] = {uv[0].y, uv[0].y, uv[1].y, uv[1].y};
    for (int i = 0; i < 4; ++i) {
        out[i].x = corners[i].x;
        out[i].y = corners[i].y;
        out[i].z = 0.1f;
        out[i].color = color;
        out[i].u = us[i];
        out[i].v = vs[i];
    }
}

void MakeTransformedQuadVertices(const TVec2& offset, TVertexColored* out, TVec2 corners[4], const TVec2 uv[2],
                                 const TMat3& transform, float alpha, const TColor& tint) {
    for (int i = 0; i < 4; ++i) {
        corners[i] = Vec2TransformPoint(corners[i], transform);
        corners[i].x += offset.x;
        corners[i].y += offset.y;
    }
    MakeQuadVertices(out, corners, uv, alpha, tint);
}

}  // namespace TS50
