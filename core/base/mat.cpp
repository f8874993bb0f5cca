/*
 * Builds, combines and applies 2D and 4x4 matrices under one rule: points are row vectors, so the
 * left factor of a product acts first. The products fill a separate result, which lets the
 * rotations and the scale assign back to their own operand. Inverse rests on Adjoint, and the
 * shifted projection starts from the plain one.
 */
#include "core/base/mat.h"

#include <cmath>

namespace TS50 {

void TMat3::SetIdentity() {
    m[0] = TVec3(1.0f, 0.0f, 0.0f);
    m[1] = TVec3(0.0f, 1.0f, 0.0f);
    m[2] = TVec3(0.0f, 0.0f, 1.0f);
}

void TMat3::Rotate(float angle) { *this = Mat3MultiplyAffine(*this, Mat3Rotation(angle)); }

void TMat3::Scale(float sx, float sy) {
    *this = Mat3MultiplyAffine(*this, TMat3(sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 1.0f));
}

TVec2 Vec2TransformPoint(const TVec2& p, const TMat3& m) {
    return TVec2(p.x * m.m[0].x + p.y * m.m[1].x + m.m[2].x, p.x * m.m[0].y + p.y * m.m[1].y + m.m[2].y);
}

TMat3 Mat3Multiply(const TMat3& a, const TMat3& b) {
    TMat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// Row 2 is copied from a, so a translation in b is ignored; that is how Rotate and Scale change a
// shape without moving its position.
TMat3 Mat3MultiplyAffine(const TMat3& a, const TMat3& b) {
    TMat3 r;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j];
        r.m[i][2] = 0.0f;
    }
    r.m[2] = a.m[2];
    return r;
}

// With row vectors a quarter turn sends (1, 0) to (cos, sin) = (0, 1).
TMat3 Mat3Rotation(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return TMat3(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

TMat4::TMat4() {
    m[0] = TVec4(1.0f, 0.0f, 0.0f, 0.0f);
    m[1] = TVec4(0.0f, 1.0f, 0.0f, 0.0f);
    m[2] = TVec4(0.0f, 0.0f, 1.0f, 0.0f);
    m[3] = TVec4(0.0f, 0.0f, 0.0f, 1.0f);
}

void TMat4::Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
    m[0] = TVec4(m00, m01, m02, m03);
    m[1] = TVec4(m10, m11, m12, m13);
    m[2] = TVec4(m20, m21, m22, m23);
    m[3] = TVec4(m30, m31, m32, m33);
}

TMat4 TMat4::FromRows(const TVec4& r0, const TVec4& r1, const TVec4& r2, const TVec4& r3) {
    TMat4 r;
    r.m[0] = r0;
    r.m[1] = r1;
    r.m[2] = r2;
    r.m[3] = r3;
    return r;
}

TMat4& TMat4::operator/=(float f) {
    for (TVec4& row : m) row /= f;
    return *this;
}

void TMat4::Translate(const TVec3& v) { m[3] += TVec4(v, 0.0f); }

float TMat4::Determinant() const { return Vec4Dot(m[0], Vec4Cross(m[1], m[2], m[3])); }

// The cofactors stay untransposed, so Inverse has to transpose them: row i dotted with the
// matrix's own row i gives the determinant, with another row 0.
TMat4 TMat4::Adjoint() const {
    return FromRows(Vec4Cross(m[1], m[2], m[3]), -Vec4Cross(m[0], m[2], m[3]), Vec4Cross(m[0], m[1], m[3]),
                    -Vec4Cross(m[0], m[1], m[2]));
}

TMat4 TMat4::Inverse() const {
    const TMat4 adjoint = Adjoint();
    const float d = Vec4Dot(adjoint.m[0], m[0]);
    if (d == 0.0f) return TMat4();
    TMat4 r = adjoint.Transposed();
    r /= d;
    return r;
}

TMat4 TMat4::Transposed() const {
    TMat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
}

// The axes fill the columns, so a row vector is dotted with each, and the last row moves eye to
// the origin. With eye (0, 0, -5), target (0, 0, 0) and up (0, 1, 0), the target lands at depth 5.
// The view direction must not be zero or parallel to up.
void TMat4::SetLookAt(const TVec3& eye, const TVec3& target, const TVec3& up) {
    TVec3 zAxis = Vec3Sub(target, eye);
    zAxis.Normalize();
    TVec3 xAxis = Vec3Cross(up, zAxis);
    xAxis.Normalize();
    const TVec3 yAxis = Vec3Cross(zAxis, xAxis);
    Set(xAxis.x, yAxis.x, zAxis.x, 0.0f,  //
        xAxis.y, yAxis.y, zAxis.y, 0.0f,  //
        xAxis.z, yAxis.z, zAxis.z, 0.0f,  //
        -Vec3Dot(xAxis, eye), -Vec3Dot(yAxis, eye), -Vec3Dot(zAxis, eye), 1.0f);
}

// Column 3 copies view z into w, so the later divide maps zNear to 0 and zFar to 1. For planes 1
// and 101, z = 101 gives (102.01 - 1.01) / 101 = 1. The planes must differ, and fovY and aspect
// must not be 0.
void TMat4::SetPerspective(float zNear, float zFar, float fovY, float aspect) {
    const float yScale = std::cos(fovY / 2.0f) / std::sin(fovY / 2.0f);
    const float xScale = yScale / aspect;
    const float depth = zFar - zNear;
    Set(xScale, 0.0f, 0.0f, 0.0f,        //
        0.0f, yScale, 0.0f, 0.0f,        //
        0.0f, 0.0f, zFar / depth, 1.0f,  //
        0.0f, 0.0f, -zNear * zFar / depth, 0.0f);
}

namespace {

// 1 / (1 - |s|) for a lens shift; a shift of a whole half-extent would divide by zero, so it takes the same
// large finite factor that the shifted centre gets, keeping the matrix free of infinities.
float ShiftFactor(float s) {
    const float rest = 1.0f - std::fabs(s);
    return rest == 0.0f ? 10000.0f : 1.0f / rest;
}

}  // namespace

void TMat4::SetPerspectiveShifted(float zNear, float zFar, float fovY, float aspect, const TVec2& shift) {
    SetPerspective(zNear, zFar, fovY, aspect);
    const float fx = ShiftFactor(shift.x), fy = ShiftFactor(shift.y);
    // A shift.x of 0.5 gives fx = 2: the x scale doubles and m[2].x becomes 1, a constant offset
    // after the divide, because w is view z.
    m[0].x *= fx;
    m[1].y *= fy;
    m[2].x = std::fabs(shift.x) == 1.0f ? -10000.0f : shift.x * fx;
    m[2].y = std::fabs(shift.y) == 1.0f ? -10000.0f : -shift.y * fy;
}

// Maps the x and y bounds to -1..1 and depth to 0..1. For left 0 and right 800, x = 400 gives 400
// * 0.0025 - 1 = 0. Opposite bounds must differ.
void TMat4::SetOrthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    Set(2.0f / (right - left), 0.0f, 0.0f, 0.0f,  //
        0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,  //
        0.0f, 0.0f, 1.0f / (zFar - zNear), 0.0f,  //
        (left + right) / (left - right), (top + bottom) / (bottom - top), zNear / (zNear - zFar), 1.0f);
}

// Row 3 is multiplied too, so an existing translation swings about the origin, unlike in
// TMat3::Rotate. The axis needs unit length for a pure rotation.
void TMat4::Rotate(const TVec3& axis, float angle) {
    const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    TMat4 r;
    r.Set(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0.0f,  //
          t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0.0f,  //
          t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0.0f,  //
          0.0f, 0.0f, 0.0f, 1.0f);
    *this = Mat4Multiply(*this, r);
}

TMat4 Mat4Multiply(const TMat4& a, const TMat4& b) {
    TMat4 r;
    for (int i = 0; i < 4; ++i) r.m[i] = Vec4Transform(a.m[i], b);
    return r;
}

TVec4 Vec4Transform(const TVec4& v, const TMat4& m) {
    TVec4 r;
    for (int j = 0; j < 4; ++j) r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + v.w * m.m[3][j];
    return r;
}

TVec3 Vec3TransformPoint(const TVec3& p, const TMat4& m) { return TVec3(Vec4Transform(TVec4(p, 1.0f), m)); }

TVec3 Vec3TransformPoint3x4(const TVec3& p, const float* m) {
    return TVec3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                 m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

}  // namespace TS50
