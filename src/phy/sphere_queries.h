// Closed-form tests of a sphere against a sphere, a plane and a capsule.
// Each query keeps its last test only (every handler has its own, queries.h);
// the sphere is always geom 1. A touching test hands one contact record to
// the world of geom 1's body.
#pragma once

#include <cstdint>

#include "math/vector.h"
#include "phy/contact.h"

namespace zqv::phy {

class i_geom;
struct c_collision_queries;

// The shared members of the primitive queries.
class c_primitive_query : public i_collision_query {
 public:
  // Builds and hands over the contact of a touching test: 1, else 0.
  int32_t get_num_contacts() override;
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override { return touching; }

  bool test_ran = false;
  bool touching = false;
  VECTOR3 contact_point{};
  VECTOR3 contact_normal{};  // unit, from geom 1 toward geom 2
  float contact_depth = 0;
  VECTOR3 position_1{};
  VECTOR3 position_2{};

 protected:
  // Starts a test: stores the pair, marks it run and not touching.
  void begin(i_geom* g1, i_geom* g2);
  // Hands over the contact when the test touched and contacts are wanted.
  bool finish(bool make_contacts);

  float anisotropy_of_pair(float pair_value) const { return uses_pair_anisotropy ? pair_value : 1.0f; }
  bool uses_pair_anisotropy = true;  // the plane query always writes 1
  bool offset2_from_geom = false;    // the plane query measures offset2 from the plane's position

 private:
  // get_num_contacts for a test known to touch.
  int32_t add_touch_contact();
  c_contact m_contact;  // the record handed to the world
};

class c_sphere_sphere_query : public c_primitive_query {
 public:
  // Always true (the test ran); the outcome is get_contact_status.
  bool collide(i_geom* sphere1, i_geom* sphere2, bool make_contacts);
};

class c_sphere_plane_query : public c_primitive_query {
 public:
  c_sphere_plane_query() {
    uses_pair_anisotropy = false;
    offset2_from_geom = true;
  }
  bool collide(i_geom* sphere, i_geom* plane, bool make_contacts);
};

class c_sphere_lss_query : public c_primitive_query {
 public:
  bool collide(i_geom* sphere, i_geom* capsule, bool make_contacts);
};

// A unit axis for a separation too short to normalise: the axis of v's
// largest component (z, then y, then x on ties), pointing against v.
VECTOR3 axis_fallback_normal(const VECTOR3& v);

// The dispatch's tests: collide with contact making, then the status.
bool sphere_sphere_pair_test(c_collision_queries& queries, i_geom* a, i_geom* b);
bool sphere_plane_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* plane);
bool sphere_lss_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* capsule);

}  // namespace zqv::phy
