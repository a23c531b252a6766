// Box against plane and sphere.
#include "phy/box_queries.h"

#include <cfloat>
#include <cmath>

#include "phy/box_frame.h"
#include "phy/contact_record.h"
#include "phy/geom_kinds.h"
#include "phy/queries.h"

namespace zqv::phy {

// --- box against plane ---

bool c_box_plane_query::collide(i_geom* box_geom, i_geom* plane_geom, bool make_contacts) {
  begin(box_geom, plane_geom);
  auto* box = static_cast<c_geom_box*>(box_geom);
  auto* plane = static_cast<c_geom_plane*>(plane_geom);
  box_position = box->get_position();
  plane_position = plane->get_position();

  // The plane is {x : n . (x - P) = d}, as the sphere-plane test has it; a
  // corner lies behind it by d - n . (c - P), written as n' . c - V with
  // n' = -n, the contact normal.
  plane_direction = scale(rotate(plane->get_orientation(), plane->normal), -1.0f);
  const float V = dot(plane_direction, plane_position) - plane->distance;
  const c_rotation R = rotation_of(box->get_orientation());
  const VECTOR3 h = box->half_extents;

  c_contact_sink sink(box, plane);
  sink.set_origin2(plane_position);
  const VECTOR3 normal = normalize(plane_direction);
  int32_t count = 0;
  for (int corner = 0; corner < 8; ++corner) {
    // Signs (x, y, z) from (+, +, +) to (-, -, -), z changing fastest.
    const VECTOR3 local{corner & 4 ? -h.x : h.x, corner & 2 ? -h.y : h.y, corner & 1 ? -h.z : h.z};
    const VECTOR3 c = add(box_position, apply(R, local));
    const float depth = dot(plane_direction, c) - V;
    if (!(depth > FLT_EPSILON)) continue;
    ++count;
    if (make_contacts && sink.ready()) sink.add(c, normal, depth);
  }
  touching = count > 0;
  return test_ran;
}

// --- box against sphere ---

bool box_sphere_contact(const VECTOR3& h, const c_rotation& R, const VECTOR3& B, float r, const VECTOR3& S,
                        float& depth, VECTOR3& normal, VECTOR3& point) {
  const VECTOR3 d = sub(S, B);
  const float he[3] = {h.x, h.y, h.z};
  float a[3], q[3];
  VECTOR3 u[3];  // the box's axes turned toward the sphere
  for (int i = 0; i < 3; ++i) {
    const VECTOR3 axis = column_of(R, i);
    const float l = dot(d, axis);
    a[i] = std::fabs(l);
    u[i] = l < 0.0f ? scale(axis, -1.0f) : axis;
    q[i] = a[i] / he[i];
  }

  // The main axis: y only when strictly largest, x over y on a tie, z on
  // every tie with x or y.
  int k;
  if (q[1] > q[0] && q[1] > q[2]) {
    k = 1;
  } else if (q[0] > q[2]) {
    k = 0;
  } else {
    k = 2;
  }
  const int j1 = k == 0 ? 1 : 0;
  const int j2 = k == 2 ? 1 : 2;

  // Face region: the centre projects strictly inside the face's rectangle.
  if (a[j1] < he[j1] && a[j2] < he[j2]) {
    depth = r - a[k] + he[k];
    if (depth < 0.0f) return false;
    normal = u[k];
    point = sub(S, scale(u[k], r));
    return true;
  }

  const int m = q[j1] > q[j2] ? j1 : j2;
  const int s = m == j1 ? j2 : j1;
  VECTOR3 p;         // nearest point of the box's surface, from B
  VECTOR3 fallback;  // the normal when the centre sits on that point
  if (he[s] <= a[s]) {
    p = add(add(scale(u[m], he[m]), scale(u[k], he[k])), scale(u[s], he[s]));
    fallback = p;
  } else {
    const float t = dot(d, u[s]);
    p = add(add(scale(u[s], t), scale(u[k], he[k])), scale(u[m], he[m]));
    fallback = add(scale(u[k], he[k]), scale(u[m], he[m]));
  }
  const VECTOR3 e = sub(d, p);
  const float dist = length(e);
  depth = r - dist;
  if (depth < 0.0f) return false;
  if (dist < 1e-5f) {
    normal = normalize(fallback);
    point = add(B, p);
  } else {
    normal = scale(e, 1.0f / dist);
    point = sub(add(B, p), scale(normal, depth));
  }
  return true;
}

bool c_box_sphere_query::collide(i_geom* box_geom, i_geom* sphere_geom, bool /*make_contacts*/) {
  begin(box_geom, sphere_geom);
  auto* box = static_cast<c_geom_box*>(box_geom);
  auto* sphere = static_cast<c_geom_sphere*>(sphere_geom);
  const c_matrix4& box_matrix = box->get_world_matrix();
  const c_matrix4& sphere_matrix = sphere->get_world_matrix();
  float depth;
  VECTOR3 normal, point;
  if (!box_sphere_contact(box->half_extents, rotation_part(box_matrix), translation_part(box_matrix),
                          sphere->get_radius(), translation_part(sphere_matrix), depth, normal, point)) {
    return test_ran;
  }
  c_contact_sink sink(box, sphere);
  if (sink.ready()) sink.add(point, normalize(normal), depth);
  touching = true;
  return test_ran;
}

// --- dispatch ---

bool box_plane_pair_test(c_collision_queries& queries, i_geom* box, i_geom* plane) {
  c_box_plane_query& query = queries.box_plane;
  query.collide(box, plane, true);
  return query.get_contact_status();
}

bool box_sphere_pair_test(c_collision_queries& queries, i_geom* box, i_geom* sphere) {
  c_box_sphere_query& query = queries.box_sphere;
  query.collide(box, sphere, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
