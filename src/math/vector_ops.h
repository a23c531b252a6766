// Free functions over VECTOR3 for the inner loops of the physics engine,
// the AABB tree and the mesh helpers: the arithmetic written out in one
// fixed order, so every caller gets the same bits (the engine's checksums
// and the tree's results are compared bit for bit across builds). No
// length guard here: VECTOR3's own Length and Normalized carry it.
#pragma once

#include <cmath>

#include "math/vector.h"

namespace zqv::vec {

inline VECTOR3 add(const VECTOR3& a, const VECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR3 sub(const VECTOR3& a, const VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR3 scale(const VECTOR3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// (a.x b.x + a.y b.y) + a.z b.z
inline float dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline VECTOR3 cross(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The z of the cross product of two vectors in a plane: ax by - ay bx.
inline float cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }
inline float length(const VECTOR3& a) { return std::sqrt(dot(a, a)); }
// Component k: 0 x, 1 y, 2 z.
inline float component(const VECTOR3& v, int k) { return (&v.x)[k]; }

}  // namespace zqv::vec
