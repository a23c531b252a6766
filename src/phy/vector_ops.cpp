#include "phy/vector_ops.h"

namespace zqv::phy {

void compute_tangent_basis(const VECTOR3& n, VECTOR3& t1, VECTOR3& t2) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  VECTOR3 axis;
  if (ay >= ax) {
    axis = ax <= az ? VECTOR3{1, 0, 0} : VECTOR3{0, 0, 1};
  } else {
    axis = ay <= az ? VECTOR3{0, 1, 0} : VECTOR3{0, 0, 1};
  }
  t2 = normalize(cross(n, axis));
  t1 = cross(t2, n);
}

}  // namespace zqv::phy
