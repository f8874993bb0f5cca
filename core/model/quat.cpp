/*
 * Converts between unit quaternions and rotation matrices and blends two quaternions. Both
 * conversions use the same layout, in which the matrix rows are the rotated axes, so a sign
 * changed in one must be changed in the other.
 */
#include "core/model/quat.h"

#include <algorithm>
#include <cmath>

namespace TS50 {

// Expects unit length; other lengths do not give a pure rotation. For (0, 0, 0.7071, 0.7071), zz
// and wz are both 1, so the first row becomes (0, 1, 0): a quarter turn about z.
TMat4 QuatToMatrix(const TVec4& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = 2.0f * x * x, yy = 2.0f * y * y, zz = 2.0f * z * z;
    const float xy = 2.0f * x * y, xz = 2.0f * x * z, yz = 2.0f * y * z;
    const float wx = 2.0f * w * x, wy = 2.0f * w * y, wz = 2.0f * w * z;
    TMat4 m;
    m.Set(1.0f - yy - zz, xy + wz, xz - wy, 0.0f,  //
          xy - wz, 1.0f - xx - zz, yz + wx, 0.0f,  //
          xz + wy, yz - wx, 1.0f - xx - yy, 0.0f,  //
          0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

TVec4 MatrixToQuat(const TMat4& matrix) {
    TMat4 m = matrix;
    // With these entries zero, the 4x4 determinant depends only on the upper 3x3 block and the
    // corner element, not on the translation row.
    for (int row = 0; row < 3; ++row) m.m[row][3] = 0.0f;

    // Scaled or mirrored axes are rebuilt: the first row keeps its direction, the third becomes
    // the normal of the first two, and the second is made perpendicular to both. A uniform scale
    // of 2 has determinant 8 and ends up as unit rows.
    if (std::fabs(m.Determinant() - 1.0f) > 0.01f) {
        TVec3 r0(m.m[0]);
        const TVec3 r1(m.m[1]);
        TVec3 r2 = Vec3Cross(r0, r1);
        // Rows that are zero or parallel span no rotation: there is nothing to recover.
        if (r0.LengthSquared() == 0.0f || r2.LengthSquared() == 0.0f) return TVec4(0.0f, 0.0f, 0.0f, 1.0f);
        r0.Normalize();
        r2 = Vec3Cross(r0, r1);
        r2.Normalize();
        const TVec3 r1n = Vec3Cross(r2, r0);
        m.m[0] = TVec4(r0, m.m[0].w);
        m.m[1] = TVec4(r1n, m.m[1].w);
        m.m[2] = TVec4(r2, m.m[2].w);
    }

    const auto e = [&m](int row, int column) { return m.m[row][column]; };
    // Each branch divides by four times the component it takes from the diagonal, chosen so that s
    // is at least 2. A half turn about x has diagonal 1, -1, -1: the trace is -1, s is 4, x is 1
    // and w is 0.
    const float trace = e(0, 0) + e(1, 1) + e(2, 2);
    TVec4 q;
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q.w = s / 4.0f;
        q.x = (e(1, 2) - e(2, 1)) / s;
        q.y = (e(2, 0) - e(0, 2)) / s;
        q.z = (e(0, 1) - e(1, 0)) / s;
    } else if (e(0, 0) > e(1, 1) && e(0, 0) > e(2, 2)) {
        const float s = 2.0f * std::sqrt(1.0f + e(0, 0) - e(1, 1) - e(2, 2));
        q.x = s / 4.0f;
        q.w = (e(1, 2) - e(2, 1)) / s;
        q.y = (e(1, 0) + e(0, 1)) / s;
        q.z = (e(2, 0) + e(0, 2)) / s;
    } else if (e(1, 1) > e(2, 2)) {
        const float s = 2.0f * std::sqrt(1.0f + e(1, 1) - e(0, 0) - e(2, 2));
        q.y = s / 4.0f;
        q.w = (e(2, 0) - e(0, 2)) / s;
        q.x = (e(1, 0) + e(0, 1)) / s;
        q.z = (e(2, 1) + e(1, 2)) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + e(2, 2) - e(0, 0) - e(1, 1));
        q.z = s / 4.0f;
        q.w = (e(0, 1) - e(1, 0)) / s;
        q.x = (e(2, 0) + e(0, 2)) / s;
        q.y = (e(2, 1) + e(1, 2)) / s;
    }
    return q;
}

TVec4 QuatSlerp(const TVec4& q1, const TVec4& q2, float t) {
    const float c = std::clamp(Vec4Dot(q1, q2), -1.0f, 1.0f);
    // q and -q are the same rotation, so a negative dot product flips q2 to blend along the
    // shorter arc. At t = 1 the result is then -q2.
    const float sign = c < 0.0f ? -1.0f : 1.0f;
    const float a = std::fabs(c);
    if (a < 0.99f) {
        // sin(theta) >= sin(acos(0.99)) here, so the division is safe.
        const float theta = std::acos(a);
        const float sinTheta = std::sin(theta);
        return Vec4Add(Vec4Scale(q1, std::sin((1.0f - t) * theta) / sinTheta),
                       Vec4Scale(q2, sign * std::sin(t * theta) / sinTheta));
    }
    // Nearly equal inputs would divide by a tiny sine, so they are blended linearly. The blend
    // falls slightly short of unit length, hence the normalising.
    TVec4 result = Vec4Add(Vec4Scale(q1, 1.0f - t), Vec4Scale(q2, t * sign));
    result.Normalize();
    return result;
}

}  // namespace TS50
