// Balls on meshes and against each other at the table's scale (radius 1,
// mass 0.07, scalar inertia 0.4 m r^2), stepped through the timed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ball_scene.h"

using namespace zqv;

namespace {

using namespace phy_test;

constexpr float kG = 990.0f;

TEST(BallOnMesh, DroppedBallBouncesThenRestsStill) {
  c_simulation_context ctx;
  BallScene scene({0, -kG, 0}, ctx);
  const float restitution = 0.4f;
  scene.set_surfaces(0.3f, restitution, 0.1f, 0.9f);
  scene.add_mesh(MakeFlatGrid(20, 2));
  const float drop = 10.0f;  // height of the ball's bottom above the field
  // Over the middle of a cell, where the field looks the same both ways.
  c_body* ball = scene.add_ball({1, 1 + drop, 1}, {0, 0, 0});

  // First fall and bounce: the ball rises again to about e^2 of the drop;
  // the solver's softness takes a little more.
  float lowest = 1e9f, peak = 0;
  bool rising = false, landed = false;
  for (int i = 0; i < 2000; ++i) {
    scene.step();
    lowest = std::min(lowest, ball->position.y);
    if (ball->linear_velocity.y > 0) {
      rising = true;
      landed = true;
    }
    if (rising) peak = std::max(peak, ball->position.y - 1);
    if (rising && ball->linear_velocity.y < 0) break;
  }
  ASSERT_TRUE(landed);
  EXPECT_GT(lowest, 0.5f) << "the field held the ball within one step of travel";
  const float expected = restitution * restitution * drop;
  EXPECT_GT(peak, 0.8f * expected);
  EXPECT_LT(peak, 1.05f * expected);

  // Let it settle, then it stays put for 10 s. Each step's fall meets the
  // restitution again, so the ball keeps a hop far smaller than a
  // hundredth of its radius, and no more.
  scene.step(2 * 360);
  const VECTOR3 rest = ball->position;
  EXPECT_NEAR(rest.y, 1.0f, 0.05f);
  float drift = 0, fastest = 0;
  for (int i = 0; i < 10 * 360; ++i) {
    scene.step();
    drift = std::max(drift, length(sub(ball->position, rest)));
    fastest = std::max(fastest, length(ball->linear_velocity));
  }
  EXPECT_LT(drift, 0.01f);
  EXPECT_LT(fastest, kG * kSubstep * 1.1f) << "never faster than one step's fall";
  EXPECT_LT(std::hypot(ball->linear_velocity.x, ball->linear_velocity.z), 0.01f);
}

TEST(BallOnMesh, RollsOverFineTessellationWithoutBumps) {
  c_simulation_context ctx;
  BallScene scene({0, -kG, 0}, ctx);
  scene.set_surfaces(0.3f, 0.4f, 0.1f, 0.9f);
  // Cells of a quarter of the radius: the ball always sits over many edges
  // and corners.
  scene.add_mesh(MakeFlatGrid(40, 0.25f));
  c_body* ball = scene.add_ball({-30, 1, -25}, {0, 0, 0});
  scene.step(60);  // settle
  // Across the cells' diagonals and along their rows.
  ball->linear_velocity = {40, 0, 30};
  ball->angular_velocity = {30, 0, -40};  // rolling already
  ball->moved();
  float lowest = 1e9f, highest = -1e9f, fastest_up = 0, previous_speed = 50;  // horizontal
  float worst_jump = 0;
  for (int i = 0; i < 360; ++i) {
    scene.step();
    lowest = std::min(lowest, ball->position.y);
    highest = std::max(highest, ball->position.y);
    fastest_up = std::max(fastest_up, std::fabs(ball->linear_velocity.y));
    const float speed = std::hypot(ball->linear_velocity.x, ball->linear_velocity.z);
    worst_jump = std::max(worst_jump, std::fabs(speed - previous_speed));
    previous_speed = speed;
  }
  EXPECT_GT(ball->position.x, 5.0f) << "it rolled";
  EXPECT_LT(highest - lowest, 0.005f) << "no hops at shared edges";
  EXPECT_LT(fastest_up, kG * kSubstep * 1.1f) << "no kick upward beyond one step's fall";
  EXPECT_LT(worst_jump, 0.05f) << "no sudden loss of speed at an edge";
}

struct SlopeCase {
  float degrees;
  float friction;
  bool rolls;
};

TEST(BallOnMesh, AcceleratesDownATiltedMeshAsRollingOrSlidingSays) {
  const SlopeCase cases[] = {
      {10.0f, 0.3f, true},    // mu >= 2/7 tan: rolls, a = 5/7 g sin
      {30.0f, 0.05f, false},  // slides: a = g (sin - mu cos)
  };
  for (const SlopeCase& k : cases) {
    c_simulation_context ctx;
    BallScene scene({0, -kG, 0}, ctx);
    scene.set_surfaces(k.friction, 0.0f, 0.1f, 0.9f);
    c_mesh* mesh = MakeFlatGrid(60, 2);
    const QUATERNION tilt = AxisAngle({0, 0, 1}, k.degrees);  // raises +x
    c_geom_mesh* field = scene.add_mesh(mesh);
    field->set_offset_orientation(tilt);
    const VECTOR3 up = rotate(tilt, {0, 1, 0});
    const VECTOR3 downhill = scale(rotate(tilt, {1, 0, 0}), -1.0f);
    c_body* ball = scene.add_ball(add(scale(rotate(tilt, {30, 0, 0}), 1.0f), up), {0, 0, 0});
    scene.step(5);
    const float v0 = dot(ball->linear_velocity, downhill);
    const int steps = 180;  // half a second
    scene.step(steps);
    const float a = (dot(ball->linear_velocity, downhill) - v0) / (steps * kSubstep);
    const float s = std::sin(k.degrees * 3.14159265f / 180.0f);
    const float c = std::cos(k.degrees * 3.14159265f / 180.0f);
    const float expected = k.rolls ? kG * s / 1.4f : kG * (s - k.friction * c);
    EXPECT_NEAR(a, expected, 0.02f * expected) << k.degrees << " degrees, friction " << k.friction;
    // Rolling: the contact point does not slip; sliding: it does.
    const VECTOR3 slip = PointVelocity(*ball, scale(up, -1.0f));
    if (k.rolls) {
      EXPECT_LT(length(slip), 0.02f * length(ball->linear_velocity)) << k.degrees;
    } else {
      EXPECT_GT(length(slip), 0.2f * length(ball->linear_velocity)) << k.degrees;
    }
  }
}

TEST(BallOnBall, HeadOnElasticBallsExchangeVelocities) {
  c_simulation_context ctx;
  BallScene scene({0, 0, 0}, ctx);
  scene.set_surfaces(0.3f, 0.4f, 0.0f, 1.0f);
  c_body* a = scene.add_ball({-5, 0, 0}, {30, 0, 0});
  c_body* b = scene.add_ball({5, 0, 0}, {-10, 0, 0});
  const float momentum = kBallMass * (30.0f - 10.0f);
  for (int i = 0; i < 360; ++i) {
    scene.step();
    const float p = kBallMass * (a->linear_velocity.x + b->linear_velocity.x);
    ASSERT_NEAR(p, momentum, 1e-5f) << "step " << i;
  }
  // Within half a percent of the closing speed (the solver's softness
  // takes a little of the bounce).
  const float closing = 40.0f;
  EXPECT_NEAR(a->linear_velocity.x, -10.0f, 0.005f * closing);
  EXPECT_NEAR(b->linear_velocity.x, 30.0f, 0.005f * closing);
  EXPECT_LT(a->position.x, b->position.x - 2.0f);
  EXPECT_NEAR(a->linear_velocity.y, 0, 1e-6f);
  EXPECT_NEAR(length(a->angular_velocity), 0, 1e-6f) << "no friction, no spin";
}

// Balls on a mesh field, colliding with each other, a plane wall and a
// capsule post, stepped through the process-wide context.
struct Snapshot {
  std::vector<float> values;
};

Snapshot RunTable() {
  c_simulation_context& ctx = c_simulation_context::instance();
  BallScene scene({0, -kG * 0.996f, -kG * 0.087f}, ctx);
  scene.set_surfaces(0.3f, 0.4f, 0.1f, 0.9f);
  scene.add_mesh(MakeFlatGrid(40, 1));
  c_geom_plane* wall = scene.handler->create_plane({0, 0, 1}, -18, 1, kFieldMaterial);
  wall->collide_mask = 2;
  wall->set_body(scene.ground);
  c_geom_lss* post = scene.handler->create_lss(3, 1, 1, kFieldMaterial);
  post->collide_mask = 2;
  post->set_body(scene.ground);
  post->set_offset_position({0, 1, -8});
  for (int k = 0; k < 6; ++k) {
    scene.add_ball({-10.0f + 4 * k, 1.5f, 10.0f - 2 * (k % 3)}, {std::sin(float(k)) * 20, 0, -10.0f - k});
  }
  EXPECT_EQ(ctx.get_worlds().front().get(), scene.world) << "the step drives this scene";
  scene.step(720);
  Snapshot snap;
  for (c_body* b : scene.balls) {
    for (const VECTOR3& v : {b->position, b->linear_velocity, b->angular_velocity}) {
      snap.values.insert(snap.values.end(), {v.x, v.y, v.z});
    }
    snap.values.insert(snap.values.end(), {b->orientation.x, b->orientation.y, b->orientation.z, b->orientation.w});
  }
  return snap;
}

TEST(BallTable, SameSceneTwiceGivesBitIdenticalStates) {
  const Snapshot first = RunTable();
  const Snapshot second = RunTable();
  EXPECT_TRUE(phy_test::SameBits(first.values, second.values, "state value"));
  EXPECT_EQ(c_simulation_context::instance().get_num_worlds(), 0);
  // The balls stayed on the field, in front of the wall.
  for (size_t i = 0; i < first.values.size(); i += 13) {
    EXPECT_NEAR(first.values[i + 1], 1.0f, 0.1f);
    EXPECT_GT(first.values[i + 2], -18.0f);
  }
}

}  // namespace
