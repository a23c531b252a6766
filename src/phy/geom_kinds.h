// The concrete geometries: plane, sphere, wheel, ray, capsule and box.
// Shape fields are in the geom's own frame, which orientation and position
// place in the world. Every box is recomputed only when the pose source
// token moved on.
#pragma once

#include "math/vector.h"
#include "phy/collide.h"
#include "phy/geom.h"

namespace zqv::phy {

class i_collider;

struct c_sphere_shape {
  VECTOR3 centre;
  float radius;
};

struct c_ray_shape {
  VECTOR3 origin;
  VECTOR3 direction;  // unit
};

struct c_oriented_box {
  VECTOR3 position;
  VECTOR3 half_extents;
  VECTOR3 axis_x;  // the box's axes in the world
  VECTOR3 axis_y;
  VECTOR3 axis_z;
};

struct c_segment_shape {
  VECTOR3 from;  // centres of the two end spheres
  VECTOR3 to;
  float radius;
};

// The points x with (R normal) . (x - position) = distance. Its box is the
// whole space, so it is a candidate against every geom.
class c_geom_plane final : public i_geom_placeable {
 public:
  // Both are divided by |normal|.
  c_geom_plane(const VECTOR3& normal, float distance);
  explicit c_geom_plane(const VECTOR4& plane);

  const float* get_box() override;
  float* get_local_box(float* out) override;
  // A free-standing plane is never stale.
  bool is_box_stale() override;
  void update_box() override;
  void update_all() override;

  VECTOR3 normal;  // unit
  float distance;
  i_collider* collider = nullptr;  // dedicated collider wrapper, not owned
};

class c_geom_sphere : public i_geom_placeable {
 public:
  explicit c_geom_sphere(float radius);

  const float* get_box() override;
  float* get_local_box(float* out) override;
  // Final: the box pass asks it for every sphere.
  bool is_box_stale() final;
  void update_box() override;
  void update_all() override;

  float get_radius() const { return radius; }
  // Also makes the box stale.
  void set_radius(float r);
  c_sphere_shape get_sphere() { return {get_position(), radius}; }

  float radius;
  i_collider* collider = nullptr;
};

// A ray-cast wheel with suspension. Its mount point is its offset position.
class c_geom_rcwheel final : public i_geom_placeable {
 public:
  c_geom_rcwheel(const VECTOR3& origin, const VECTOR3& direction, const VECTOR3& axle, float radius,
                 float suspension_length);

  const float* get_box() override;
  float* get_local_box(float* out) override;
  bool is_box_stale() override;
  void update_box() override;
  void update_all() override;
  // Resets the suspension and relaxes the visual spin toward its target.
  void step() override;

  VECTOR3 get_world_direction();
  VECTOR3 get_world_axle();
  float get_radius() const { return radius; }
  float get_suspension_length() const { return suspension_length; }
  float get_current_length() const { return current_length; }
  c_ray_shape get_ray();
  c_sphere_shape get_sphere();

  // Shape
  VECTOR3 direction;  // unit: the suspension ray from the mount point
  VECTOR3 axle;       // unit
  float radius;
  float suspension_length;
  float spring_factor = 1.0f;
  float damping_factor = 1.0f;
  float current_length;  // distance to the ground; shortened by the wheel-mesh query

  // Visual spin about the wheel's local x axis
  float target_spin_speed = 0;
  float spin_speed = 0;  // radians per second
  QUATERNION spin{0, 0, 0, 1};

  // Drive
  uint8_t locked = 0;        // braked: no spin, fixed friction
  uint32_t drive_flags = 0;  // kWheelDriven: driven wheel
  float drive_torque = 0;
  float drive_speed = 0;
  int32_t side_sign = -1;  // only the sign is used

  // Written by the wheel-mesh query
  float drive_speed_error = 0;
  float lateral_speed = 0;

  i_collider* collider = nullptr;
};

inline constexpr uint32_t kWheelDriven = 4;

class c_geom_ray final : public i_geom_placeable {
 public:
  c_geom_ray(const VECTOR3& origin, const VECTOR3& direction, float length);

  const float* get_box() override;
  float* get_local_box(float* out) override;
  bool is_box_stale() override;
  void update_box() override;
  void update_all() override;

  VECTOR3 get_world_direction();
  float get_length() const { return length; }
  c_ray_shape get_ray();

  VECTOR3 direction;  // unit
  float length;
  i_collider* collider = nullptr;
};

// Capsule: every point within radius of the segment along its local y axis
// from -half_length to +half_length.
class c_geom_lss final : public i_geom_placeable {
 public:
  c_geom_lss(float half_length, float radius);

  const float* get_box() override;
  float* get_local_box(float* out) override;
  bool is_box_stale() override;
  void update_box() override;
  void update_all() override;

  // R (0, half_length, 0)
  VECTOR3 get_world_axis();
  float get_radius() const { return radius; }
  float get_half_length() const { return half_length; }
  c_segment_shape get_segment();

  float radius;
  float half_length;
  i_collider* collider = nullptr;
};

class c_geom_box final : public i_geom_placeable {
 public:
  explicit c_geom_box(const VECTOR3& half_extents);

  const float* get_box() override;
  float* get_local_box(float* out) override;
  bool is_box_stale() override;
  void update_box() override;
  void update_all() override;

  c_oriented_box get_oriented_box();

  VECTOR3 half_extents;
  i_collider* collider = nullptr;
};

}  // namespace zqv::phy
