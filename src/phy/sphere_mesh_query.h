// A sphere geom against a triangle-mesh geom: the ball on the playfield,
// ramps and walls. The sphere collider wrapper finds the touched triangles;
// each becomes at most one candidate contact (closest point, depth,
// normal), candidates describing the same touch are merged, and the rest go
// to the world of the sphere's body.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"
#include "phy/contact.h"
#include "phy/fast_path.h"

namespace zqv::phy {

class c_collider_mesh_sphere;
struct c_collision_queries;
struct c_body;
class i_geom;
struct c_matrix4;
struct c_sphere_shape;

namespace fast {
struct c_sphere_mesh_scratch;
}

// A sphere (centre x, y, z and radius) against the triangle p0, p1, p2
// (nine floats). False when the centre lies behind the triangle's front
// side (depth, s and t unwritten) or the closest point is farther than the
// radius (depth 0). Otherwise the closest point is p0 + s (p1 - p0) +
// t (p2 - p0), depth = radius - distance, and region is 0 inside the
// triangle, 1 to 6 on an edge or corner.
bool sphere_triangle_contact(const float sphere[4], const float triangle[9], float& depth, float& s, float& t,
                             int32_t& region);

// Folds candidate c into the records: touches of neighbouring triangles,
// coinciding touches and an interior and an edge touch less than 0.5 apart
// merge (an interior touch wins over an edge one, edge touches average);
// anything else is added.
void merge_mesh_contact(std::vector<c_contact>& records, const c_contact& c);

// Relative speeds below this have no usable direction: such a contact is
// kept whatever its normal.
inline constexpr float kMeshContactRestSpeed = 0.01f;

class c_sphere_mesh_query : public i_collision_query {
 public:
  // The collider's result: whether the test could run. False, with the
  // other members left as they were, for a mesh geom without mesh data or a
  // pair with no wrapper to run it.
  bool collide(i_geom* sphere, i_geom* mesh, bool make_contacts);

  // Builds and hands over the contacts of the last test; answers the number
  // of touched triangles (not of contacts made).
  int32_t get_num_contacts() override;
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override;

  c_collider_mesh_sphere* collider = nullptr;  // the wrapper of the last test, not owned
  bool test_ran = false;
  bool fast_path = kFastPathBuilt;  // the owning handler's switch
  // The fast path's working copies, made on first use.
  fast::c_sphere_mesh_scratch& fast_scratch();

 private:
  // get_num_contacts, given the mesh's world matrix and the world sphere
  // when the caller has them up to date (null: fetched here).
  int32_t build_contacts(const c_matrix4* current_world, const c_sphere_shape* current_sphere);
  // The contacts of a test that touched, with everything checked and
  // current: each touched triangle's closest point to the centre makes a
  // candidate; interior touches are merged first, then edge and corner
  // touches; a still surface keeps only what the ball moves toward or rests
  // on; the rest go to the sphere body's world.
  void make_contacts(const c_matrix4& world, const VECTOR3& centre, float radius, c_body* sphere_body,
                     c_body* mesh_body);

  // The candidates of one test and the merged ones, kept so that a steady
  // scene allocates nothing; the fast path's own working copies.
  std::vector<c_contact> m_candidates;
  std::vector<c_contact> m_merged;
  c_fast_slot<fast::c_sphere_mesh_scratch> m_fast;
};

// The dispatch's sphere/mesh test: collide with contact making, then the status.
bool sphere_mesh_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* mesh);

}  // namespace zqv::phy
