// Boxes on planes and on boxes at the table's scale, through the timed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "box_scene.h"

using namespace zqv;

namespace {

using namespace phy_test;

constexpr float kBoxG = 990.0f;

// How far the body's up axis has turned from the world's.
float TiltFromUp(const c_body& body) { return std::acos(std::min(1.0f, rotate(body.orientation, {0, 1, 0}).y)); }

// What 10 s of steps after the first 3 show of a box at rest.
struct c_rest {
  VECTOR3 position;   // after the first 3 s
  float tilt;         // from the world's up, then
  float drift = 0;    // the farthest it moved from there
  float turned = 0;   // 1 - |q . q0| at most
  float fastest = 0;  // its greatest speed
  float deepest = 0;  // the deepest contact of any step
};

c_rest WatchResting(BoxScene& scene, c_body* box) {
  scene.step(3 * 360);
  c_rest r{box->position, TiltFromUp(*box)};
  const QUATERNION turn = box->orientation;
  for (int i = 0; i < 10 * 360; ++i) {
    scene.step();
    r.drift = std::max(r.drift, length(sub(box->position, r.position)));
    const QUATERNION q = box->orientation;
    r.turned = std::max(r.turned, 1.0f - std::fabs(q.x * turn.x + q.y * turn.y + q.z * turn.z + q.w * turn.w));
    r.fastest = std::max(r.fastest, length(box->linear_velocity));
    for (int32_t k = 0; k < scene.world->get_num_contacts(); ++k) {
      r.deepest = std::max(r.deepest, scene.world->get_contact(k).depth);
    }
  }
  return r;
}

// Settled flat at rest_height, and for 10 s neither moves nor turns.
void ExpectSettlesAndStaysStill(BoxScene& scene, c_body* box, float rest_height, const char* what) {
  const c_rest r = WatchResting(scene, box);
  EXPECT_NEAR(r.position.y, rest_height, 0.02f) << what;
  EXPECT_LT(r.tilt, 0.01f) << what << ": flat";
  EXPECT_LT(r.drift, 0.01f) << what;
  EXPECT_LT(r.turned, 1e-5f) << what;
  EXPECT_LT(r.fastest, kBoxG * kSubstep * 1.1f) << what << ": never faster than one step's fall";
  EXPECT_LT(r.deepest, 0.02f) << what << ": sinks no further";
}

TEST(BoxPhysics, DroppedOnAPlaneSettlesFlat) {
  c_simulation_context ctx;
  BoxScene scene({0, -kBoxG, 0}, ctx);
  scene.set_surfaces(0.4f, 0.0f, 0.4f, 0.0f);
  scene.add_plane();
  // Turned, so that it lands on an edge and tips onto a face.
  c_body* box = scene.add_box({1.5f, 0.5f, 1}, {0, 3, 0}, AxisAngle({1, 0, 1}, 12));
  ExpectSettlesAndStaysStill(scene, box, 0.5f, "on the plane");
}

TEST(BoxPhysics, DroppedOnAFixedBoxSettlesFlat) {
  c_simulation_context ctx;
  BoxScene scene({0, -kBoxG, 0}, ctx);
  scene.set_surfaces(0.4f, 0.0f, 0.4f, 0.0f);
  // The two boxes are crossed, so their faces overlap in an octagon: the
  // test keeps three contacts, and three corners of a square overlap would
  // hold its centre only on their triangle's edge.
  scene.add_fixed_box({1, 1, 1}, {0, -1, 0});
  c_body* box = scene.add_box({1, 0.5f, 1}, {0.1f, 2, -0.1f}, AxisAngle({0, 1, 0}, 30));
  ExpectSettlesAndStaysStill(scene, box, 0.5f, "on the fixed box");
}

TEST(BoxPhysics, DroppedOnMeshesSettlesWithoutSinking) {
  for (const bool terrain : {false, true}) {
    const char* what = terrain ? "on the terrain" : "on the grid";
    c_simulation_context ctx;
    BoxScene scene({0, -kBoxG, 0}, ctx);
    scene.set_surfaces(0.4f, 0.0f, 0.4f, 0.0f);
    auto* mesh = new c_mesh();
    if (terrain) {
      // Mostly level at 0 with smoothed pits; the box lands over some.
      std::srand(7);
      mesh->make_terrain(20, 1, 20, 10, 10, 2, {0, -1, 0});
    } else {
      mesh->make_grid(20, 20, 10, 10, {0, 0, 0});
    }
    scene.add_mesh(mesh);
    c_body* box = scene.add_box({1.5f, 0.5f, 1}, {0.3f, 3, -0.2f}, AxisAngle({1, 0, 1}, 12));
    if (!terrain) {
      ExpectSettlesAndStaysStill(scene, box, 0.5f, what);
      continue;
    }
    // Over the pits it may rest tilted.
    const c_rest r = WatchResting(scene, box);
    EXPECT_LT(r.drift, 0.01f) << what;
    EXPECT_LT(r.turned, 1e-5f) << what;
    EXPECT_LT(r.deepest, 0.02f) << what << ": sinks no further";
  }
}

TEST(BoxPhysics, OnATiltedPlaneHoldsBelowTheFrictionAngleAndSlidesAbove) {
  const float friction = 0.5f;  // friction angle 26.6 degrees
  for (const float degrees : {15.0f, 40.0f}) {
    c_simulation_context ctx;
    BoxScene scene({0, -kBoxG, 0}, ctx);
    scene.set_surfaces(friction, 0.0f, friction, 0.0f);
    const QUATERNION tilt = AxisAngle({0, 0, 1}, degrees);  // raises +x
    scene.add_plane(tilt);
    const VECTOR3 up = rotate(tilt, {0, 1, 0});
    const VECTOR3 downhill = scale(rotate(tilt, {1, 0, 0}), -1.0f);
    c_body* box = scene.add_box({1, 0.5f, 1}, add(rotate(tilt, {20, 0, 0}), scale(up, 0.49f)), tilt);
    scene.step(36);  // seated
    const VECTOR3 start = box->position;
    const float v0 = dot(box->linear_velocity, downhill);
    const int steps = 180;  // half a second
    scene.step(steps);
    const float travelled = dot(sub(box->position, start), downhill);
    const float s = std::sin(degrees * 3.14159265f / 180.0f), c = std::cos(degrees * 3.14159265f / 180.0f);
    if (s < friction * c) {
      EXPECT_LT(std::fabs(travelled), 0.01f) << degrees << " degrees: held";
      EXPECT_LT(length(box->linear_velocity), 0.1f) << degrees << " degrees";
    } else {
      const float a = (dot(box->linear_velocity, downhill) - v0) / (steps * kSubstep);
      const float expected = kBoxG * (s - friction * c);
      EXPECT_NEAR(a, expected, 0.05f * expected) << degrees << " degrees: slides";
      EXPECT_LT(TiltFromUp(*box) - degrees * 3.14159265f / 180.0f, 0.01f) << "slides flat, does not tip";
    }
    EXPECT_NEAR(dot(sub(box->position, scale(up, 0.5f)), up), 0, 0.02f) << degrees << " degrees: on the plane";
  }
}

}  // namespace
