/*
 * Computes the four-dimensional cross product by cofactor expansion, each component being a signed
 * 3x3 determinant made with Vec3Dot and Vec3Cross.
 */
#include "core/base/vec.h"

namespace TS50 {

TVec4 Vec4Cross(const TVec4& a, const TVec4& b, const TVec4& c) {
    const TVec3 x(a.x, b.x, c.x), y(a.y, b.y, c.y), z(a.z, b.z, c.z), w(a.w, b.w, c.w);
    auto det = [](const TVec3& p, const TVec3& q, const TVec3& r) { return Vec3Dot(p, Vec3Cross(q, r)); };
    // The unit vectors along x, y and z give (0, 0, 0, -1).
    return TVec4(det(y, z, w), -det(x, z, w), det(x, y, w), -det(x, y, z));
}

}  // namespace TS50
