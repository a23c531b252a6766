// Boxes in the ball scene's world (same substep, iterations and gravity
// scale): planes and fixed boxes on the still ground body, dropped boxes on
// bodies of their own.
#pragma once

#include "ball_scene.h"
#include "phy/geom_kinds.h"

namespace phy_test {

// The box's mass and one scalar moment: the mean of its three principal ones.
inline void MakeBoxBody(zqv::phy::c_body* body, const zqv::VECTOR3& half, float mass) {
  body->mass = mass;
  body->inverse_mass = 1.0f / mass;
  body->inertia = 2.0f * mass * (half.x * half.x + half.y * half.y + half.z * half.z) / 9.0f;
}

struct BoxScene : BallScene {
  using BallScene::BallScene;

  // A one-sided plane through the origin turned by q, on the ground.
  zqv::phy::c_geom_plane* add_plane(const zqv::QUATERNION& q = {0, 0, 0, 1}) {
    zqv::phy::c_geom_plane* plane = handler->create_plane({0, 1, 0}, 0, 1, kFieldMaterial);
    plane->collide_mask = 2;
    plane->set_body(ground);
    plane->set_offset_orientation(q);
    return plane;
  }

  zqv::phy::c_geom_box* add_fixed_box(const zqv::VECTOR3& half, const zqv::VECTOR3& centre) {
    zqv::phy::c_geom_box* box = handler->create_box(half, 1, kFieldMaterial);
    box->collide_mask = 2;
    box->set_body(ground);
    box->set_offset_position(centre);
    return box;
  }

  zqv::phy::c_body* add_box(const zqv::VECTOR3& half, const zqv::VECTOR3& position,
                            const zqv::QUATERNION& q = {0, 0, 0, 1}, float mass = 0.1f) {
    zqv::phy::c_body* body = world->create_dynamic_body();
    MakeBoxBody(body, half, mass);
    body->position = position;
    body->orientation = q;
    body->moved();
    zqv::phy::c_geom_box* box = handler->create_box(half, 2, kBallMaterial);
    box->collide_mask = 3;
    box->set_body(body);
    return body;
  }
};

}  // namespace phy_test
