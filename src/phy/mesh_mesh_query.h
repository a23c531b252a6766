// Triangle meshes against a mesh geom (always geom 2): another mesh, whose
// crossing triangles make shallow contacts, and a capsule, which only
// detects the touch (for detector geoms) and shows the touched triangles
// to the debug drawer. Both run their broad stage through a collider
// wrapper: the dedicated one bound to the other geom, else the handler's.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"
#include "phy/contact.h"

namespace zqv::phy {

class c_collider_mesh_lss;
class c_collider_mesh_mesh;
struct c_collision_queries;

// A sphere (centre, radius) against the triangle a, b, c from its front
// side: false when the centre lies behind the triangle's plane, or the
// closest point is farther than the radius (depth is then that distance).
// Otherwise depth = radius - the centre's height over the plane, the closest
// point is a + s (b - a) + t (c - a), and interior tells whether it lies
// inside the triangle rather than on an edge or corner.
bool probe_triangle_contact(const VECTOR3& centre, float radius, const VECTOR3& a, const VECTOR3& b, const VECTOR3& c,
                            float& depth, float& s, float& t, bool& interior);

class c_mesh_mesh_query : public i_collision_query {
 public:
  // The tree-against-tree collider's result: whether the test could run.
  // False, with the pair and result of the last test kept, when either geom
  // has no mesh data or there is no wrapper to run it.
  bool collide(i_geom* mesh1, i_geom* mesh2, bool make_contacts);

  // One contact per listed triangle pair where mesh 2's triangle has its
  // centroid just in front of mesh 1's (within kProbeRadius): handed to the
  // world of mesh 1's body; answers the number made.
  int32_t get_num_contacts() override;
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override;

  static constexpr float kProbeRadius = 0.01f;

  c_collider_mesh_mesh* collider = nullptr;  // the wrapper of the last test, not owned
  bool test_ran = false;

 private:
  struct c_candidate {
    VECTOR3 normal;  // from mesh 2's centroid toward mesh 1's triangle
    VECTOR3 point;
    float depth;
  };
  std::vector<c_candidate> m_candidates;  // kept so a steady scene allocates nothing
};

class c_lss_mesh_query : public i_collision_query {
 public:
  // The capsule collider's result. Makes no contact; with a debug drawer in
  // the handler's context and a touch, draws the touched triangles.
  bool collide(i_geom* capsule, i_geom* mesh, bool make_contacts);

  // Detection only: no contact is ever made.
  int32_t get_num_contacts() override { return 0; }
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override;

  c_collider_mesh_lss* collider = nullptr;  // the wrapper of the last test, not owned
  bool test_ran = false;
};

// The dispatch's tests: collide with contact making, then the status.
bool mesh_mesh_pair_test(c_collision_queries& queries, i_geom* mesh1, i_geom* mesh2);
bool lss_mesh_pair_test(c_collision_queries& queries, i_geom* capsule, i_geom* mesh);

}  // namespace zqv::phy
