#include "phy/geom_mesh.h"

#include <algorithm>
#include <cfloat>

#include "phy/collide.h"

namespace zqv::phy {

c_geom_mesh::c_geom_mesh() { type = geom_kind_mesh; }

const float* c_geom_mesh::get_box() {
  update_box();
  return box;
}

float* c_geom_mesh::get_local_box(float* out) {
  for (int k = 0; k < 3; ++k) {
    out[k] = mesh ? mesh->bounds[k] : -FLT_MAX;
    out[k + 3] = mesh ? mesh->bounds[k + 3] : FLT_MAX;
  }
  return out;
}

bool c_geom_mesh::is_box_stale() { return box_behind_pose_source(); }

void c_geom_mesh::update_box() {
  if (!mesh || !is_box_stale()) return;
  update_world_matrix();
  const float* b = mesh->bounds;
  for (int corner = 0; corner < 8; ++corner) {
    const VECTOR3 local{b[(corner & 1) ? 3 : 0], b[(corner & 2) ? 4 : 1], b[(corner & 4) ? 5 : 2]};
    const VECTOR3 p = transform_point(world_matrix, local);
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      box[k] = corner == 0 ? c[k] : std::min(box[k], c[k]);
      box[k + 3] = corner == 0 ? c[k] : std::max(box[k + 3], c[k]);
    }
  }
  mark_box_current();
}

void c_geom_mesh::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

void c_geom_mesh::set_mesh(c_mesh* m) {
  mesh = m;
  box_token.renew();
}

}  // namespace zqv::phy
