// The identity and the axis rotations as values, for products written
// inline (the builders of matrix.h write through a pointer). Same
// conventions: row vectors, angles in radians.
#pragma once

#include <cmath>

#include "math/matrix.h"

namespace zqv {

inline MATRIX4 IdentityMatrix() {
  MATRIX4 m;
  MatrixIdentity(&m);
  return m;
}

// Rows (1, 0, 0), (0, c, s), (0, -s, c).
inline MATRIX4 RotationMatrixX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return MATRIX4{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

inline MATRIX4 RotationMatrixY(float angle) {
  MATRIX4 m;
  MatrixRotationY(&m, angle);
  return m;
}

inline MATRIX4 RotationMatrixZ(float angle) {
  MATRIX4 m;
  MatrixRotationZ(&m, angle);
  return m;
}

}  // namespace zqv
