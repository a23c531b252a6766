// Closed-form tests of a box against a plane, a sphere and another box.
// The box is always geom 1 (box-box keeps the pair's order). Unlike the
// sphere queries, each makes its contacts while it tests: one per box corner
// behind the plane, one for the sphere, up to three for two boxes. Each
// query keeps its last test only; every handler has its own (queries.h).
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"
#include "phy/contact.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

class i_geom;
struct c_collision_queries;

// What every box test keeps: the pair, whether it ran and whether it touched.
class c_box_query : public i_collision_query {
 public:
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override { return touching; }

  bool test_ran = false;
  bool touching = false;

 protected:
  // Starts a test: stores the pair, marks it run and not touching.
  void begin(i_geom* g1, i_geom* g2) {
    test_ran = true;
    touching = false;
    geom1 = g1;
    geom2 = g2;
  }
};

class c_box_plane_query : public c_box_query {
 public:
  // Always true (the test ran). Counts the corners behind the plane and,
  // with make_contacts, hands one contact per corner to the world.
  bool collide(i_geom* box, i_geom* plane, bool make_contacts);

  // The contacts were made by collide.
  int32_t get_num_contacts() override { return 0; }

  VECTOR3 plane_direction{};  // the contact normal: the plane's world normal, negated
  VECTOR3 box_position{};
  VECTOR3 plane_position{};
};

class c_box_sphere_query : public c_box_query {
 public:
  // Always true; a touching sphere gets its contact whatever make_contacts says.
  bool collide(i_geom* box, i_geom* sphere, bool make_contacts);

  int32_t get_num_contacts() override { return 0; }
};

// A box (half extents h, rotation R whose columns are its axes, centre B)
// against a sphere (radius r, centre S): false when apart. Otherwise the
// depth (0 when they just touch), the unit normal from the box toward the
// sphere and the sphere's deepest point inside the box. The region is
// chosen by the centre's coordinates in the box's frame divided by the
// half extents: the face of the largest ratio when the centre projects
// inside it, else the nearest edge or corner.
bool box_sphere_contact(const VECTOR3& h, const c_rotation& R, const VECTOR3& B, float r, const VECTOR3& S,
                        float& depth, VECTOR3& normal, VECTOR3& point);

// One contact of two boxes; all of one test share the normal.
struct c_box_contact {
  VECTOR3 normal;  // unit, from box 1 toward box 2
  VECTOR3 position;
  float depth;
};

class c_box_box_query : public c_box_query {
 public:
  // Always true; touching boxes get their contacts whatever make_contacts says.
  bool collide(i_geom* box1, i_geom* box2, bool make_contacts);

  // Hands every entry of contacts to the world of box 1's body, empties the
  // list (its storage stays) and answers the number of records made.
  int32_t get_num_contacts() override;

  std::vector<c_box_contact> contacts;  // of the running test
};

// Two boxes (centre p, rotation R whose columns are the axes, half
// extents): the axis of least penetration among the fifteen separating-axis
// candidates (three face axes of each box, nine edge-pair axes), then its
// contacts appended to out: one point for two edges, else the incident face
// clipped to the reference face, at most max_contacts of them. Answers the
// number appended, 0 when the boxes are apart.
struct c_box_box_axis {
  int32_t code = 0;  // 1 to 3 box 1's faces, 4 to 6 box 2's, 7 + 3i + j edges i of box 1 and j of box 2; 0 apart
  float depth = 0;   // the penetration along it
};
int32_t box_box_contacts(const VECTOR3& p1, const c_rotation& R1, const VECTOR3& A, const VECTOR3& p2,
                         const c_rotation& R2, const VECTOR3& B, int32_t max_contacts, std::vector<c_box_contact>& out,
                         c_box_box_axis* axis = nullptr);

// Chooses m of the n points of a convex polygon (xy: x0, y0, x1, y1, ...),
// first i0, then the points nearest to the angles i0's plus multiples of
// 2 pi / m around the centroid. out receives m indices; n is at most
// kMaxCullPoints, m at most n.
inline constexpr int32_t kMaxCullPoints = 16;
void cull_points(int32_t n, const float* xy, int32_t m, int32_t i0, int32_t* out);

// The dispatch's tests: collide with contact making, then the status.
bool box_plane_pair_test(c_collision_queries& queries, i_geom* box, i_geom* plane);
bool box_sphere_pair_test(c_collision_queries& queries, i_geom* box, i_geom* sphere);
bool box_box_pair_test(c_collision_queries& queries, i_geom* box1, i_geom* box2);

}  // namespace zqv::phy
