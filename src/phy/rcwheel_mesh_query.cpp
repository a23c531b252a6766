#include "phy/rcwheel_mesh_query.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "phy/body.h"
#include "phy/collider.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"
#include "phy/sphere_mesh_query.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace rcwheel_detail {

// Ground contacts of a rolling wheel barely hold it along its heading: it
// rolls freely.
constexpr float kRollingAnisotropy = 0.001f;
constexpr float kLockedFriction = 0.85f;
constexpr float kTyreFriction = 0.95f;
constexpr float kSideHitFriction = 5.95f;
constexpr float kSideHitTorque = 5000.0f;
constexpr float kWallFriction = 0.01f;
// Touches whose direction from the centre lies farther than this (a cosine)
// from the suspension's are off-centre.
constexpr float kOffCentre = 0.7f;
// A face is under the wheel, not beside or above it, when the suspension
// direction meets its normal above this.
constexpr float kUnderWheel = 0.01f;

// What both parts of a test need: the wheel, the two bodies, the mesh
// placed in the world and the step's length. contacts is false when a body,
// the wheel body's world or the mesh data is missing.
struct c_wheel_pair {
  c_geom_rcwheel* wheel;
  c_geom_mesh* mesh_geom;
  c_body* body1;
  c_body* body2;
  bool contacts;
  float dt;
};

// The record's fields that every contact of the query shares.
// at is the contact point in the world.
c_contact FreshContact(const c_wheel_pair& pair, const VECTOR3& at, const VECTOR3& normal) {
  c_contact c;
  c.body1 = pair.body1;
  c.geom1 = pair.wheel;
  c.body2 = pair.body2;
  c.geom2 = pair.mesh_geom;
  c.offset1 = sub(at, pair.body1->position);
  c.offset2 = sub(at, pair.body2->position);
  c.normal = normal;
  c.restitution = 0;
  return c;
}

// tangent2 along v laid into the plane of the unit normal n, tangent1 = n x
// tangent2.
void TangentsAlong(const VECTOR3& n, const VECTOR3& v, c_contact& c) {
  c.tangent2 = normalize(sub(v, scale(n, dot(v, n))));
  c.tangent1 = cross(n, c.tangent2);
}

// A locked wheel slides along its own -z.
void LockedTangents(c_geom_rcwheel& wheel, const VECTOR3& n, c_contact& c) {
  TangentsAlong(n, rotate(wheel.get_orientation(), {0, 0, -1}), c);
}

// The drive strength as the record's whole number: saturated, 0 for NaN.
int32_t DriveValue(float torque_times_dt) {
  if (std::isnan(torque_times_dt)) return 0;
  if (torque_times_dt >= 2147483647.0f) return INT32_MAX;
  if (torque_times_dt <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(torque_times_dt);
}

// Spring and damper as the normal impulse's bounds: the spring's push for
// the compression, the damper's for the speed, a fully compressed spring
// pushing without limit. The damper is half as strong on the lower bound
// while compressing and on the upper one while extending.
void SuspensionBounds(const c_geom_rcwheel& wheel, float dt, float t, float vn, c_contact& c) {
  const float radius = wheel.radius;
  const float ks = wheel.spring_factor * dt;
  const float kd = wheel.damping_factor * dt;
  const float full = ks * (wheel.suspension_length - radius);
  if (t > radius) {
    const float spring = ks * (wheel.suspension_length - t);
    const float lo = vn >= 0.0f ? spring + 0.5f * kd * vn : spring + kd * vn;
    const float hi = vn >= 0.0f ? spring + kd * vn : spring + 0.5f * kd * vn;
    const auto limit = [full](float x) { return std::fmax(0.0f, std::fmin(x, full)); };
    c.lo = limit(lo);
    c.hi = limit(hi);
  } else {
    const float k = vn < 0.0f ? kd : 0.5f * kd;
    c.lo = std::max(0.0f, full + k * vn);
    c.hi = FLT_MAX;
  }
}

// The suspension contact's friction: a locked wheel slides along its own
// -z; a rolling one grips (the grip falling with the sliding speed m) and,
// driven, pushes along its heading.
void SuspensionFriction(c_geom_rcwheel& wheel, float dt, const VECTOR3& n, bool meets_face, float rolling, float grip,
                        float m, c_contact& c) {
  if (wheel.locked) {
    if (meets_face) LockedTangents(wheel, n, c);
    c.friction = kLockedFriction;
    c.anisotropy = 1.0f;
    c.reserved_flag = 0;
    c.friction_rows = 4;
    wheel.target_spin_speed = 0;
    return;
  }
  const float speed = std::fabs(rolling);
  c.friction_rows = 6;
  c.friction = grip * 0.4f * speed / (0.08f * speed + 0.08f) + 0.6f + 0.12f / (m + 0.08f);
  c.anisotropy = 1.0f;
  c.flags = wheel.drive_flags;
  if (wheel.drive_flags & kWheelDriven) {
    c.contact_value = DriveValue(wheel.drive_torque * dt);
    c.surface_speed = wheel.drive_speed;
    wheel.drive_speed_error = rolling - wheel.drive_speed;
  } else {
    c.contact_value = 0;
    c.surface_speed = 0;
    c.anisotropy = kRollingAnisotropy;
  }
  c.reserved_flag = 1;
}

// The suspension contact where the ray meets the nearest face. Answers the
// faces counted; ground becomes the hit distance.
int32_t SuspensionContact(const c_collider_mesh_ray& ray, const c_wheel_pair& pair, float& ground) {
  const aabb::CollisionFaces& faces = ray.get_faces();
  if (faces.empty()) return 0;
  const int32_t count = static_cast<int32_t>(faces.size());
  if (!pair.contacts) return count;

  c_geom_rcwheel& wheel = *pair.wheel;
  const c_body& body = *pair.body1;
  const aabb::CollisionFace& face = faces.front();
  VECTOR3 p[3];
  pair.mesh_geom->get_mesh()->get_triangle(face.face_id, p);
  const VECTOR3 e1 = sub(p[1], p[0]);
  const VECTOR3 e2 = sub(p[2], p[0]);
  const VECTOR3 inward = scale(cross(e1, e2), -1.0f);
  if (dot(inward, inward) <= FLT_EPSILON) return count;
  const c_matrix4& world = pair.mesh_geom->get_world_matrix();
  const VECTOR3 n = rotate_by(world, normalize(inward));
  const VECTOR3 hit = add(p[0], add(scale(e1, face.u), scale(e2, face.v)));
  c_contact c = FreshContact(pair, transform_point(world, hit), n);

  const float t = face.distance;
  const float radius = wheel.radius;
  const VECTOR3 d = wheel.get_world_direction();
  const float facing = dot(d, n);
  c.depth = std::max(0.0f, -(t - radius) * facing);
  c.friction_rows = 4;
  // The axle's projection on the ground is the heading the wheel rolls
  // along; a ray in the face's plane has no ground to project on.
  const bool meets_face = std::fabs(facing) > FLT_EPSILON;
  if (meets_face) {
    TangentsAlong(n, wheel.get_world_axle(), c);
  } else {
    compute_tangent_basis(n, c.tangent1, c.tangent2);
  }

  // The body's velocity at the ray's hit.
  const VECTOR3 r = sub(add(wheel.get_position(), scale(d, t)), body.position);
  const VECTOR3 v = add(body.linear_velocity, cross(body.angular_velocity, r));
  const float vn = dot(v, n);  // toward the ground
  const float rolling = dot(v, c.tangent2);
  wheel.lateral_speed = dot(v, c.tangent1);
  if (!wheel.locked) wheel.target_spin_speed = -rolling / radius;
  ground = t;
  SuspensionBounds(wheel, pair.dt, t, vn, c);

  // Grip: full at rest, then falling with the sliding speed unless the
  // slide is sideways.
  const VECTOR3 slide = sub(v, scale(n, vn));
  const float m = length(slide);
  float grip = 1.0f;
  if (m > 0.0001f) {
    const float g = std::fabs(dot(slide, c.tangent1) / (m + 0.02f)) + 0.08f / (m + 0.08f);
    grip = g / (g + 0.08f);
  }
  SuspensionFriction(wheel, pair.dt, n, meets_face, rolling, grip, m, c);
  pair.body1->world->add_contact(c);
  return count;
}

// The wheel's frame: its centre, downward direction and axle, and its own
// ground frame (heading and side).
struct c_wheel_frame {
  VECTOR3 centre_world;
  VECTOR3 d;
  VECTOR3 axle;
  VECTOR3 heading;
  VECTOR3 side;
  bool driven;
};

// A tyre touch under the wheel: locked it slides; rolling it grips, and an
// off-centre touch (away from the wheel's downward direction) drives when
// the wheel is driven. A side hit is an off-centre touch more beside the
// wheel than ahead of or behind it, judged in the wheel's own ground frame
// (the contact's tangents are perpendicular to the touch's direction and
// cannot tell): it grips less and turns the body.
void TyreGroundFriction(c_geom_rcwheel& wheel, const c_wheel_pair& pair, const c_wheel_frame& frame, const VECTOR3& at,
                        const VECTOR3& n, c_contact& c) {
  TangentsAlong(n, frame.axle, c);
  if (wheel.locked) {
    LockedTangents(wheel, n, c);
    c.friction = kLockedFriction;
    c.reserved_flag = 0;
    c.friction_rows = 4;
    c.anisotropy = 1.0f;
    return;
  }
  c.friction = kTyreFriction;
  c.anisotropy = 1.0f;
  const VECTOR3 x = sub(at, frame.centre_world);
  bool off_centre = false;
  if (dot(x, x) > FLT_EPSILON) {
    const VECTOR3 e = normalize(x);
    off_centre = dot(frame.d, e) < kOffCentre;
    if (off_centre && std::fabs(dot(e, frame.side)) > std::fabs(dot(e, frame.heading))) {
      c.friction = kSideHitFriction;
      pair.body1->force_flags = 2;
      const float sign = wheel.side_sign < 0 ? -1.0f : 1.0f;
      pair.body1->torque_accumulator = add(pair.body1->torque_accumulator, scale(c.tangent2, sign * kSideHitTorque));
    }
  }
  c.friction_rows = 4;
  c.flags = wheel.drive_flags;
  if (off_centre && frame.driven) {
    c.contact_value = DriveValue(wheel.drive_torque * pair.dt);
    c.surface_speed = wheel.drive_speed;
  } else {
    c.contact_value = 0;
    c.surface_speed = 0;
    c.anisotropy = kRollingAnisotropy;
  }
  c.reserved_flag = 1;
}

// One tyre contact per triangle the wheel's sphere touches. Answers the
// touched triangles; ground grows to the radius once the tyre touches.
int32_t TyreContacts(const c_collider_mesh_sphere& sphere, const c_wheel_pair& pair, float& ground) {
  const std::vector<uint32_t>& touched = sphere.get_touched();
  const int32_t count = static_cast<int32_t>(touched.size());
  if (touched.empty() || !pair.contacts) return count;

  c_geom_rcwheel& wheel = *pair.wheel;
  const c_mesh& mesh = *pair.mesh_geom->get_mesh();
  const c_matrix4& world = pair.mesh_geom->get_world_matrix();
  c_wheel_frame frame;
  frame.centre_world = wheel.get_position();
  const VECTOR3 centre = transform_point(pair.mesh_geom->get_inverse_world_matrix(), frame.centre_world);
  const float radius = wheel.radius;
  const float ball[4] = {centre.x, centre.y, centre.z, radius};
  frame.d = wheel.get_world_direction();
  frame.axle = wheel.get_world_axle();
  frame.heading = normalize(sub(frame.axle, scale(frame.d, dot(frame.axle, frame.d))));
  frame.side = cross(frame.d, frame.heading);
  frame.driven = (wheel.drive_flags & kWheelDriven) != 0;

  for (const uint32_t tri : touched) {
    VECTOR3 p[3];
    mesh.get_triangle(tri, p);
    const float triangle[9] = {p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z};
    float depth = 0, s = 0, t = 0;
    int32_t region = -1;
    if (!sphere_triangle_contact(ball, triangle, depth, s, t, region)) continue;
    const VECTOR3 point = add(add(scale(p[0], 1.0f - s - t), scale(p[1], s)), scale(p[2], t));
    const VECTOR3 toward = region != 0 ? sub(point, centre) : scale(cross(sub(p[1], p[0]), sub(p[2], p[0])), -1.0f);
    if (dot(toward, toward) <= FLT_EPSILON) continue;
    const VECTOR3 n = rotate_by(world, normalize(toward));
    const VECTOR3 at = transform_point(world, point);
    c_contact c = FreshContact(pair, at, n);
    c.reserved_flag = 1;
    c.friction_rows = 2;
    c.depth = depth;
    if (dot(frame.d, n) > kUnderWheel) {
      TyreGroundFriction(wheel, pair, frame, at, n, c);
    } else {
      // A wall or a ceiling: the tyre slides along it.
      compute_tangent_basis(n, c.tangent1, c.tangent2);
      c.friction = kWallFriction;
      c.reserved_flag = 0;
      c.friction_rows = 4;
      c.anisotropy = 1.0f;
    }
    c.lo = 0;
    c.hi = FLT_MAX;
    ground = std::max(ground, radius);
    pair.body1->world->add_contact(c);
  }
  return count;
}

}  // namespace rcwheel_detail

bool c_rcwheel_mesh_query::collide(c_geom_rcwheel* wheel, c_geom_mesh* mesh, bool make_contacts) {
  // Nothing of an earlier test is kept: its status is never read as this
  // pair's.
  ray_collider = nullptr;
  sphere_collider = nullptr;
  ray_ran = false;
  sphere_ran = false;
  if (wheel == nullptr || mesh == nullptr || mesh->get_mesh() == nullptr) return false;
  c_geom_handler* handler = wheel->handler != nullptr ? wheel->handler : mesh->handler;
  auto* ray = static_cast<c_collider_mesh_ray*>(select_dedicated_collider(wheel, mesh, collider_kind_ray));
  if (ray == nullptr && handler != nullptr) ray = handler->default_mesh_ray;
  // The sphere part always takes the shared sphere wrapper.
  c_collider_mesh_sphere* sphere = handler != nullptr ? handler->default_mesh_sphere : nullptr;
  if (ray == nullptr || sphere == nullptr) return false;
  ray_collider = ray;
  sphere_collider = sphere;

  wheel->update_pose();
  ray->settings.max_distance = wheel->get_suspension_length();
  ray->apply_settings();
  const c_matrix4& world = mesh->get_world_matrix();
  const c_mesh& data = *mesh->get_mesh();
  ray_ran = ray->collide(wheel->get_ray(), data, world);
  sphere->apply_settings();
  sphere_ran = sphere->collide(wheel->get_sphere(), data, world);

  geom1 = wheel;
  geom2 = mesh;
  const bool found = (ray_ran && ray->get_contact_status()) || (sphere_ran && sphere->get_contact_status());
  if (make_contacts && found) get_num_contacts();
  return ray_ran && sphere_ran;
}

bool c_rcwheel_mesh_query::get_contact_status() {
  if (ray_collider != nullptr && ray_collider->get_contact_status()) return true;
  return sphere_collider != nullptr && sphere_collider->get_contact_status();
}

int32_t c_rcwheel_mesh_query::get_num_contacts() {
  using namespace rcwheel_detail;
  if (ray_collider == nullptr || sphere_collider == nullptr) return 0;
  auto* wheel = static_cast<c_geom_rcwheel*>(geom1);
  auto* mesh = static_cast<c_geom_mesh*>(geom2);
  c_wheel_pair pair{wheel, mesh, wheel->get_body(), mesh->get_body(), false, 0.0f};
  pair.contacts =
      pair.body1 != nullptr && pair.body2 != nullptr && pair.body1->world != nullptr && mesh->get_mesh() != nullptr;
  if (pair.contacts) pair.dt = pair.body1->world->get_time_step();

  // The distance to the nearest ground along the suspension.
  float ground = wheel->suspension_length;
  int32_t count = 0;
  if (ray_ran && ray_collider->get_contact_status()) count += SuspensionContact(*ray_collider, pair, ground);
  if (sphere_ran && sphere_collider->get_contact_status()) count += TyreContacts(*sphere_collider, pair, ground);
  wheel->current_length = std::min(wheel->current_length, ground);
  return count;
}

// --- dispatch ---

bool rcwheel_mesh_pair_test(c_collision_queries& queries, i_geom* wheel, i_geom* mesh) {
  c_rcwheel_mesh_query& query = queries.rcwheel_mesh;
  query.collide(static_cast<c_geom_rcwheel*>(wheel), static_cast<c_geom_mesh*>(mesh), true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
