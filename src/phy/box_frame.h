// A placed box's frame read from a world matrix, for the box queries.
#pragma once

#include "math/vector.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

// Column i of R: the box's axis i in the world.
inline VECTOR3 column_of(const c_rotation& R, int i) { return {R.r[0][i], R.r[1][i], R.r[2][i]}; }

inline c_rotation rotation_part(const c_matrix4& m) {
  return {{{m.m[0][0], m.m[0][1], m.m[0][2]}, {m.m[1][0], m.m[1][1], m.m[1][2]}, {m.m[2][0], m.m[2][1], m.m[2][2]}}};
}

inline VECTOR3 translation_part(const c_matrix4& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

inline float component(const VECTOR3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace zqv::phy
