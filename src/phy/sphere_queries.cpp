#include "phy/sphere_queries.h"

#include <cfloat>
#include <cmath>

#include "phy/body.h"
#include "phy/contact_math.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/queries.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace sphere_detail {

inline float MaxAbs(const VECTOR3& v) { return contact_math::LargestAbs(v); }

const surface_pair kDefaultPair;

// The handler's surface pair, read in place rather than through
// get_surface_pair (PERFORMANCE.md).
const surface_pair& PairOf(const i_geom* g1, const i_geom* g2) {
  const c_geom_handler* handler = g1->handler;
  const uint32_t row = g1->material, column = g2->material;
  if (handler == nullptr || row >= kGroupCount || column >= kGroupCount) return kDefaultPair;
  return handler->surface_pairs[row][column];
}

VECTOR3 BodyPosition(const c_body* body) { return body != nullptr ? body->position : VECTOR3{0, 0, 0}; }

}  // namespace sphere_detail

VECTOR3 axis_fallback_normal(const VECTOR3& v) {
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  if (az >= ax && az >= ay) return {0, 0, v.z > 0 ? -1.0f : 1.0f};
  if (ay >= ax) return {0, v.y > 0 ? -1.0f : 1.0f, 0};
  return {v.x > 0 ? -1.0f : 1.0f, 0, 0};
}

// --- shared contact making ---

void c_primitive_query::begin(i_geom* g1, i_geom* g2) {
  test_ran = true;
  touching = false;
  geom1 = g1;
  geom2 = g2;
}

bool c_primitive_query::finish(bool make_contacts) {
  if (touching && make_contacts) add_touch_contact();
  return test_ran;
}

int32_t c_primitive_query::get_num_contacts() {
  if (!test_ran || !touching) return 0;
  return add_touch_contact();
}

int32_t c_primitive_query::add_touch_contact() {
  auto* g1 = static_cast<i_geom_placeable*>(geom1);
  auto* g2 = static_cast<i_geom_placeable*>(geom2);
  c_body* b1 = g1->get_body();
  c_body* b2 = g2->get_body();
  // Contacts go to the world of geom 1's body; a probe without one makes none.
  if (b1 == nullptr || b1->world == nullptr) return 0;
  const surface_pair& pair = sphere_detail::PairOf(g1, g2);

  // Every field a contact of these queries carries is written; the others
  // (triangle, bounds, rows, flags) are never written and keep the
  // defaults the record was made with.
  c_contact& c = m_contact;
  c.body1 = b1;
  c.geom1 = g1;
  c.body2 = b2;
  c.geom2 = g2;
  c.depth = contact_depth;
  c.offset1 = sub(contact_point, b1->position);
  c.offset2 = sub(contact_point, offset2_from_geom ? position_2 : sphere_detail::BodyPosition(b2));
  c.normal = contact_normal;
  c.friction = pair.friction;
  c.anisotropy = anisotropy_of_pair(pair.anisotropy);
  c.restitution = pair.restitution;
  contact_math::TangentBasis(contact_normal, c.tangent1, c.tangent2);
  b1->world->add_contact(c);
  return 1;
}

// --- sphere against sphere ---

bool c_sphere_sphere_query::collide(i_geom* a, i_geom* b, bool make_contacts) {
  begin(a, b);
  auto* s1 = static_cast<c_geom_sphere*>(a);
  auto* s2 = static_cast<c_geom_sphere*>(b);
  position_1 = s1->get_position();
  position_2 = s2->get_position();
  const float r1 = s1->get_radius();
  const float r2 = s2->get_radius();
  const VECTOR3 d = sub(position_1, position_2);
  const float R = r1 + r2;
  if (sphere_detail::MaxAbs(d) > R) return finish(make_contacts);
  const float d2 = dot(d, d);
  if (d2 > R * R) return finish(make_contacts);
  touching = true;
  const float dist = std::sqrt(d2);
  if (dist > FLT_EPSILON) {
    contact_point = add(position_2, scale(d, (r2 - r1 + dist) / (2.0f * dist)));
    contact_normal = scale(d, -1.0f / dist);
  } else {
    contact_normal = axis_fallback_normal(d);
    contact_point = add(position_2, scale(d, 0.5f));
  }
  // Half the overlap: each body is pushed out by its share.
  contact_depth = (R - dist) * 0.5f;
  return finish(make_contacts);
}

// --- sphere against capsule ---

bool c_sphere_lss_query::collide(i_geom* a, i_geom* b, bool make_contacts) {
  begin(a, b);
  auto* s = static_cast<c_geom_sphere*>(a);
  auto* l = static_cast<c_geom_lss*>(b);
  position_1 = s->get_position();
  position_2 = l->get_position();
  const float rs = s->get_radius();
  const float rc = l->get_radius();
  const float h = l->get_half_length();
  const VECTOR3 d = sub(position_1, position_2);
  const float reach = rs + rc + h;
  if (sphere_detail::MaxAbs(d) > reach || dot(d, d) > reach * reach) return finish(make_contacts);

  const VECTOR3 A = l->get_world_axis();
  const float aa = dot(A, A);
  const float w = aa > 0.0f ? dot(A, d) / aa : 0.0f;
  const VECTOR3 q = scale(A, w);
  const VECTOR3 p = sub(d, q);
  const float C = rs + rc;
  if (sphere_detail::MaxAbs(p) > C || dot(p, p) > C * C) return finish(make_contacts);

  const float k = rc / (rc + rs);
  if (h * h >= dot(q, q)) {
    touching = true;
    const float dist = length(p);
    const VECTOR3 foot = add(position_2, q);
    if (dist > FLT_EPSILON) {
      contact_point = add(foot, scale(p, k));
      contact_normal = scale(p, -1.0f / dist);
    } else {
      contact_normal = axis_fallback_normal(p);
      contact_point = add(foot, scale(p, 0.5f));
    }
    contact_depth = (C - dist) * 0.5f;
    return finish(make_contacts);
  }

  const VECTOR3 E = dot(q, A) > 0.0f ? add(position_2, A) : sub(position_2, A);
  const VECTOR3 e = sub(position_1, E);
  const float dist = length(e);
  if (dist > C) return finish(make_contacts);
  touching = true;
  if (dist > FLT_EPSILON) {
    contact_point = add(E, scale(e, k));
    contact_normal = scale(e, -1.0f / dist);
  } else {
    contact_normal = axis_fallback_normal(e);
    contact_point = add(E, scale(e, 0.5f));
  }
  contact_depth = (C - dist) * 0.5f;
  return finish(make_contacts);
}

// --- sphere against plane ---

bool c_sphere_plane_query::collide(i_geom* a, i_geom* b, bool make_contacts) {
  begin(a, b);
  auto* s = static_cast<c_geom_sphere*>(a);
  auto* plane = static_cast<c_geom_plane*>(b);
  position_1 = s->get_position();
  position_2 = plane->get_position();
  const VECTOR3 n = rotate(plane->get_orientation(), plane->normal);
  const float dist = dot(n, sub(position_1, position_2)) - plane->distance;
  const float r = s->get_radius();
  // One-sided: a centre on or behind the plane does not touch it.
  if (!(dist > FLT_EPSILON) || r - dist < 0.0f) return finish(make_contacts);
  touching = true;
  contact_depth = r - dist;
  contact_point = sub(position_1, scale(n, dist));
  contact_normal = scale(n, -1.0f);
  return finish(make_contacts);
}

// --- dispatch ---

// The whole test in one body: the dispatch calls this once per pair.
[[gnu::flatten]] bool sphere_sphere_pair_test(c_collision_queries& queries, i_geom* a, i_geom* b) {
  c_sphere_sphere_query& query = queries.sphere_sphere;
  query.collide(a, b, true);
  return query.get_contact_status();
}

bool sphere_plane_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* plane) {
  c_sphere_plane_query& query = queries.sphere_plane;
  query.collide(sphere, plane, true);
  return query.get_contact_status();
}

bool sphere_lss_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* capsule) {
  c_sphere_lss_query& query = queries.sphere_lss;
  query.collide(sphere, capsule, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
