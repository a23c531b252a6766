#include "phy/geom_kinds.h"

#include <algorithm>
#include <cmath>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"
#include "phy/geom_handler.h"

namespace zqv::phy {

namespace {

void SetBox(float* box, const VECTOR3& lo, const VECTOR3& hi) {
  box[0] = lo.x;
  box[1] = lo.y;
  box[2] = lo.z;
  box[3] = hi.x;
  box[4] = hi.y;
  box[5] = hi.z;
}

void SetCentredBox(float* box, const VECTOR3& centre, const VECTOR3& extent) {
  SetBox(box, sub(centre, extent), add(centre, extent));
}

void SetEverything(float* box) { SetBox(box, {-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}); }

// Grows the box to contain p.
void GrowBox(float* box, const VECTOR3& p) {
  const float c[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    box[i] = std::min(box[i], c[i]);
    box[i + 3] = std::max(box[i + 3], c[i]);
  }
}

void SetSegmentBox(float* box, const VECTOR3& a, const VECTOR3& b) {
  SetBox(box, a, a);
  GrowBox(box, b);
}

}  // namespace

// --- plane ---

c_geom_plane::c_geom_plane(const VECTOR3& n, float d) : normal(n), distance(d) {
  type = geom_kind_plane;
  const float len = length(n);
  // A zero normal would spread NaN through every query; take the x axis.
  if (len <= FLT_EPSILON) {
    normal = {1, 0, 0};
  } else {
    normal = scale(n, 1.0f / len);
    distance = d / len;
  }
  set_box_everything();
}

c_geom_plane::c_geom_plane(const VECTOR4& plane) : c_geom_plane(VECTOR3{plane.x, plane.y, plane.z}, plane.w) {}

const float* c_geom_plane::get_box() {
  update_box();
  return box;
}

float* c_geom_plane::get_local_box(float* out) {
  SetEverything(out);
  return out;
}

bool c_geom_plane::is_box_stale() { return body != nullptr && box_behind_pose_source(); }

void c_geom_plane::update_box() {
  if (!is_box_stale()) return;
  update_world_matrix();
  set_box_everything();
  mark_box_current();
}

void c_geom_plane::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

// --- sphere ---

c_geom_sphere::c_geom_sphere(float r) : radius(r) { type = geom_kind_sphere; }

const float* c_geom_sphere::get_box() {
  update_box();
  return box;
}

float* c_geom_sphere::get_local_box(float* out) {
  SetCentredBox(out, {0, 0, 0}, {radius, radius, radius});
  return out;
}

bool c_geom_sphere::is_box_stale() { return box_behind_pose_source(); }

void c_geom_sphere::update_box() {
  if (!is_box_stale()) return;
  // A ball sits at its body's own pose: taken inline.
  if (placed_by_body_alone()) {
    take_body_pose(body->orientation, body->position, body->state_token);
  } else {
    update_pose();
  }
  if constexpr (kFastPathBuilt) {
    if (on_fast_path(handler)) {
      fast::sphere_box(&position.x, radius, box);
      mark_box_current();
      return;
    }
  }
  SetCentredBox(box, position, {radius, radius, radius});
  mark_box_current();
}

void c_geom_sphere::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

void c_geom_sphere::set_radius(float r) {
  radius = r;
  box_token.renew();
}

// --- wheel ---

c_geom_rcwheel::c_geom_rcwheel(const VECTOR3& origin, const VECTOR3& dir, const VECTOR3& ax, float r, float suspension)
    : direction(normalize(dir)),
      axle(normalize(ax)),
      radius(r),
      suspension_length(suspension),
      current_length(suspension) {
  type = geom_kind_rcwheel;
  set_offset_position(origin);
}

const float* c_geom_rcwheel::get_box() {
  update_box();
  return box;
}

float* c_geom_rcwheel::get_local_box(float* out) {
  SetCentredBox(out, {0, 0, 0}, {radius, radius, radius});
  GrowBox(out, scale(direction, suspension_length));
  return out;
}

bool c_geom_rcwheel::is_box_stale() { return box_behind_pose_source(); }

void c_geom_rcwheel::update_box() {
  if (!is_box_stale()) return;
  update_pose();
  SetCentredBox(box, position, {radius, radius, radius});
  GrowBox(box, add(position, scale(rotate(orientation, direction), suspension_length)));
  mark_box_current();
}

void c_geom_rcwheel::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

void c_geom_rcwheel::step() {
  current_length = suspension_length;
  if (body == nullptr) return;
  const float dt = body->world != nullptr ? body->world->get_time_step() : 0.0f;
  if (!locked) target_spin_speed = drive_flags == kWheelDriven ? drive_speed * -0.2f / radius : 0.0f;
  spin_speed -= (spin_speed - target_spin_speed) * 0.001f;
  // One explicit step of q' = q + dt/2 (spin_speed, 0, 0) (x) q.
  const float h = dt * 0.5f * spin_speed;
  const QUATERNION q = spin;
  spin = normalize(QUATERNION{q.x + h * q.w, q.y - h * q.z, q.z + h * q.y, q.w - h * q.x});
}

VECTOR3 c_geom_rcwheel::get_world_direction() {
  update_pose();
  return rotate(orientation, direction);
}

VECTOR3 c_geom_rcwheel::get_world_axle() {
  update_pose();
  return rotate(orientation, axle);
}

c_ray_shape c_geom_rcwheel::get_ray() {
  update_pose();
  return {position, rotate(orientation, direction)};
}

c_sphere_shape c_geom_rcwheel::get_sphere() {
  update_pose();
  return {position, radius};
}

// --- ray ---

c_geom_ray::c_geom_ray(const VECTOR3& origin, const VECTOR3& dir, float len) : direction(normalize(dir)), length(len) {
  type = geom_kind_ray;
  set_offset_position(origin);
}

const float* c_geom_ray::get_box() {
  update_box();
  return box;
}

float* c_geom_ray::get_local_box(float* out) {
  SetSegmentBox(out, {0, 0, 0}, scale(direction, length));
  return out;
}

bool c_geom_ray::is_box_stale() { return box_behind_pose_source(); }

void c_geom_ray::update_box() {
  if (!is_box_stale()) return;
  update_pose();
  SetSegmentBox(box, position, add(position, scale(rotate(orientation, direction), length)));
  mark_box_current();
}

void c_geom_ray::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

VECTOR3 c_geom_ray::get_world_direction() {
  update_pose();
  return rotate(orientation, direction);
}

c_ray_shape c_geom_ray::get_ray() {
  update_pose();
  return {position, rotate(orientation, direction)};
}

// --- capsule ---

c_geom_lss::c_geom_lss(float half_len, float r) : radius(r), half_length(half_len) { type = geom_kind_lss; }

const float* c_geom_lss::get_box() {
  update_box();
  return box;
}

float* c_geom_lss::get_local_box(float* out) {
  SetCentredBox(out, {0, 0, 0}, {radius, half_length + radius, radius});
  return out;
}

bool c_geom_lss::is_box_stale() { return box_behind_pose_source(); }

void c_geom_lss::update_box() {
  if (!is_box_stale()) return;
  update_pose();
  const VECTOR3 a = rotate(orientation, {0, half_length, 0});
  SetCentredBox(box, position, {std::fabs(a.x) + radius, std::fabs(a.y) + radius, std::fabs(a.z) + radius});
  mark_box_current();
}

void c_geom_lss::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

VECTOR3 c_geom_lss::get_world_axis() {
  update_pose();
  return rotate(orientation, {0, half_length, 0});
}

c_segment_shape c_geom_lss::get_segment() {
  const VECTOR3 a = get_world_axis();
  return {sub(position, a), add(position, a), radius};
}

// --- box ---

c_geom_box::c_geom_box(const VECTOR3& half) : half_extents(half) { type = geom_kind_box; }

const float* c_geom_box::get_box() {
  update_box();
  return box;
}

float* c_geom_box::get_local_box(float* out) {
  SetCentredBox(out, {0, 0, 0}, half_extents);
  return out;
}

bool c_geom_box::is_box_stale() { return box_behind_pose_source(); }

void c_geom_box::update_box() {
  if (!is_box_stale()) return;
  update_pose();
  // The eight corners p + R (+-hx, +-hy, +-hz) reach |R| h from the centre.
  const c_rotation R = rotation_of(orientation);
  const float h[3] = {half_extents.x, half_extents.y, half_extents.z};
  float e[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = std::fabs(R.r[i][0]) * h[0] + std::fabs(R.r[i][1]) * h[1] + std::fabs(R.r[i][2]) * h[2];
  }
  SetCentredBox(box, position, {e[0], e[1], e[2]});
  mark_box_current();
}

void c_geom_box::update_all() {
  i_geom_placeable::update_all();
  update_box();
}

c_oriented_box c_geom_box::get_oriented_box() {
  update_pose();
  const c_rotation R = rotation_of(orientation);
  return {position,
          half_extents,
          {R.r[0][0], R.r[1][0], R.r[2][0]},
          {R.r[0][1], R.r[1][1], R.r[2][1]},
          {R.r[0][2], R.r[1][2], R.r[2][2]}};
}

}  // namespace zqv::phy
