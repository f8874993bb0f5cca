/*
 * Checks the vector, matrix and rectangle types against results worked out by hand. Small helpers
 * compare component by component within a tolerance, and two more build the matrices that several
 * tests share. The matrix tests pin the conventions that callers depend on: points are row
 * vectors, translation sits in the last row, and in a product the left matrix acts first.
 * Degenerate input is covered too, such as zero vectors, a singular matrix and rectangles that do
 * not meet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "core/base/mat.h"
#include "core/base/numbers.h"
#include "core/base/rect.h"
#include "core/base/vec.h"

namespace TS50 {
namespace {

// Absolute, not relative, so it suits values near 1; checks with larger rounding errors pass their
// own tolerance.
constexpr float kTol = 1e-5f;

static_assert(std::is_trivially_copyable<TVec2>::value && std::is_trivially_copyable<TVec3>::value &&
                  std::is_trivially_copyable<TVec4>::value && std::is_trivially_copyable<TMat3>::value &&
                  std::is_trivially_copyable<TMat4>::value && std::is_trivially_copyable<TRect>::value,
              "value types are plain copyable structures");
// With 4-byte floats these are 64 and 36 bytes, so the elements lie next to each other without
// gaps.
static_assert(sizeof(TMat4) == 16 * sizeof(float) && sizeof(TMat3) == 9 * sizeof(float), "no padding");

void ExpectVec(const TVec2& v, float x, float y) {
    EXPECT_NEAR(v.x, x, kTol);
    EXPECT_NEAR(v.y, y, kTol);
}
void ExpectVec(const TVec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kTol);
    EXPECT_NEAR(v.y, y, kTol);
    EXPECT_NEAR(v.z, z, kTol);
}
void ExpectVec(const TVec4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, kTol);
    EXPECT_NEAR(v.y, y, kTol);
    EXPECT_NEAR(v.z, z, kTol);
    EXPECT_NEAR(v.w, w, kTol);
}
// A tolerance of 0 demands equal values and is used where elements are merely copied or set. The
// message names the element, since both loops share one check.
void ExpectMat(const TMat4& a, const TMat4& b, float tol = kTol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << "," << j;
}

// Relies on a new TMat4 being the identity, so Translate leaves a pure translation with x, y, z in
// row 3.
TMat4 Translation(float x, float y, float z) {
    TMat4 t;
    t.Translate(TVec3(x, y, z));
    return t;
}

// A matrix with no special structure, for inverse checks.
TMat4 General() {
    // Set takes the elements row by row. The determinant is 115, well away from zero, so the
    // inverse exists, and the matrix is not symmetric, so swapped indices show up.
    TMat4 m;
    m.Set(2, 1, 0, 3, -1, 4, 2, 0, 0.5f, 0, 3, 1, 1, -2, 1, 5);
    return m;
}

TEST(Vector, LengthAndNormalize) {
    TVec2 v(3, 4);
    EXPECT_FLOAT_EQ(v.LengthSquared(), 25.0f);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    v.Normalize();
    ExpectVec(v, 0.6f, 0.8f);

    TVec2 zero2;
    // Normalizing a zero vector must leave it zero; dividing by its length would give NaN.
    zero2.Normalize();
    EXPECT_EQ(zero2.x, 0.0f);
    EXPECT_EQ(zero2.y, 0.0f);
    TVec3 zero3;
    zero3.Normalize();
    EXPECT_TRUE(Vec3Equal(zero3, TVec3()));
    TVec4 zero4;
    zero4.Normalize();
    EXPECT_EQ(zero4.LengthSquared(), 0.0f);

    TVec3 v3(1, 2, 2);
    EXPECT_FLOAT_EQ(v3.Length(), 3.0f);
    v3.Normalize();
    ExpectVec(v3, 1.0f / 3, 2.0f / 3, 2.0f / 3);
    TVec4 v4(1, 1, 1, 1);
    v4.Normalize();
    ExpectVec(v4, 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST(Vector, CompoundOperatorsIncludingSelfOperands) {
    TVec2 a(1, 2);
    // The operand is the object being changed, so a component must not be read again after it has
    // been overwritten.
    a += a;
    ExpectVec(a, 2, 4);
    a -= TVec2(1, 1);
    a *= 3;
    a /= 2;
    // From (2, 4): minus 1 gives (1, 3), times 3 gives (3, 9), and half of that is (1.5, 4.5).
    ExpectVec(a, 1.5f, 4.5f);
    ExpectVec(-a, -1.5f, -4.5f);

    TVec3 b(1, 2, 3);
    const TVec3& alias = b;
    b -= alias;
    EXPECT_TRUE(Vec3Equal(b, TVec3()));
    b = TVec3(1, 2, 3);
    b += TVec3(1, 1, 1);
    b *= 2;
    b /= 4;
    ExpectVec(b, 1, 1.5f, 2);
    ExpectVec(-b, -1, -1.5f, -2);

    TVec4 c(1, 2, 3, 4);
    c += c;
    c *= 0.5f;
    c /= 2;
    ExpectVec(c, 0.5f, 1, 1.5f, 2);
    ExpectVec(-c, -0.5f, -1, -1.5f, -2);
}

TEST(Vector, ConversionsAndIndexing) {
    ExpectVec(TVec2(TVec3(1, 2, 3)), 1, 2);
    ExpectVec(TVec3(TVec2(1, 2), 3), 1, 2, 3);
    // w is dropped, not divided by: 4 leaves the other components as they were.
    ExpectVec(TVec3(TVec4(1, 2, 3, 4)), 1, 2, 3);
    ExpectVec(TVec4(TVec3(1, 2, 3), 4), 1, 2, 3, 4);

    TVec4 v(1, 2, 3, 4);
    // Indexing returns a reference to the component, so writing element 2 changes z.
    v[2] = 7;
    EXPECT_EQ(v.z, 7.0f);
    EXPECT_EQ(v[3], 4.0f);
    const TVec3 w(5, 6, 7);
    EXPECT_EQ(w[0] + w[1] + w[2], 18.0f);
}

TEST(Vector, FreeFunctions) {
    ExpectVec(Vec2Add(TVec2(1, 2), TVec2(3, 4)), 4, 6);
    ExpectVec(Vec2Sub(TVec2(1, 2), TVec2(3, 5)), -2, -3);
    ExpectVec(Vec2Scale(TVec2(1, 2), 3), 3, 6);
    ExpectVec(Vec2Divide(TVec2(1, 2), 4), 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(Vec2Dot(TVec2(1, 2), TVec2(3, 4)), 11);

    ExpectVec(Vec3Add(TVec3(1, 2, 3), TVec3(1, 1, 1)), 2, 3, 4);
    ExpectVec(Vec3Sub(TVec3(1, 2, 3), TVec3(1, 1, 1)), 0, 1, 2);
    ExpectVec(Vec3Scale(TVec3(1, 2, 3), 2), 2, 4, 6);
    ExpectVec(Vec3ScaleBy(2, TVec3(1, 2, 3)), 2, 4, 6);
    EXPECT_FLOAT_EQ(Vec3Dot(TVec3(1, 2, 3), TVec3(4, 5, 6)), 32);
    ExpectVec(Vec3Cross(TVec3(1, 0, 0), TVec3(0, 1, 0)), 0, 0, 1);
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    ExpectVec(Vec3Cross(TVec3(1, 2, 3), TVec3(4, 5, 6)), -3, 6, -3);
    EXPECT_TRUE(Vec3Equal(TVec3(1, 2, 3), TVec3(1, 2, 3)));
    EXPECT_TRUE(Vec3NotEqual(TVec3(1, 2, 3), TVec3(1, 2, 3.0001f)));
    // Zero and negative zero count as equal, so the comparison goes by value and not by bits.
    EXPECT_FALSE(Vec3NotEqual(TVec3(0.0f, 1, 2), TVec3(-0.0f, 1, 2)));

    ExpectVec(Vec4Add(TVec4(1, 2, 3, 4), TVec4(4, 3, 2, 1)), 5, 5, 5, 5);
    ExpectVec(Vec4Scale(TVec4(1, 2, 3, 4), 2), 2, 4, 6, 8);
    ExpectVec(Vec4ScaleBy(2, TVec4(1, 2, 3, 4)), 2, 4, 6, 8);
    ExpectVec(Vec4Divide(TVec4(1, 2, 3, 4), 2), 0.5f, 1, 1.5f, 2);
    EXPECT_FLOAT_EQ(Vec4Dot(TVec4(1, 2, 3, 4), TVec4(1, 1, 1, 1)), 10);
}

TEST(Vector, FourDimensionalCrossIsOrthogonal) {
    // The y, z and w axes in this order must give +x, which fixes the sign; the orthogonality
    // checks below would accept either sign.
    ExpectVec(Vec4Cross(TVec4(0, 1, 0, 0), TVec4(0, 0, 1, 0), TVec4(0, 0, 0, 1)), 1, 0, 0, 0);
    const TVec4 a(1, 2, -1, 3), b(0, 4, 2, -2), c(5, -1, 1, 1);
    const TVec4 r = Vec4Cross(a, b, c);
    EXPECT_NEAR(Vec4Dot(r, a), 0, 1e-3f);
    EXPECT_NEAR(Vec4Dot(r, b), 0, 1e-3f);
    EXPECT_NEAR(Vec4Dot(r, c), 0, 1e-3f);
    // A zero result would pass the three dot products as well, so the length is checked too.
    EXPECT_GT(r.LengthSquared(), 1.0f);
}

TEST(Mat4, DeterminantAdjointAndInverse) {
    EXPECT_FLOAT_EQ(TMat4().Determinant(), 1.0f);
    TMat4 scale;
    scale.Set(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(scale.Determinant(), 24.0f);

    TMat4 zeroRow = General();
    // A default TVec4 is all zeros, which makes the matrix singular.
    zeroRow.m[2] = TVec4();
    EXPECT_EQ(zeroRow.Determinant(), 0.0f);
    // A singular matrix has no inverse; the call returns the identity instead, so a caller that
    // must know has to test the determinant.
    ExpectMat(zeroRow.Inverse(), TMat4(), 0.0f);

    ExpectMat(Translation(1, 2, 3).Inverse(), Translation(-1, -2, -3));

    const TMat4 m = General();
    // Rounding from the inverse and the product adds up, hence the wider tolerance. Both orders
    // are tried because matrix products do not commute.
    ExpectMat(Mat4Multiply(m, m.Inverse()), TMat4(), 1e-4f);
    ExpectMat(Mat4Multiply(m.Inverse(), m), TMat4(), 1e-4f);
    // The adjoint is the inverse scaled by the determinant, transposed.
    TMat4 adjT = m.Adjoint().Transposed();
    adjT /= m.Determinant();
    ExpectMat(adjT, m.Inverse());
}

TEST(Mat4, TransposedSetAndFromRows) {
    const TMat4 m = General();
    const TMat4 t = m.Transposed();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(t.m[i][j], m.m[j][i]);
    ExpectMat(TMat4::FromRows(m.m[0], m.m[1], m.m[2], m.m[3]), m, 0.0f);
    EXPECT_EQ(m.m[0][3], 3.0f);
    EXPECT_EQ(m.m[3][0], 1.0f);
}

TEST(Mat4, RowVectorConvention) {
    ExpectVec(Vec3TransformPoint(TVec3(1, 2, 3), Translation(10, 0, 0)), 11, 2, 3);
    // With w = 0 the vector is a direction, and translation leaves it alone.
    ExpectVec(Vec4Transform(TVec4(1, 2, 3, 0), Translation(10, 0, 0)), 1, 2, 3, 0);

    // A x B applies A first: translate then scale moves the point by the scaled offset.
    TMat4 scale;
    scale.Set(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    // Translating first gives (2, 1, 1), and scaling by 2 gives (4, 2, 2). In the other order
    // below, (2, 2, 2) moves by 1 to (3, 2, 2).
    ExpectVec(Vec3TransformPoint(TVec3(1, 1, 1), Mat4Multiply(Translation(1, 0, 0), scale)), 4, 2, 2);
    ExpectVec(Vec3TransformPoint(TVec3(1, 1, 1), Mat4Multiply(scale, Translation(1, 0, 0))), 3, 2, 2);

    // No division by w.
    TMat4 w;
    // The transformed w becomes 2; dividing by it would give (0.5, 1, 1.5).
    w.m[3].w = 2;
    ExpectVec(Vec3TransformPoint(TVec3(1, 2, 3), w), 1, 2, 3);

    // Three rows of four with the offset last in each, unlike TMat4, which keeps it in row 3. For
    // y: 2*1 + 20 = 22.
    const float m3x4[12] = {1, 0, 0, 10, 0, 2, 0, 20, 0, 0, 3, 30};
    ExpectVec(Vec3TransformPoint3x4(TVec3(1, 1, 1), m3x4), 11, 22, 33);
}

TEST(Mat4, RotateMultipliesOnTheRight) {
    TMat4 r;
    r.RotateY(kPi / 2);
    ExpectVec(Vec3TransformPoint(TVec3(1, 0, 0), r), 0, 0, -1);
    ExpectVec(Vec3TransformPoint(TVec3(0, 0, 1), r), 1, 0, 0);

    TMat4 m = Translation(5, 0, 0);
    m.RotateY(kPi / 2);
    // The point moves to (6, 0, 0) first and then turns, so the translation already in m is
    // rotated as well. Rotating first would give (5, 0, -1).
    ExpectVec(Vec3TransformPoint(TVec3(1, 0, 0), m), 0, 0, -6);

    TMat4 aboutZ;
    aboutZ.Rotate(TVec3(0, 0, 1), kPi / 2);
    ExpectVec(Vec3TransformPoint(TVec3(1, 0, 0), aboutZ), 0, 1, 0);
    m.Translate(TVec3(1, 2, 3));
    // The rotation had turned row 3 into (0, 0, -5), and Translate adds its offset to that.
    ExpectVec(m.m[3], 1, 2, 3 - 5, 1);
}

TEST(Mat4, LookAtAndProjections) {
    TMat4 view;
    // The eye maps to the origin and the target lies ahead on +z, at its distance of 5.
    view.SetLookAt(TVec3(0, 0, -5), TVec3(0, 0, 0), TVec3(0, 1, 0));
    ExpectVec(Vec3TransformPoint(TVec3(0, 0, -5), view), 0, 0, 0);
    ExpectVec(Vec3TransformPoint(TVec3(0, 0, 0), view), 0, 0, 5);
    ExpectVec(Vec3TransformPoint(TVec3(1, 0, -5), view), 1, 0, 0);

    TMat4 side;
    side.SetLookAt(TVec3(3, 0, 0), TVec3(0, 0, 0), TVec3(0, 1, 0));
    ExpectVec(Vec3TransformPoint(TVec3(0, 0, 0), side), 0, 0, 3);
    ExpectVec(Vec3TransformPoint(TVec3(0, 1, 0), side), 0, 1, 3);

    // Starts from a matrix with other contents, so an element that SetPerspective failed to write
    // would show.
    TMat4 p = Translation(9, 9, 9);
    p.SetPerspective(1, 100, kPi / 2, 1);
    TMat4 expected;
    // A 90 degree angle gives scale 1 / tan(45) = 1. Depth uses 100 / (100 - 1) and -1 * 100 /
    // (100 - 1), and the 1 in row 2 copies z into w.
    expected.Set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99, 1, 0, 0, -100.0f / 99, 0);
    ExpectMat(p, expected);
    // Near and far planes land on depth 0 and 1 after the divide by w.
    const TVec4 nearPt = Vec4Transform(TVec4(0, 0, 1, 1), p), farPt = Vec4Transform(TVec4(0, 0, 100, 1), p);
    EXPECT_NEAR(nearPt.z / nearPt.w, 0, kTol);
    EXPECT_NEAR(farPt.z / farPt.w, 1, kTol);

    TMat4 wide;
    wide.SetPerspective(1, 100, kPi / 2, 2);
    // An aspect ratio of 2 halves the horizontal scale.
    EXPECT_NEAR(wide.m[0][0], 0.5f, kTol);

    TMat4 o;
    // Bottom is 768 and top is 0, so y runs downward as in screen pixels and (0, 0) lands at the
    // upper left, (-1, 1).
    o.SetOrthographic(0, 1024, 768, 0, 0, 10);
    ExpectVec(Vec3TransformPoint(TVec3(0, 0, 0), o), -1, 1, 0);
    ExpectVec(Vec3TransformPoint(TVec3(1024, 768, 10), o), 1, -1, 1);
    ExpectVec(Vec3TransformPoint(TVec3(512, 384, 5), o), 0, 0, 0.5f);
}

TEST(Mat4, ShiftedPerspective) {
    TMat4 plain;
    plain.SetPerspective(1, 100, kPi / 2, 1);

    // Holds the shift and the four elements it affects. Half a shift doubles the scale on that
    // axis, and a full shift must give the finite value 10000.
    struct Case {
        TVec2 shift;
        float m00, m11, m20, m21;
    } cases[] = {
        {TVec2(0, 0), 1, 1, 0, 0},          {TVec2(0.5f, 0), 2, 1, 1, 0},        {TVec2(-0.5f, 0.5f), 2, 2, -1, -1},
        {TVec2(1, 0), 10000, 1, -10000, 0}, {TVec2(0, -1), 1, 10000, 0, -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shift " << c.shift.x << "," << c.shift.y);
        TMat4 m;
        m.SetPerspectiveShifted(1, 100, kPi / 2, 1, c.shift);
        // Neighbouring floats near 10000 are about 0.001 apart, so the scales get a wider
        // tolerance.
        EXPECT_NEAR(m.m[0][0], c.m00, 1e-2f);
        EXPECT_NEAR(m.m[1][1], c.m11, 1e-2f);
        EXPECT_NEAR(m.m[2][0], c.m20, kTol);
        EXPECT_NEAR(m.m[2][1], c.m21, kTol);
        // The shift must leave depth alone, so these elements equal those of the plain projection
        // exactly.
        EXPECT_EQ(m.m[2][2], plain.m[2][2]);
        EXPECT_EQ(m.m[2][3], 1.0f);
        EXPECT_EQ(m.m[3][2], plain.m[3][2]);
        EXPECT_EQ(m.m[3][3], 0.0f);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(m.m[i][j]));
    }
}

TEST(Mat3, ProductsAndTransforms) {
    ExpectVec(Vec2TransformPoint(TVec2(1, 0), Mat3Rotation(kPi / 2)), 0, 1);
    ExpectVec(Vec2TransformPoint(TVec2(2, 3), TMat3(1, 0, 0, 0, 1, 0, 5, 6, 1)), 7, 9);

    TMat3 m(1, 0, 0, 0, 1, 0, 5, 5, 1);
    m.Rotate(kPi / 2);
    // Unlike the TMat4 rotation, this one turns only the linear part, so the translation keeps its
    // exact value.
    EXPECT_EQ(m.m[2].x, 5.0f);
    EXPECT_EQ(m.m[2].y, 5.0f);
    EXPECT_EQ(m.m[0].z, 0.0f);
    EXPECT_EQ(m.m[2].z, 1.0f);
    ExpectVec(Vec2TransformPoint(TVec2(1, 0), m), 5, 6);

    // Scale after the existing linear part, before the translation.
    TMat3 s(1, 0, 0, 0, 1, 0, 10, 20, 1);
    s.Rotate(kPi / 2);
    s.Scale(2, 3);
    // (1, 0) turns to (0, 1), scales to (0, 3), then moves by (10, 20). Scaling before the turn
    // would end at (10, 22).
    ExpectVec(Vec2TransformPoint(TVec2(1, 0), s), 10, 23);
    TMat3 u;
    u.ScaleUniform(4);
    ExpectVec(Vec2TransformPoint(TVec2(1, 2), u), 4, 8);
    u.SetIdentity();
    ExpectVec(Vec2TransformPoint(TVec2(1, 2), u), 1, 2);

    // The affine product keeps a's translation row; the full product transforms it.
    const TMat3 a(1, 0, 0, 0, 1, 0, 3, 4, 1), b(2, 0, 0, 0, 2, 0, 1, 1, 1);
    const TMat3 full = Mat3Multiply(a, b), affine = Mat3MultiplyAffine(a, b);
    // Row 2 goes through b: 3*2 + 1 = 7 and 4*2 + 1 = 9.
    ExpectVec(full.m[2], 7, 9, 1);
    ExpectVec(affine.m[2], 3, 4, 1);
    ExpectVec(affine.m[0], 2, 0, 0);
    ExpectVec(affine.m[1], 0, 2, 0);
    const TMat3 c(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const TMat3 cc = Mat3Multiply(c, c);
    // The last column of c is not (0, 0, 1), so the full product must use it: 1*1 + 2*4 + 3*7 =
    // 30.
    ExpectVec(cc.m[0], 30, 36, 42);
    ExpectVec(cc.m[2], 102, 126, 150);
}

TEST(Rect, UnionAndIntersect) {
    // Intersect takes the larger left and top and the smaller right and bottom without clamping.
    // Rectangles that do not meet therefore give right below left, as in {5, 5, 1, 1}, and callers
    // must test for that.
    struct Case {
        TRect a, b, unionRect, intersection;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 1, 1}, {5, 5, 6, 6}, {0, 0, 6, 6}, {5, 5, 1, 1}},
        {{-5, -5, 5, 5}, {-1, -2, 1, 2}, {-5, -5, 5, 5}, {-1, -2, 1, 2}},
        // An empty rectangle's corners still count.
        {{0, 0, 10, 10}, {30, 30, 30, 30}, {0, 0, 30, 30}, {30, 30, 10, 10}},
    };
    for (const Case& c : cases) {
        // Begins with unrelated values, because both calls must overwrite the old rectangle rather
        // than extend it.
        TRect r(99, 99, 99, 99);
        r.Union(c.a, c.b);
        EXPECT_EQ(r.left, c.unionRect.left);
        EXPECT_EQ(r.top, c.unionRect.top);
        EXPECT_EQ(r.right, c.unionRect.right);
        EXPECT_EQ(r.bottom, c.unionRect.bottom);
        r.Intersect(c.a, c.b);
        EXPECT_EQ(r.left, c.intersection.left);
        EXPECT_EQ(r.top, c.intersection.top);
        EXPECT_EQ(r.right, c.intersection.right);
        EXPECT_EQ(r.bottom, c.intersection.bottom);
    }
    // The result may be one of the operands.
    TRect a(0, 0, 10, 10);
    a.Intersect(a, TRect(5, -5, 15, 5));
    EXPECT_EQ(a.left, 5);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.right, 10);
    EXPECT_EQ(a.bottom, 5);
}

}  // namespace
}  // namespace TS50
