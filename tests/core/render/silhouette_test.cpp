#include "core/render/silhouette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "tests/support/nullrendererimpl.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

constexpr float kWidth = 100.0f, kHeight = 100.0f;
constexpr float kInkWidth = 4.0f;
const TColor kInk(1.0f, 0.0f, 0.0f, 1.0f);

struct Mesh {
    std::vector<TVertex3d> vertices;
    std::vector<std::uint16_t> indices;
};

// The cube from -1 to 1 moved by offset, with smooth normals (each corner's points away from the centre), so
// that the side faces seen head-on straddle the outline. Corner i has x, y, z = +1 where bit 0, 1, 2 is set.
Mesh Cube(const TVec3& offset = TVec3()) {
    Mesh mesh;
    for (int i = 0; i < 8; ++i) {
        const TVec3 corner((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        mesh.vertices.push_back({Vec3Add(corner, offset), Vec3Scale(corner, 1.0f / std::sqrt(3.0f)), TVec2()});
    }
    const std::uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4},
                                       {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
    for (const auto& q : quads) mesh.indices.insert(mesh.indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return mesh;
}

// Looking along +z from 5 in front of the model's origin, orthographic over -2..2 and depth 0..10: model x and y
// of -1 and 1 land on pixels 25 and 75 of the 100 x 100 viewport.
TSilhouette::TCamera FrontCamera() {
    TSilhouette::TCamera camera;
    camera.view.Translate(TVec3(0.0f, 0.0f, 5.0f));
    camera.projection.SetOrthographic(-2.0f, 2.0f, -2.0f, 2.0f, 0.0f, 10.0f);
    camera.viewportWidth = kWidth;
    camera.viewportHeight = kHeight;
    return camera;
}

struct Ribbons {
    const TVertexColored* data = nullptr;
    std::uint32_t count = 0;
};

Ribbons Build(const Mesh& mesh, const TSilhouette::TCamera& camera = FrontCamera(), bool indexed = true) {
    TSilhouette silhouette(kInkWidth, kInk, camera);
    Ribbons out;
    out.data = silhouette.Build(mesh.vertices.data(), static_cast<std::uint32_t>(mesh.vertices.size()),
                                indexed ? mesh.indices.data() : nullptr,
                                static_cast<std::uint32_t>(mesh.indices.size()), out.count);
    return out;
}

TVec3 Position(const TVertexColored& v) { return TVec3(v.x, v.y, v.z); }
TVec3 Middle(const TVertexColored& a, const TVertexColored& b) {
    return Vec3Scale(Vec3Add(Position(a), Position(b)), 0.5f);
}

// The centre line of the segment whose six vertices start at v: A - n, A + n, B + n, B + n, B - n, A - n.
struct Segment {
    TVec3 a, b;
};
Segment CentreLine(const TVertexColored* v) { return {Middle(v[0], v[1]), Middle(v[2], v[4])}; }

void ExpectNear(const TVec3& actual, const TVec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The front corners' cosine is -2/sqrt(54), the back corners' 8/sqrt(114); every side edge crosses zero at
// the same fraction of its length, model z -0.46709, which the camera takes to depth 0.453291.
constexpr float kOutlineDepth = 0.453291f;

TEST(Silhouette, CubeSeenHeadOnIsOutlinedByItsFourSides) {
    const Ribbons r = Build(Cube());
    ASSERT_EQ(r.count, 48u) << "two segments on each of the four side faces";
    float along[2][2] = {};  // pixels of outline on the sides x = 25, 75 and y = 25, 75
    for (std::uint32_t s = 0; s < r.count; s += 6) {
        const TVertexColored* v = r.data + s;
        const Segment line = CentreLine(v);
        EXPECT_NEAR(line.a.z, kOutlineDepth, 1e-4f);
        EXPECT_NEAR(line.b.z, kOutlineDepth, 1e-4f);
        const bool vertical = std::fabs(line.a.x - line.b.x) < 1e-3f;
        const float fixedA = vertical ? line.a.x : line.a.y, fixedB = vertical ? line.b.x : line.b.y;
        EXPECT_NEAR(fixedA, fixedB, 1e-3f) << "segment " << s / 6 << " runs along one side";
        ASSERT_TRUE(std::fabs(fixedA - 25.0f) < 1e-3f || std::fabs(fixedA - 75.0f) < 1e-3f) << fixedA;
        const float length = vertical ? std::fabs(line.b.y - line.a.y) : std::fabs(line.b.x - line.a.x);
        along[vertical ? 0 : 1][fixedA > 50.0f ? 1 : 0] += length;

        // Two triangles of the ink width across the centre line, in the ink colour.
        const TVec3 across = Vec3Sub(Position(v[1]), Position(v[0]));
        EXPECT_NEAR(across.Length(), kInkWidth, 1e-3f);
        EXPECT_NEAR(across.x * (line.b.x - line.a.x) + across.y * (line.b.y - line.a.y), 0.0f, 1e-2f);
        ExpectNear(Position(v[3]), Position(v[2]), "third and fourth vertex");
        ExpectNear(Position(v[5]), Position(v[0]), "sixth and first vertex");
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(v[k].color, 0xFFFF0000u);
            EXPECT_EQ(v[k].u, 0.0f);
            EXPECT_EQ(v[k].v, 0.0f);
        }
    }
    for (const auto& side : along)
        for (float length : side) EXPECT_NEAR(length, 50.0f, 1e-2f) << "each side is outlined end to end";
}

TEST(Silhouette, MeshesWithoutAnOutlineGiveNoVertices) {
    Mesh facing = Cube();
    for (TVertex3d& v : facing.vertices) v.normal = TVec3(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(Build(facing).count, 0u) << "every normal towards the camera";

    const Ribbons none = Build(Mesh{{}, {0, 1, 2}});
    EXPECT_EQ(none.data, nullptr) << "no vertices";
    EXPECT_EQ(none.count, 0u) << "no vertices";
}

// One triangle with a corner exactly edge-on (a zero normal gives cosine 0, which counts as facing away) and two
// corners facing the same way.
TEST(Silhouette, CornerExactlyEdgeOnCountsAsFacingAway) {
    const struct {
        const char* name;
        float otherNormalZ;
        std::uint32_t expected;
    } cases[] = {{"two facing away: no segment", 1.0f, 0u},
                 {"two facing the camera: a segment at the corner", -1.0f, 6u}};
    for (const auto& c : cases) {
        Mesh mesh;
        mesh.vertices = {{TVec3(0.0f, 0.0f, 0.0f), TVec3(), TVec2()},
                         {TVec3(1.0f, 0.0f, 0.0f), TVec3(0.0f, 0.0f, c.otherNormalZ), TVec2()},
                         {TVec3(0.0f, 1.0f, 0.0f), TVec3(0.0f, 0.0f, c.otherNormalZ), TVec2()}};
        mesh.indices = {0, 1, 2};
        const Ribbons r = Build(mesh);
        ASSERT_EQ(r.count, c.expected) << c.name;
        for (std::uint32_t k = 0; k < r.count; ++k)
            ExpectNear(Position(r.data[k]), TVec3(50.0f, 50.0f, 0.5f), "all six vertices on the edge-on corner");
    }
}

TEST(Silhouette, IndexPastTheVerticesRefusesTheMeshWithALogLine) {
    TestLog log;
    Mesh mesh = Cube();
    mesh.indices[7] = 8;  // one past the last corner; the vertex array ends there
    const Ribbons r = Build(mesh);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(log.Count("TSilhouette::Build: index 8 at 7 is past the 8 vertices"), 1) << log.Text();
}

// The arrays end exactly where the caller's counts say, so a read past them is an address-sanitiser failure.
TEST(Silhouette, TrailingPartialTriangleIsNotRead) {
    Mesh indexed = Cube();
    indexed.indices.push_back(0);
    Mesh unindexed;
    for (std::uint16_t i : Cube().indices) unindexed.vertices.push_back(Cube().vertices[i]);
    unindexed.vertices.push_back(unindexed.vertices.front());
    unindexed.vertices.push_back(unindexed.vertices.back());
    indexed.indices.shrink_to_fit();
    unindexed.vertices.shrink_to_fit();
    EXPECT_EQ(Build(indexed).count, 48u) << "37 indices";
    EXPECT_EQ(Build(unindexed, FrontCamera(), false).count, 48u) << "38 vertices without indices";
}

// A segment from a point on the eye plane (w 0) to one in front of the camera.
TEST(Silhouette, SegmentReachingTheEyePlaneIsCutAtTheNearPlane) {
    TSilhouette::TCamera camera;
    camera.projection.SetPerspective(1.0f, 100.0f, 3.14159265f / 2.0f, 1.0f);
    camera.viewportWidth = kWidth;
    camera.viewportHeight = kHeight;
    auto vertex = [](const TVec3& p, float facing) {
        TVec3 n = p;
        n.Normalize();
        return TVertex3d{p, Vec3Scale(n, facing), TVec2()};
    };
    // Cosines +1, -1, -1: the edges from the first corner cross zero halfway, at (2, 0, 0) on the eye plane and at
    // (0, 0, depth).
    auto triangle = [&](float depth) {
        Mesh mesh;
        mesh.vertices = {vertex(TVec3(2.0f, 0.0f, depth), 1.0f), vertex(TVec3(2.0f, 0.0f, -depth), -1.0f),
                         vertex(TVec3(-2.0f, 0.0f, depth), -1.0f)};
        mesh.indices = {0, 1, 2};
        return mesh;
    };
    const Ribbons r = Build(triangle(10.0f), camera);
    ASSERT_EQ(r.count, 6u);
    for (std::uint32_t k = 0; k < r.count; ++k) {
        EXPECT_TRUE(std::isfinite(r.data[k].x) && std::isfinite(r.data[k].y)) << k;
        EXPECT_TRUE(r.data[k].z >= 0.0f && r.data[k].z <= 1.0f) << k;
    }
    const Segment line = CentreLine(r.data);
    ExpectNear(line.a, TVec3(140.0f, 50.0f, 0.0f), "cut at view depth 1, x 1.8");
    ExpectNear(line.b, TVec3(50.0f, 50.0f, 900.0f / 990.0f), "the far end as it was");

    EXPECT_EQ(Build(triangle(-10.0f), camera).count, 0u) << "a segment wholly behind the near plane";
}

TEST(Silhouette, RibbonStorageKeepsEarlierSegmentsWhenItGrows) {
    const Mesh a = Cube(), b = Cube(TVec3(0.5f, 0.25f, 0.0f));
    const Ribbons ra = Build(a);
    const std::vector<TVertexColored> expected(ra.data, ra.data + ra.count);
    const Ribbons rb = Build(b);
    std::vector<TVertexColored> expectedB(rb.data, rb.data + rb.count);

    Mesh both = a;
    both.vertices.insert(both.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (std::uint16_t i : b.indices) both.indices.push_back(static_cast<std::uint16_t>(i + 8));
    std::vector<TVertexColored> all = expected;
    all.insert(all.end(), expectedB.begin(), expectedB.end());

    TSilhouette::ReleaseBuffers();
    const Ribbons r = Build(both);
    EXPECT_GT(TSilhouette::RibbonCapacity(), 50u) << "the storage grew during the build";
    ASSERT_EQ(r.count, all.size());
    EXPECT_EQ(std::memcmp(r.data, all.data(), all.size() * sizeof(TVertexColored)), 0);
}

// Vertices without normals (24-byte coloured ones) would be read as 32-byte mesh vertices, past their end.
TEST(InkingEffect, VerticesWithoutNormalsAreRefusedWithALogLine) {
    NullRendererImpl::Install();
    TRenderer::Instance();
    TestLog log;
    const std::vector<TVertexColored> coloured(3);
    TVertexSet set;
    set.InitKind2(coloured.data(), 3);
    const std::uint16_t indices[3] = {0, 1, 2};
    TRendererData state;
    TInkingEffect ink;
    ink.DrawGeometry(state, kPrimTriangleList, set, indices, 3);
    EXPECT_EQ(log.Count("TInkingEffect::DrawGeometry: vertex kind 2 has no normals"), 1) << log.Text();
    TRenderer::DestroyInstance();
    SetRendererImplFactory(nullptr);
}

}  // namespace
}  // namespace TS50::testing
