#include "phy/vector_ops.h"

namespace zqv::phy {

c_matrix34 transform_of(const QUATERNION& q, const VECTOR3& p) {
  const c_rotation R = rotation_of(q);
  c_matrix34 t;
  const float col[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t.m[i][j] = R.r[i][j];
    t.m[i][3] = col[i];
  }
  return t;
}

c_matrix34 inverse_transform_of(const QUATERNION& q, const VECTOR3& p) {
  const c_rotation R = rotation_of(q);
  const VECTOR3 back = apply_transposed(R, p);
  const float col[3] = {-back.x, -back.y, -back.z};
  c_matrix34 t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t.m[i][j] = R.r[j][i];
    t.m[i][3] = col[i];
  }
  return t;
}

c_matrix4 to_matrix4(const c_matrix34& t) {
  c_matrix4 out = kIdentity4;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) out.m[i][j] = t.m[i][j];
  }
  return out;
}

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
