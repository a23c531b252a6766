// Between the engine's matrices (rotation acting on column vectors,
// translation in the fourth column) and the game's (row vectors,
// translation in the fourth row): one is the other transposed.
#pragma once

#include "math/matrix.h"
#include "phy/vector_ops.h"

namespace zqv {

inline MATRIX4 ToRowMatrix(const phy::c_matrix4& engine) {
  MATRIX4 out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) out.m[4 * row + column] = engine.m[column][row];
  }
  return out;
}

}  // namespace zqv
