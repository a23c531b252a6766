// A sphere moved into the frame of a rigidly placed mesh, where the mesh's
// tree is tested: shared by the sphere collider wrapper and the sphere-mesh
// query, so both hand the tree the same sphere.
#pragma once

#include "aabb/colliders.h"
#include "math/vector.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

// The sphere of the given centre and radius in the frame of the rigid m:
// the centre less m's translation, turned back by m's rotation, each
// coordinate summed ((x m0k + y m1k) + z m2k). A non-finite centre stays
// non-finite. fast/mesh_frame.h has the same in SIMD lanes.
inline aabb::Sphere sphere_in_rigid_frame(const c_matrix4& m, const VECTOR3& centre, float radius) {
  const VECTOR3 d{centre.x - m.m[0][3], centre.y - m.m[1][3], centre.z - m.m[2][3]};
  aabb::Sphere out;
  out.center = {m.m[0][0] * d.x + m.m[1][0] * d.y + m.m[2][0] * d.z,
                m.m[0][1] * d.x + m.m[1][1] * d.y + m.m[2][1] * d.z,
                m.m[0][2] * d.x + m.m[1][2] * d.y + m.m[2][2] * d.z};
  out.radius = radius;
  return out;
}

}  // namespace zqv::phy
