#include "phy/geom_mesh.h"

#include <algorithm>
#include <cfloat>

#include "phy/body.h"
#include "phy/collide.h"
#include "phy/fast/fast.h"
#include "phy/geom_handler.h"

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

void mesh_world_box(const c_matrix4& m, const float* b, float* box) {
  for (int corner = 0; corner < 8; ++corner) {
    const VECTOR3 local{b[(corner & 1) ? 3 : 0], b[(corner & 2) ? 4 : 1], b[(corner & 4) ? 5 : 2]};
    const VECTOR3 p = transform_point(m, local);
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      box[k] = corner == 0 ? c[k] : std::min(box[k], c[k]);
      box[k + 3] = corner == 0 ? c[k] : std::max(box[k + 3], c[k]);
    }
  }
}

void c_geom_mesh::update_box() {
  if (!mesh || !is_box_stale()) return;
  if (placed_by_body_alone()) {
    // update_world_matrix inline: the body's pose, and its cached transform
    // as the matrix.
    take_body_pose(body->orientation, body->position, body->state_token);
    if (!(matrix_token == pose_token)) {
      refresh_transform(*body);
      world_matrix = to_matrix4(body->transform);
      matrix_token = pose_token;
    }
  } else {
    update_world_matrix();
  }
  if constexpr (kFastPathBuilt) {
    if (on_fast_path(handler)) {
      fast::mesh_world_box(world_matrix, mesh->bounds, box);
      mark_box_current();
      return;
    }
  }
  mesh_world_box(world_matrix, mesh->bounds, box);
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
