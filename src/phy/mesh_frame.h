// A sphere moved into the frame of a rigidly placed mesh, where the mesh's
// tree is tested: shared by the sphere collider wrapper and the sphere-mesh
// query, so both hand the tree the same sphere.
#pragma once

#include <xmmintrin.h>

#include <cstddef>

#include "math/vector.h"
#include "phy/vector_ops.h"
#include "aabb/colliders.h"

namespace zqv::phy {

// The sphere is written as four lanes.
static_assert(sizeof(aabb::Sphere) == 16 && offsetof(aabb::Sphere, radius) == 12);

// The sphere of the given centre and radius in the frame of the rigid m:
// the rotation's columns dotted with the centre minus the translation, each
// coordinate summed ((x m0k + y m1k) + z m2k), in SSE lanes. The centre is
// read four floats at a time, so a float must follow it (it is not used).
// A non-finite centre stays non-finite.
[[gnu::always_inline]] inline aabb::Sphere sphere_in_rigid_frame(const c_matrix4& m, const VECTOR3& centre,
                                                                 float radius) {
  const __m128 r0 = _mm_loadu_ps(m.m[0]), r1 = _mm_loadu_ps(m.m[1]), r2 = _mm_loadu_ps(m.m[2]);
  const __m128 high = _mm_unpackhi_ps(r0, r1);                              // m02 m12 m03 m13
  const __m128 origin = _mm_shuffle_ps(high, r2, _MM_SHUFFLE(3, 3, 3, 2));  // m03 m13 m23
  const __m128 d = _mm_sub_ps(_mm_loadu_ps(&centre.x), origin);
  const __m128 local =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, _mm_shuffle_ps(d, d, _MM_SHUFFLE(0, 0, 0, 0))),
                            _mm_mul_ps(r1, _mm_shuffle_ps(d, d, _MM_SHUFFLE(1, 1, 1, 1)))),
                 _mm_mul_ps(r2, _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 2, 2, 2))));
  // x, y, z and the radius, written as one four-lane store.
  aabb::Sphere out;
  const __m128 z_and_radius = _mm_shuffle_ps(local, _mm_set_ss(radius), _MM_SHUFFLE(0, 0, 2, 2));
  _mm_storeu_ps(&out.center.x, _mm_shuffle_ps(local, z_and_radius, _MM_SHUFFLE(2, 0, 1, 0)));
  return out;
}

}  // namespace zqv::phy
