/*
 * Checks that MakeQuadVertices clamps and packs a float tint and a separate alpha into the same
 * 32-bit color on all four vertices.
 */
#include "core/render/vertexset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace TS50 {
namespace {

TEST(QuadVertices, TintAndAlphaAreHeldToOneByteEach) {
    // NaN compares false with everything, and converting it to an integer is undefined, so it
    // needs its own rule: it packs as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        TColor tint;
        float alpha;
        // Laid out as 0xAARRGGBB, and fractions are cut, not rounded: 0.5 * 255 = 127.5 gives
        // 0x7F.
        std::uint32_t expected;
    } cases[] = {
        {TColor(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0xFFFF7F00u},
        {TColor(1.01f, 1.5f, 300.0f, 1.0f), 7.0f, 0xFFFFFFFFu},  // above 1 saturates, never wraps
        {TColor(-1.0f, -0.5f, -100.0f, 1.0f), -2.0f, 0x00000000u},
        {TColor(nan, 0.5f, nan, 1.0f), nan, 0x00007F00u},
        {TColor(1.0f, -3.0f, 1.0f, 1.0f), 0.5f, 0x7FFF00FFu},
    };
    const TVec2 corners[4] = {TVec2(0, 0), TVec2(4, 0), TVec2(4, 4), TVec2(0, 4)};
    const TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
    for (const auto& c : cases) {
        TVertexColored quad[4];
        MakeQuadVertices(quad, corners, uv, c.alpha, c.tint);
        for (const TVertexColored& v : quad) EXPECT_EQ(v.color, c.expected) << std::hex << v.color;
    }
}

}  // namespace
}  // namespace TS50
