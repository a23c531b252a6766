// Small vector helpers shared by the area's sources; not part of its interface.
#pragma once

#include "math/vector.h"

namespace zqv {

namespace math_detail {

inline float Dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace math_detail

}  // namespace zqv
