// The triangle-mesh geometry: a counted reference to a built c_mesh, placed
// in the world by the geom's pose. Several geoms may share one mesh.
#pragma once

#include "phy/geom.h"
#include "phy/mesh.h"
#include "util/ref_count.h"

namespace zqv::phy {

class i_collider;
struct c_matrix4;

// The world box (least x, y, z, then greatest) of the local box b placed by
// m: its eight corners placed one by one, ascending, and folded by std::min
// and std::max.
void mesh_world_box(const c_matrix4& m, const float* b, float* box);

class c_geom_mesh final : public i_geom_placeable {
 public:
  c_geom_mesh();

  const float* get_box() override;
  // The mesh's bounds; the whole space while there is no mesh.
  float* get_local_box(float* out) override;
  bool is_box_stale() override;
  // Nothing at all while there is no mesh.
  void update_box() override;
  void update_all() override;

  c_mesh* get_mesh() const { return mesh.get(); }
  // Also makes the box stale.
  void set_mesh(c_mesh* m);

  util::smartPtr<c_mesh> mesh;
  i_collider* collider = nullptr;  // dedicated collider wrapper, not owned
};

}  // namespace zqv::phy
