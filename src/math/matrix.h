// 4x4 matrices and the builders of projection, view, rotation, reflection
// and blended transforms.
//
// Conventions:
// - Sixteen floats row by row; element index = 4 x row + column (m[0]..m[15]).
// - Points are row vectors multiplied on the left: p' = p x M, so the
//   translation sits in the last row (m[12], m[13], m[14]).
// - A * B applies A first, then B: world-view-projection is W * V * P.
// - The same floats go to OpenGL unchanged (it reads them as the column-major
//   form of the transpose), so nothing here ever transposes.
// - Left-handed: the view looks along +z; projections map depth to 0 (near)
//   .. 1 (far). Angles are radians.
//
// Builders write *out; where they return anything it is out. Every function
// may be given the same matrix as output and input.
#pragma once

#include "math/simd.h"
#include "math/vector.h"

namespace zqv {

struct MATRIX4 {
  float m[16];
};

// The product as written element by element: r[i][j] is
// ((a[i][0] b[0][j] + a[i][1] b[1][j]) + a[i][2] b[2][j]) + a[i][3] b[3][j].
MATRIX4 MatrixMultiplyPlain(const MATRIX4& a, const MATRIX4& b);

// The same sums a row at a time, four lanes wide: each lane does exactly the
// plain form's operations in its order (no fused multiply-adds), so the bits
// match. Written with the SIMD layer because GCC vectorises the plain loop
// only at -O3, and the default build is -O2.
inline MATRIX4 operator*(const MATRIX4& a, const MATRIX4& b) {
  using namespace simd;
  const f4 b0 = loadu(&b.m[0]), b1 = loadu(&b.m[4]), b2 = loadu(&b.m[8]), b3 = loadu(&b.m[12]);
  // The rows written out: at -O2 a loop over them is not unrolled, which
  // costs a quarter of the product.
  const auto row = [&](const float* ar) {
    return add(add(add(mul(set1(ar[0]), b0), mul(set1(ar[1]), b1)), mul(set1(ar[2]), b2)), mul(set1(ar[3]), b3));
  };
  MATRIX4 r;
  storeu(&r.m[0], row(&a.m[0]));
  storeu(&r.m[4], row(&a.m[4]));
  storeu(&r.m[8], row(&a.m[8]));
  storeu(&r.m[12], row(&a.m[12]));
  return r;
}

inline MATRIX4* MatrixIdentity(MATRIX4* out) {
  *out = MATRIX4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  return out;
}

inline MATRIX4* MatrixTranslation(MATRIX4* out, float x, float y, float z) {
  *out = MATRIX4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
  return out;
}

inline MATRIX4* MatrixScaling(MATRIX4* out, float sx, float sy, float sz) {
  *out = MATRIX4{{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1}};
  return out;
}

// out = (p.x, p.y, p.z, 1) x M, first three components, no division by w.
inline void TransformPoint(VECTOR3* out, const VECTOR3& p, const MATRIX4& M) {
  const float* m = M.m;
  *out = {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
          p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

void MatrixRotationY(MATRIX4* out, float angle);
void MatrixRotationZ(MATRIX4* out, float angle);

// Perspective from a vertical field of view and a width / height aspect.
void XMatrixPerspective(MATRIX4* out, float fovY, float aspect, float zNear, float zFar);
// Perspective from the width and height of the view volume at the near plane.
void XMatrixPerspectiveSize(MATRIX4* out, float width, float height, float zNear, float zFar);
// Orthographic volume centred on the view axis.
MATRIX4* XMatrixOrtho(MATRIX4* out, float width, float height, float zNear, float zFar);
MATRIX4* XMatrixOrthoOffCenter(MATRIX4* out, float left, float right, float bottom, float top, float zNear, float zFar);

// View matrix of an eye looking at target.
void XMatrixLookAt(MATRIX4* out, const VECTOR3& eye, const VECTOR3& target, const VECTOR3& up);

// Rotation of the quaternion (x, y, z, w), not normalised first, combined with
// the translation (tx, ty, tz): rotateFirst gives R * T (the translation stays
// as given), otherwise T * R (the translation is rotated too).
MATRIX4* XMatrixFromQuaternion(MATRIX4* out, float x, float y, float z, float w, float tx, float ty, float tz,
                               bool rotateFirst);

// Mirror across the plane through point with the given normal (any length):
// q -> q - 2 ((q - point) . n / |n|^2) n. A zero normal gives the identity.
void XMatrixReflect(MATRIX4* out, const VECTOR3& point, const VECTOR3& normal);

// The projection with its near plane replaced by clipPlane (a, b, c, d in view
// space). flip negates m[1], m[5], m[9] of the copy first, for a vertically
// flipped target.
MATRIX4* XMatrixObliqueNearPlane(MATRIX4* out, MATRIX4 projection, const VECTOR4& clipPlane, bool flip);

// A transform between from (t = 0) and to (t = 1): axis lengths and
// translation blend linearly, axis directions turn about their common
// rotation axis by t times their angle.
void XMatrixInterpolate(MATRIX4* out, const MATRIX4& from, const MATRIX4& to, float t);

// Inverse by cofactors. When the determinant is exactly 0 the result is false
// and out holds the unscaled adjugate; a NaN determinant counts as non-zero.
bool MatrixInverse(MATRIX4* out, const MATRIX4& in);

// The same as QUATERNION::XQuaternionFromMatrix.
void XQuaternionFromMatrix(QUATERNION* out, const MATRIX4& m);

// Splits a transform into the rotation of its normalised axis rows, its
// translation row and its three axis lengths.
void XMatrixDecompose(const MATRIX4& m, QUATERNION* rotation, VECTOR3* translation, VECTOR3* scale);

}  // namespace zqv
