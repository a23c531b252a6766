#include "phy/body.h"

#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"

namespace zqv::phy {

void rebuild_transform(c_body& b) {
  if constexpr (kFastPathBuilt) {
    if (b.world == nullptr || b.world->get_fast_path()) return fast::rebuild_transform(b);
  }
  const c_rotation R = rotation_of(b.orientation);
  const VECTOR3 back = apply_transposed(R, b.position);
  const float position[3] = {b.position.x, b.position.y, b.position.z};
  const float inverse_position[3] = {-back.x, -back.y, -back.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      b.transform.m[i][j] = R.r[i][j];
      b.inverse_transform.m[i][j] = R.r[j][i];
    }
    b.transform.m[i][3] = position[i];
    b.inverse_transform.m[i][3] = inverse_position[i];
  }
  b.transform_token = b.state_token;
}

}  // namespace zqv::phy
