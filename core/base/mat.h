#pragma once

#include "core/base/vec.h"

namespace TS50 {

// Matrices act on row vectors multiplied on the left (v x M): a product A x B applies A first, and the
// translation of an affine matrix is its last row. Element m[row][column].

// 2D affine transform: rows 0 and 1 hold the linear part in their first two components, row 2 the translation
// (x, y, 1). The default is the identity.
struct TMat3 {
    TVec3 m[3];

    TMat3() { SetIdentity(); }
    TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22) {
        m[0] = TVec3(m00, m01, m02);
        m[1] = TVec3(m10, m11, m12);
        m[2] = TVec3(m20, m21, m22);
    }

    void SetIdentity();
    // Rotation and scale act after the existing linear part and before the translation, which stays.
    void Rotate(float angle);
    void Scale(float sx, float sy);
    void ScaleUniform(float s) { Scale(s, s); }
};

// 4x4 matrix of four row vectors; for affine transforms row 3 is (translation, 1). The default is the identity.
struct TMat4 {
    TVec4 m[4];

    TMat4();

    // Sixteen floats in row order.
    void Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
             float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    static TMat4 FromRows(const TVec4& r0, const TVec4& r1, const TVec4& r2, const TVec4& r3);

    TMat4& operator/=(float f);
    // Adds (v, 0) to row 3.
    void Translate(const TVec3& v);

    float Determinant() const;
    TMat4 Adjoint() const;
    // The identity when the determinant is exactly 0.
    TMat4 Inverse() const;
    TMat4 Transposed() const;

    // Builders overwrite all sixteen elements. View and projection are left-handed; angles in radians.
    void SetLookAt(const TVec3& eye, const TVec3& target, const TVec3& up);
    void SetPerspective(float zNear, float zFar, float fovY, float aspect);
    // The perspective projection with the image centre moved by shift (a fraction of the half-extent).
    void SetPerspectiveShifted(float zNear, float zFar, float fovY, float aspect, const TVec2& shift);
    void SetOrthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    // Replace the matrix by itself x R, R turning by angle about axis (taken as given, not normalised).
    void Rotate(const TVec3& axis, float angle);
    void RotateY(float angle) { Rotate(TVec3(0.0f, 1.0f, 0.0f), angle); }
};

// (p.x*m00 + p.y*m10 + m20, p.x*m01 + p.y*m11 + m21).
TVec2 Vec2TransformPoint(const TVec2& p, const TMat3& m);
// Full 3x3 product a x b.
TMat3 Mat3Multiply(const TMat3& a, const TMat3& b);
// Product of the 2x2 linear parts; the translation row comes from a unchanged and column 2 of rows 0, 1 is 0.
TMat3 Mat3MultiplyAffine(const TMat3& a, const TMat3& b);
// Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
TMat3 Mat3Rotation(float angle);

TMat4 Mat4Multiply(const TMat4& a, const TMat4& b);
// v x m.
TVec4 Vec4Transform(const TVec4& v, const TMat4& m);
// (p, 1) x m, first three components; no division by w.
TVec3 Vec3TransformPoint(const TVec3& p, const TMat4& m);
// Column-vector form for the model code: m holds a 3x4 matrix as 12 floats in row order, the translation in
// its last column.
TVec3 Vec3TransformPoint3x4(const TVec3& p, const float* m);

}  // namespace TS50
