#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "tests/platform/render/rendertest.h"

namespace TS50::testing {
namespace {

constexpr int kInkingSize = 64;
constexpr std::uint32_t kInkingBackground = 0xFF404040u, kInk = 0xFFFF0000u, kInkingBody = 0xFF00FF00u;

// The cube from -1 to 1 with smooth normals, each corner's pointing away from the centre.
struct Cube {
    Cube() {
        for (int i = 0; i < 8; ++i) {
            const TVec3 corner((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
            vertices[i] = {corner, Vec3Scale(corner, 1.0f / std::sqrt(3.0f)), TVec2()};
        }
        set.InitKind0(vertices, 8);
    }
    TVertex3d vertices[8];
    const std::uint16_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 2, 6, 0, 6, 4,
                                       1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6};
    TVertexSet set;
};

class InkingGlTest : public GlRenderTest {
protected:
    InkingGlTest() : GlRenderTest("inking test", kInkingSize, kInkingSize) {}
};

bool SameMatrix(const TMat4& a, const TMat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// The cube seen head-on from 5 in front, orthographic over -2..2: its sides land on pixels 16 and 48. The body
// pass (lit by its green emissive material) comes first, then the ink pass of its parent.
TEST_F(InkingGlTest, InkedCubeHasInkAlongItsOutlineAndNotInItsMiddle) {
    auto ink = std::static_pointer_cast<TInkingEffect>(TInkingEffect::Create());
    ink->SetInkColor(TColor(1.0f, 0.0f, 0.0f, 1.0f));
    ink->SetInkWidth(6.0f);
    auto body = std::static_pointer_cast<T3dEffect>(T3dEffect::Create());
    TMaterial green;
    green.emissive = TColor(0.0f, 1.0f, 0.0f, 1.0f);
    green.diffuse = TColor(0.0f, 0.0f, 0.0f, 1.0f);  // lit alpha comes from the diffuse colour
    body->SetMaterial(green);
    body->SetCullMode(1);  // the depth test alone hides the back faces, whatever their winding
    body->SetParent(ink);
    const Cube cube;

    ASSERT_NO_FATAL_FAILURE(BeginHeadOn3d(kInkingBackground));
    renderer_->SetEffect(body);
    renderer_->DrawIndexedVertices(kPrimTriangleList, cube.set, cube.indices, 36);
    EXPECT_TRUE(SameMatrix(renderer_->ViewMatrix(), headOnView_));
    EXPECT_TRUE(SameMatrix(renderer_->ProjectionMatrix(), headOnProjection_));
    EXPECT_TRUE(SameMatrix(renderer_->WorldMatrix(), TMat4()));
    const auto pixels = EndHeadOn3d();

    // The ribbons are 6 pixels wide about the outline; the body hides their inner half.
    ExpectPixels(pixels, {
                             {14, 32, kInk, "left outline"},
                             {50, 32, kInk, "right outline"},
                             {32, 14, kInk, "top outline"},
                             {32, 50, kInk, "bottom outline"},
                             {32, 32, kInkingBody, "middle"},
                             {20, 32, kInkingBody, "inside the left side"},
                             {8, 32, kInkingBackground, "outside"},
                             {14, 8, kInkingBackground, "past the outline's end"},
                         });
}

}  // namespace
}  // namespace TS50::testing
