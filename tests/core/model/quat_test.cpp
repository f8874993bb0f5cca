/*
 * Checks the conversions between quaternions and matrices, the interpolation of two quaternions
 * and the helpers that blend them. Quaternions are stored as (x, y, z, w) with w the cosine of the
 * half angle. QuatToMatrix is first compared with matrices written out by hand, and the
 * MatrixToQuat tests then use it to make their input, so a fault there can show up in both groups.
 * Slerp results are compared with their sign, while matrix round trips accept either sign.
 */
#include "core/model/quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/core/model/modeltestsupport.h"

namespace TS50::testing {
namespace {

// Dividing by 360 and not 180 gives the half angle in radians. The axis must have length 1 for the
// result to be a unit quaternion: 90 degrees about z gives about (0, 0, 0.7071, 0.7071).
TVec4 AxisAngle(const TVec3& axis, float degrees) {
    const float half = degrees * 3.14159265358979f / 360.0f;
    return TVec4(Vec3Scale(axis, std::sin(half)), std::cos(half));
}

void ExpectQuatNear(const TVec4& actual, const TVec4& expected, const std::string& label) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], kTolerance) << label << " component " << i;
}

// Same rotation: q and -q are equal as rotations.
void ExpectSameRotation(const TVec4& actual, const TVec4& expected, const std::string& label) {
    // A negative dot product means the two lie on opposite sides, so one is negated before the
    // components are compared.
    ExpectQuatNear(Vec4Dot(actual, expected) < 0.0f ? -actual : actual, expected, label);
}

TMat4 Rows(const TVec4& r0, const TVec4& r1, const TVec4& r2) { return TMat4::FromRows(r0, r1, r2, TVec4(0, 0, 0, 1)); }

struct MatrixCase {
    const char* label;
    TVec4 quat;
    TMat4 matrix;
};

// A quarter turn about z has +1 at row 0, column 1 and -1 at row 1, column 0, the transpose of the
// usual column-vector form. Exchanging the two signs would reverse the turns.
TEST(QuatToMatrix, GivesTheRotationMatricesOfTheModelFiles) {
    const std::vector<MatrixCase> cases = {
        {"identity", TVec4(0, 0, 0, 1), TMat4()},
        {"90 degrees about x", TVec4(kHalfRoot2, 0, 0, kHalfRoot2),
         Rows(TVec4(1, 0, 0, 0), TVec4(0, 0, 1, 0), TVec4(0, -1, 0, 0))},
        {"90 degrees about y", TVec4(0, kHalfRoot2, 0, kHalfRoot2),
         Rows(TVec4(0, 0, -1, 0), TVec4(0, 1, 0, 0), TVec4(1, 0, 0, 0))},
        {"90 degrees about z", TVec4(0, 0, kHalfRoot2, kHalfRoot2),
         Rows(TVec4(0, 1, 0, 0), TVec4(-1, 0, 0, 0), TVec4(0, 0, 1, 0))},
        {"180 degrees about x", TVec4(1, 0, 0, 0), Rows(TVec4(1, 0, 0, 0), TVec4(0, -1, 0, 0), TVec4(0, 0, -1, 0))},
        // Not normalised first: (0, 0, 1, 1) is the quarter turn about z at length sqrt(2).
        {"non-unit", TVec4(0, 0, 1, 1), Rows(TVec4(-1, 2, 0, 0), TVec4(-2, -1, 0, 0), TVec4(0, 0, 1, 0))},
    };
    for (const MatrixCase& c : cases) ExpectMatrixNear(QuatToMatrix(c.quat), c.matrix, c.label);
}

// A half turn has w = 0 and a matrix trace of -1, so w can't serve as the divisor and the largest
// of x, y and z has to. The 170 degree case also has a negative trace, about -0.97, with x and z
// equally large.
TEST(MatrixToQuat, InvertsQuatToMatrixInEveryBranch) {
    const std::vector<std::pair<const char*, TVec4>> cases = {
        {"identity (trace branch)", TVec4(0, 0, 0, 1)},
        {"small turn (trace branch)", AxisAngle(TVec3(0.6f, 0.0f, 0.8f), 40.0f)},
        {"half turn about x (x branch)", TVec4(1, 0, 0, 0)},
        {"half turn about y (y branch)", TVec4(0, 1, 0, 0)},
        {"half turn about z (z branch)", TVec4(0, 0, 1, 0)},
        {"170 degrees about a diagonal", AxisAngle(TVec3(2.0f / 3, -1.0f / 3, 2.0f / 3), 170.0f)},
        {"quarter turn about y", TVec4(0, kHalfRoot2, 0, kHalfRoot2)},
    };
    for (const auto& [label, q] : cases) ExpectSameRotation(MatrixToQuat(QuatToMatrix(q)), q, label);
}

TEST(MatrixToQuat, IgnoresTheTranslationColumn) {
    const TVec4 q = AxisAngle(TVec3(0, 1, 0), 30.0f);
    TMat4 m = QuatToMatrix(q);
    m.m[0][3] = 5.0f;
    m.m[1][3] = -7.0f;
    m.m[2][3] = 11.0f;
    ExpectSameRotation(MatrixToQuat(m), q, "translated");
}

TEST(MatrixToQuat, RemovesAUniformScaleBeforeConverting) {
    const TVec4 q = AxisAngle(TVec3(1, 0, 0), 60.0f);
    TMat4 m = QuatToMatrix(q);
    // The fourth component of these rows is zero, so only the 3x3 block changes.
    for (int r = 0; r < 3; ++r) m.m[r] *= 2.0f;
    ExpectSameRotation(MatrixToQuat(m), q, "scaled by 2");
}

TEST(MatrixToQuat, ASingularBlockGivesTheIdentity) {
    TMat4 zero;
    // A default TMat4 is the identity, so the zeros have to be written explicitly.
    zero.Set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ExpectQuatNear(MatrixToQuat(zero), TVec4(0, 0, 0, 1), "all zeros");
    // Row 1 is twice row 0, so the determinant is 0 although no row is zero.
    const TMat4 parallel = Rows(TVec4(1, 2, 3, 0), TVec4(2, 4, 6, 0), TVec4(0, 0, 1, 0));
    ExpectQuatNear(MatrixToQuat(parallel), TVec4(0, 0, 0, 1), "parallel rows");
}

TEST(QuatSlerp, EndsAreTheInputs) {
    const TVec4 a = AxisAngle(TVec3(0, 0, 1), 0.0f);
    const TVec4 b = AxisAngle(TVec3(0, 0, 1), 80.0f);
    ExpectQuatNear(QuatSlerp(a, b, 0.0f), a, "t = 0");
    ExpectQuatNear(QuatSlerp(a, b, 1.0f), b, "t = 1");
}

struct SlerpCase {
    const char* label;
    TVec4 q1, q2;
    float t;
    TVec4 expected;
};

// The dot product of 0 and -60 degrees is -cos 30, about -0.866, so the second input is negated
// and the midpoint is 30 degrees. At t = 1 the result is therefore the negated input, with the
// sign checked. The lerp case uses t = 0.5, where a normalised lerp and a slerp agree exactly.
// Inputs of length 2 must still give length 1.
TEST(QuatSlerp, FollowsTheShorterArcInBothBranches) {
    const TVec3 z(0, 0, 1);
    const std::vector<SlerpCase> cases = {
        {"30 degrees apart (slerp branch)", AxisAngle(z, 0), AxisAngle(z, 30), 0.5f, AxisAngle(z, 15)},
        {"30 degrees apart at a quarter", AxisAngle(z, 0), AxisAngle(z, 30), 0.25f, AxisAngle(z, 7.5f)},
        {"10 degrees apart (lerp branch)", AxisAngle(z, 0), AxisAngle(z, 10), 0.5f, AxisAngle(z, 5)},
        {"far side taken with its sign", AxisAngle(z, 0), -AxisAngle(z, 60), 0.5f, AxisAngle(z, 30)},
        {"far side at t = 1", AxisAngle(z, 0), -AxisAngle(z, 60), 1.0f, AxisAngle(z, 60)},
        {"q and -q", AxisAngle(z, 40), -AxisAngle(z, 40), 0.5f, AxisAngle(z, 40)},
        {"q and -q, not unit", TVec4(0, 0, 0, 2), TVec4(0, 0, 0, -2), 0.5f, TVec4(0, 0, 0, 1)},
    };
    for (const SlerpCase& c : cases) ExpectQuatNear(QuatSlerp(c.q1, c.q2, c.t), c.expected, c.label);
}

TEST(QuatSlerp, EqualQuaternionsStayFinite) {
    // The dot product may round above 1; it must neither reach acos outside its domain nor divide by sin 0.
    const TVec4 q = TVec4(0.5000001f, 0.5f, 0.5f, 0.5f);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const TVec4 r = QuatSlerp(q, q, t);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(r[i])) << "t " << t;
        // The squares of q sum to about 1.0000001, and the result must still come out at unit
        // length.
        EXPECT_NEAR(r.Length(), 1.0f, kTolerance);
    }
}

// QuatAdd accumulates into its first argument, so the sum relies on a default TVec4 being zero. In
// x this is 2 * 1 - 0 = 2, in w 2 * 4 - 1 = 7.
TEST(QuatBlend, ScaleAndAddAreComponentWise) {
    TVec4 sum;
    QuatAdd(sum, QuatScale(2.0f, TVec4(1, 2, 3, 4)));
    QuatAdd(sum, QuatScale(-1.0f, TVec4(0, 1, 0, 1)));
    ExpectQuatNear(sum, TVec4(2, 3, 6, 7), "2a - b");
}

}  // namespace
}  // namespace TS50::testing
