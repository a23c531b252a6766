// Boxes on planes and on boxes at the table's scale, through the timed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "box_scene.h"

using namespace zqv;

namespace {

using namespace phy_test;

constexpr float kBoxG = 990.0f;

// How far the body's up axis has turned from the world's.
float TiltFromUp(const c_body& body) { return std::acos(std::min(1.0f, rotate(body.orientation, {0, 1, 0}).y)); }

// Settles for 3 s, then for 10 s neither moves nor turns.
void ExpectSettlesAndStaysStill(BoxScene& scene, c_body* box, float rest_height, const char* what) {
  scene.step(3 * 360);
  const VECTOR3 rest = box->position;
  const QUATERNION turn = box->orientation;
  EXPECT_NEAR(rest.y, rest_height, 0.02f) << what;
  EXPECT_LT(TiltFromUp(*box), 0.01f) << what << ": flat";
  float drift = 0, turned = 0, fastest = 0;
  for (int i = 0; i < 10 * 360; ++i) {
    scene.step();
    drift = std::max(drift, length(sub(box->position, rest)));
    const QUATERNION q = box->orientation;
    turned = std::max(turned, 1.0f - std::fabs(q.x * turn.x + q.y * turn.y + q.z * turn.z + q.w * turn.w));
    fastest = std::max(fastest, length(box->linear_velocity));
  }
  EXPECT_LT(drift, 0.01f) << what;
  EXPECT_LT(turned, 1e-5f) << what;
  EXPECT_LT(fastest, kBoxG * kSubstep * 1.1f) << what << ": never faster than one step's fall";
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
