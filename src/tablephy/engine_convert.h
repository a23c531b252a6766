// Between the engine's matrices (rotation acting on column vectors,
// translation in the fourth column) and the game's (row vectors,
// translation in the fourth row): one is the other transposed.
#pragma once

#include <cmath>

#include "math/matrix.h"
#include "phy/vector_ops.h"

namespace zqv {

// The quaternion of a rotation matrix acting on column vectors (rows r[0]
// to r[2]), by the trace: from w when the trace is 0 or more, else from the
// largest diagonal element; a degenerate matrix gives the identity. Every
// component comes from a well-conditioned root, so none is left with the
// square root of rounding noise.
inline QUATERNION matrix_to_quaternion(const float r[3][3]) {
  const float trace = r[0][0] + r[1][1] + r[2][2];
  if (trace >= 0.0f) {
    const float root = std::sqrt(trace + 1.0f);
    const float f = 0.5f / root;
    return {(r[2][1] - r[1][2]) * f, (r[0][2] - r[2][0]) * f, (r[1][0] - r[0][1]) * f, 0.5f * root};
  }
  // i is the largest diagonal element, j and k follow it cyclically.
  int i = 0;
  if (r[1][1] > r[0][0]) i = 1;
  if (r[2][2] > r[i][i]) i = 2;
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  const float root = std::sqrt(r[i][i] - r[j][j] - r[k][k] + 1.0f);
  if (root <= 1.1920929e-7f) return {0, 0, 0, 1};
  const float f = 0.5f / root;
  float v[3];
  v[i] = 0.5f * root;
  v[j] = (r[j][i] + r[i][j]) * f;
  v[k] = (r[k][i] + r[i][k]) * f;
  return {v[0], v[1], v[2], (r[k][j] - r[j][k]) * f};
}

// The engine's orientation of a game matrix's rotation part (its rows as
// the columns of the engine's rotation), normalised.
inline QUATERNION ToEngineOrientation(const MATRIX4& matrix) {
  float r[3][3];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) r[row][column] = matrix.m[4 * column + row];
  }
  return phy::normalize(matrix_to_quaternion(r));
}

// Row i of a matrix: the i-th axis of its rotation part (3: translation).
inline VECTOR3 MatrixRow(const MATRIX4& m, int row) { return {m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2]}; }

inline MATRIX4 ToRowMatrix(const phy::c_matrix4& engine) {
  MATRIX4 out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) out.m[4 * row + column] = engine.m[column][row];
  }
  return out;
}

}  // namespace zqv
