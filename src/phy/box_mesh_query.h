// A box geom against a triangle-mesh geom. The box collider wrapper finds
// the touched triangles; a separating-axis test of the box against each
// turns it into contacts: a box face clipped to the triangle, the
// triangle's face clipped to the box, or one edge-against-edge point. The
// contacts go to the world of the box's body.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"
#include "phy/contact.h"
#include "phy/geom_kinds.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

class c_collider_mesh_box;
struct c_collision_queries;

// One contact of a box with a triangle.
struct c_box_triangle_contact {
  VECTOR3 normal;  // world, from the box toward the triangle
  VECTOR3 position;
  float depth;
};

// A touched triangle's corners in the mesh's own frame.
struct c_mesh_triangle {
  VECTOR3 corner[3];
};

class c_box_mesh_query : public i_collision_query {
 public:
  // The collider's result: whether the test could run. Makes the contacts
  // at once whatever make_contacts says. False for a mesh geom without mesh
  // data, a pair with no wrapper to run it or no touched triangle; true
  // without a touch when either geom has no body.
  bool collide(i_geom* box, i_geom* mesh, bool make_contacts);

  // Runs the box against every triangle of the last test, merges repeats
  // across the triangles, hands the contacts to the world of the box's body
  // and empties the list; answers the number of contacts made.
  int32_t get_num_contacts() override;
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override { return touching; }

  c_collider_mesh_box* collider = nullptr;  // the wrapper of the last test, not owned
  c_oriented_box box_obb{};                 // the box of the last test, world
  std::vector<c_mesh_triangle> triangles;   // touched by the last test, emptied by get_num_contacts
  bool test_ran = false;
  bool touching = false;

 private:
  // Kept so that a steady scene allocates nothing
  std::vector<c_box_triangle_contact> m_contacts;  // of one triangle
  std::vector<c_box_triangle_contact> m_merged;    // of the whole test
};

// The box (half extents h, rotation Rb whose columns are its axes, centre
// cb) against one triangle given in the mesh's frame (placed by rotation Rm
// and translation tm): out receives the contacts (emptied first) and the
// count is answered, 0 when they are apart or the box lies wholly behind
// the triangle's plane. The axis of least separation among the box's three
// faces, the triangle's normal and the nine edge pairs decides the case;
// code (when given) receives it: 1 to 3 the box's faces, 4 the triangle's
// normal, 5 + 3b + k box axis b against the triangle's k-th edge of V0 -> V1,
// V2 -> V0, V1 -> V2 (one point: on the box edge's line, closest to the
// triangle edge's line), 0 apart.
int32_t box_triangle_contacts(const VECTOR3& h, const c_rotation& Rb, const VECTOR3& cb, const c_mesh_triangle& tri,
                              const c_rotation& Rm, const VECTOR3& tm, std::vector<c_box_triangle_contact>& out,
                              int32_t* code = nullptr);

// Keeps the part of the convex polygon in[0..count) on the side
// n . p >= offset; out needs room for count + 2 points. Answers the count kept.
int32_t clip_polygon(const VECTOR3* in, int32_t count, const VECTOR3& n, float offset, VECTOR3* out);

// Appends the contact unless one at the same place with the same (or the
// opposite) normal is listed; such repeats take the larger depth.
void add_box_triangle_contact(std::vector<c_box_triangle_contact>& list, const VECTOR3& position, const VECTOR3& normal,
                              float depth);

// The dispatch's box/mesh test: collide with contact making, then the status.
bool box_mesh_pair_test(c_collision_queries& queries, i_geom* box, i_geom* mesh);

}  // namespace zqv::phy
