// The fast form of mesh_frame.h's sphere_in_rigid_frame, inline for the
// sphere-mesh query's test: the same sums in SIMD lanes.
#pragma once

#include <cstddef>

#include "aabb/colliders.h"
#include "math/vector.h"
#include "phy/fast/simd.h"
#include "phy/vector_ops.h"

namespace zqv::phy::fast {

// The sphere is written as four lanes.
static_assert(sizeof(aabb::Sphere) == 16 && offsetof(aabb::Sphere, radius) == 12);

// The sphere of the given centre and radius in the frame of the rigid m:
// the rotation's columns dotted with the centre minus the translation, each
// coordinate summed ((x m0k + y m1k) + z m2k), in SIMD lanes. The centre is
// read four floats at a time, so a float must follow it (it is not used).
// A non-finite centre stays non-finite.
[[gnu::always_inline]] inline aabb::Sphere sphere_in_rigid_frame(const c_matrix4& m, const VECTOR3& centre,
                                                                 float radius) {
  using namespace simd;
  const f4 r0 = loadu(m.m[0]), r1 = loadu(m.m[1]), r2 = loadu(m.m[2]);
  const f4 high = unpack_high(r0, r1);                     // m02 m12 m03 m13
  const f4 origin = shuffle<order(3, 3, 3, 2)>(high, r2);  // m03 m13 m23
  const f4 d = sub(loadu(&centre.x), origin);
  const f4 local = add(add(mul(r0, shuffle<order(0, 0, 0, 0)>(d, d)), mul(r1, shuffle<order(1, 1, 1, 1)>(d, d))),
                       mul(r2, shuffle<order(2, 2, 2, 2)>(d, d)));
  // x, y, z and the radius, written as one four-lane store.
  aabb::Sphere out;
  const f4 z_and_radius = shuffle<order(0, 0, 2, 2)>(local, set_first(radius));
  storeu(reinterpret_cast<float*>(&out), shuffle<order(2, 0, 1, 0)>(local, z_and_radius));
  return out;
}

}  // namespace zqv::phy::fast
