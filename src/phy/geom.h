// Geometries and their placement.
//
// A geom is either free-standing (its offset is its pose in the world) or
// attached to a body, in which case its world pose is the body's pose
// combined with a fixed offset. The world pose, the world matrix and its
// inverse are cached and recomputed only when the pose they came from has
// changed: each cache keeps the token of its source, and one pointer
// comparison tells whether it is current.
#pragma once

#include <cstdint>

#include "math/vector.h"
#include "phy/pooled_ref.h"
#include "phy/vector_ops.h"
#include "util/ref_count.h"

namespace zqv::phy {

class c_geom_handler;
struct c_body;

// Bounding boxes are six floats: minimum x, y, z, then maximum x, y, z.
inline constexpr int kBoxFloats = 6;

class i_geom : public util::i_ref_<0> {
 public:
  i_geom();
  i_geom(const i_geom&) = delete;
  i_geom& operator=(const i_geom&) = delete;
  ~i_geom() override;

  // The world bounding box, brought up to date first.
  virtual const float* get_box() = 0;
  // The shape's bounds in its own frame, written to out and returned.
  virtual float* get_local_box(float* out) = 0;
  virtual bool is_box_stale() = 0;
  virtual void update_box() = 0;
  // Brings matrices and box up to date.
  virtual void update_all() = 0;
  // Per-step hook of the handler's update pass.
  virtual void step() {}

  // Collision filter and surface: plain fields, written by the factories
  // and the game.
  uint32_t group = 0;         // 0 to 31: broad-phase bucket, tested against the other's collide_mask
  uint32_t collide_mask = 0;  // groups this geom collides with
  uint32_t material = 0;      // 0 to 31: row or column of the surface-pair table
  uint32_t type = 0;          // low byte: geom_kind; kGeomReportFlag: report collisions

  PooledRefPtr box_token = fresh_token();  // the pose the box was computed from
  void* user_data = nullptr;               // the owner's object
  c_geom_handler* handler = nullptr;       // set by registration

  const uint64_t serial;  // creation order, for walking sets of geoms the same way every run
};

class i_geom_placeable : public i_geom {
 public:
  i_geom_placeable() = default;
  // Detaches from the body, so the body never keeps a pointer to a dead geom.
  ~i_geom_placeable() override;

  void update_all() override;

  // Each is one token comparison when nothing changed.
  void update_pose() {
    if (!pose_current()) refresh_pose();
  }
  void update_world_matrix();
  void update_inverse_world_matrix();

  void set_local_motion(const VECTOR3& angular_velocity, const VECTOR3& point);
  const VECTOR3& get_local_angular_velocity() const { return local_angular_velocity; }
  VECTOR3 get_world_angular_velocity();
  VECTOR3 get_world_point_velocity();

  const c_matrix4& get_world_matrix() {
    if (!(matrix_token == pose_token && pose_follows_body())) update_world_matrix();
    return world_matrix;
  }
  const c_matrix4& get_inverse_world_matrix() {
    if (!(inverse_token == pose_token && pose_follows_body())) update_inverse_world_matrix();
    return inverse_world_matrix;
  }
  const VECTOR3& get_position() {
    update_pose();
    return position;
  }
  const QUATERNION& get_orientation() {
    update_pose();
    return orientation;
  }

  uint8_t is_offset_position_zero() const { return offset_position_zero; }
  uint8_t is_offset_orientation_identity() const { return offset_orientation_identity; }
  void clear_offset_position();
  void clear_offset_orientation();
  const VECTOR3& get_offset_position();
  void set_offset_position(const VECTOR3& position);
  const QUATERNION& get_offset_orientation();
  // Stored as given, not normalised.
  void set_offset_orientation(const QUATERNION& orientation);

  // Attaches to b, or detaches with null; a detached geom sits at its
  // offset in world space.
  void set_body(c_body* b);
  c_body* get_body() const { return body; }
  // The world forgets a body: drop the pointer without touching the body's
  // set (its owner empties it) and let every cache recompute from the offsets.
  void forget_body();

  // The token the pose is derived from: the body's state, or the geom's own.
  const PooledRefPtr& pose_source() const { return body_state != nullptr ? *body_state : pose_token; }

  // Offset: relative to the body, or the world pose when free-standing
  QUATERNION offset_orientation{0, 0, 0, 1};
  VECTOR3 offset_position{};
  VECTOR3 local_angular_velocity{};  // set only through set_local_motion
  VECTOR3 local_point{};
  uint8_t sensor = 0;  // detects but makes no contacts

  // Caches
  QUATERNION orientation{0, 0, 0, 1};  // world
  VECTOR3 position{};
  c_matrix4 world_matrix = kIdentity4;  // geom space to world space
  c_matrix4 inverse_world_matrix = kIdentity4;
  float box[kBoxFloats] = {};
  PooledRefPtr pose_token = fresh_token();     // the pose orientation and position come from
  PooledRefPtr matrix_token = fresh_token();   // the pose world_matrix comes from
  PooledRefPtr inverse_token = fresh_token();  // the pose inverse_world_matrix comes from

  uint8_t offset_orientation_identity = 1;  // the world orientation is the body's
  uint8_t offset_position_zero = 1;         // the world position is the body's

 protected:
  // Sets the box to the whole space.
  void set_box_everything();
  // box_token := the token the pose was computed from.
  void mark_box_current() { box_token = pose_token; }
  // update_pose, inline, for a geom at its body's own pose (no offsets):
  // the body's orientation, position and state token.
  bool placed_by_body_alone() const { return body != nullptr && offset_orientation_identity && offset_position_zero; }
  void take_body_pose(const QUATERNION& q, const VECTOR3& p, const PooledRefPtr& state) {
    if (pose_token == state) return;
    orientation = q;
    position = p;
    pose_token = state;
  }
  bool box_behind_pose_source() const { return !(box_token == pose_source()); }

  c_body* body = nullptr;

 private:
  // With a body: the pose was taken from its current state.
  bool pose_current() const { return body_state != nullptr && pose_token == *body_state; }
  // Without a body there is nothing to follow.
  bool pose_follows_body() const { return body_state == nullptr || pose_token == *body_state; }
  void refresh_pose();

  const PooledRefPtr* body_state = nullptr;  // &body->state_token while attached
};

}  // namespace zqv::phy
