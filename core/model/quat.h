#pragma once

#include "core/base/mat.h"
#include "core/base/vec.h"

namespace TS50 {

// Rotation quaternions are TVec4 values read as (x, y, z, w), w the scalar part. The rotation matrices they
// convert to and from have the layout the model files store: element (0, 1) of the quarter turn about z is +1.

// The rotation matrix of q, taken as given (not normalised first); translation zero, m(3, 3) = 1.
TMat4 QuatToMatrix(const TVec4& q);
// The rotation of the upper 3x3 block; the translation column is ignored. A block that is not a rotation (its
// determinant differs from 1 by more than 0.01, e.g. a uniformly scaled one) is re-orthonormalised by rows
// first; a singular block, whose rows cannot be, gives the identity quaternion.
TVec4 MatrixToQuat(const TMat4& m);
// Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc (q2 is taken with the sign of the
// dot product, so t = 1 may give -q2). Nearly equal rotations (|dot| >= 0.99) are lerped and normalised instead;
// the slerp result is not renormalised.
TVec4 QuatSlerp(const TVec4& q1, const TVec4& q2, float t);
// s * q, component-wise.
inline TVec4 QuatScale(float s, const TVec4& q) { return Vec4ScaleBy(s, q); }
// sum += q, component-wise (weighted blending of rotations).
inline void QuatAdd(TVec4& sum, const TVec4& q) { sum += q; }

}  // namespace TS50
