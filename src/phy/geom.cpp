#include "phy/geom.h"

#include <atomic>

#include "phy/body.h"

namespace zqv::phy {

namespace {

uint64_t NextGeomSerial() {
  static std::atomic<uint64_t> next{0};
  return ++next;
}

void BuildWorldMatrix(c_matrix4& out, const QUATERNION& q, const VECTOR3& p) { out = to_matrix4(transform_of(q, p)); }

void BuildInverseWorldMatrix(c_matrix4& out, const QUATERNION& q, const VECTOR3& p) {
  out = to_matrix4(inverse_transform_of(q, p));
}

}  // namespace

bool by_geom_serial::operator()(const i_geom_placeable* a, const i_geom_placeable* b) const {
  return a->serial < b->serial;
}

i_geom::i_geom() : serial(NextGeomSerial()) {}

i_geom::~i_geom() = default;

i_geom_placeable::~i_geom_placeable() {
  if (body != nullptr) body->geoms.erase(this);
}

void i_geom_placeable::refresh_pose() {
  if (body == nullptr) {
    orientation = offset_orientation;
    position = offset_position;
    return;
  }
  if (pose_token == body->state_token) return;
  orientation = offset_orientation_identity ? body->orientation : multiply(body->orientation, offset_orientation);
  position = offset_position_zero ? body->position : add(body->position, rotate(body->orientation, offset_position));
  pose_token = body->state_token;
}

void i_geom_placeable::update_world_matrix() {
  if (body != nullptr) {
    if (!(body->state_token == pose_token)) update_pose();
    if (matrix_token == pose_token) return;
    if (offset_orientation_identity && offset_position_zero) {
      // The pose is the body's own: its cached transform is this matrix,
      // made by the same rule from the same orientation and position.
      refresh_transform(*body);
      world_matrix = to_matrix4(body->transform);
      matrix_token = pose_token;
      return;
    }
  } else {
    if (matrix_token == pose_token) return;
    update_pose();
  }
  BuildWorldMatrix(world_matrix, orientation, position);
  matrix_token = pose_token;
}

void i_geom_placeable::update_inverse_world_matrix() {
  if (body != nullptr) {
    if (!(body->state_token == pose_token)) update_pose();
    if (inverse_token == pose_token) return;
  } else {
    if (inverse_token == pose_token) return;
    update_pose();
  }
  BuildInverseWorldMatrix(inverse_world_matrix, orientation, position);
  inverse_token = pose_token;
}

void i_geom_placeable::update_all() {
  update_pose();
  if (!(matrix_token == pose_token)) {
    BuildWorldMatrix(world_matrix, orientation, position);
    matrix_token = pose_token;
  }
  if (!(inverse_token == pose_token)) {
    BuildInverseWorldMatrix(inverse_world_matrix, orientation, position);
    inverse_token = pose_token;
  }
}

void i_geom_placeable::set_local_motion(const VECTOR3& angular_velocity, const VECTOR3& point) {
  local_angular_velocity = angular_velocity;
  local_point = point;
}

VECTOR3 i_geom_placeable::get_world_angular_velocity() {
  update_pose();
  return rotate(orientation, local_angular_velocity);
}

VECTOR3 i_geom_placeable::get_world_point_velocity() {
  update_pose();
  return rotate(orientation, cross(add(local_point, offset_position), local_angular_velocity));
}

namespace {

// A new offset moves an attached geom while its body stays put. Refreshing
// the pose takes the body's unchanged token again, so every cache derived
// from the old pose gets a token of its own, which no pose matches.
void ForgetDerivedPose(i_geom_placeable& g) {
  g.pose_token.renew();
  g.matrix_token.renew();
  g.inverse_token.renew();
  g.box_token.renew();
}

}  // namespace

void i_geom_placeable::clear_offset_position() {
  if (offset_position_zero) return;
  offset_position_zero = 1;
  offset_position = {0, 0, 0};
  ForgetDerivedPose(*this);
}

void i_geom_placeable::clear_offset_orientation() {
  if (offset_orientation_identity) return;
  offset_orientation_identity = 1;
  offset_orientation = {0, 0, 0, 1};
  ForgetDerivedPose(*this);
}

const VECTOR3& i_geom_placeable::get_offset_position() {
  update_pose();
  return offset_position;
}

void i_geom_placeable::set_offset_position(const VECTOR3& p) {
  offset_position = p;
  offset_position_zero = 0;
  ForgetDerivedPose(*this);
}

const QUATERNION& i_geom_placeable::get_offset_orientation() {
  update_pose();
  return offset_orientation;
}

void i_geom_placeable::set_offset_orientation(const QUATERNION& q) {
  offset_orientation = q;
  offset_orientation_identity = 0;
  ForgetDerivedPose(*this);
}

void i_geom_placeable::set_body(c_body* b) {
  if (b == nullptr && body != nullptr) {
    pose_token.renew();
    matrix_token.renew();
    inverse_token.renew();
  }
  if (body != nullptr) body->geoms.erase(this);
  if (b != nullptr) b->geoms.insert(this);
  body = b;
  body_state = b != nullptr ? &b->state_token : nullptr;
}

void i_geom_placeable::forget_body() {
  if (body == nullptr) return;
  pose_token.renew();
  matrix_token.renew();
  inverse_token.renew();
  body = nullptr;
  body_state = nullptr;
}

void i_geom_placeable::set_box_everything() {
  for (int i = 0; i < 3; ++i) {
    box[i] = -FLT_MAX;
    box[i + 3] = FLT_MAX;
  }
}

}  // namespace zqv::phy
