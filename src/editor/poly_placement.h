// Where both editors draw a placed polygon: its mesh scaled by the mesh size
// times the polygon's scale, turned about y, then moved (row vectors).
#pragma once

#include <cmath>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

// moveOnly: a polygon welded or linked to the one before takes only the move.
inline MATRIX4 PolyPlacement(const VECTOR3& position, float rotate, float scale, const VECTOR3& size, bool moveOnly) {
  MATRIX4 m;
  MatrixTranslation(&m, position.x, position.y, position.z);
  if (moveOnly) return m;
  const float c = std::cos(rotate);
  const float s = std::sin(rotate);
  const MATRIX4 turn{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
  const MATRIX4 scaling{{size.x * scale, 0, 0, 0, 0, size.y * scale, 0, 0, 0, 0, size.z * scale, 0, 0, 0, 0, 1}};
  return scaling * turn * m;
}

}  // namespace zqv
