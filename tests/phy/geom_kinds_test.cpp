#include "phy/geom_kinds.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::AxisAngle;
using phy_test::BoxNear;
using phy_test::Near;

struct BoxCase {
  std::string what;
  std::function<std::unique_ptr<i_geom_placeable>()> make;
  VECTOR3 position;
  QUATERNION orientation;
  float box[6];
};

const QUATERNION kNone{0, 0, 0, 1};

TEST(GeomKinds, WorldBoxPerKind) {
  const BoxCase cases[] = {
      {"sphere r1 at (2,0,0)",
       [] { return std::make_unique<c_geom_sphere>(1.0f); },
       {2, 0, 0},
       kNone,
       {1, -1, -1, 3, 1, 1}},
      {"box (1,2,3) turned 90 about z",
       [] {
         return std::make_unique<c_geom_box>(VECTOR3{1, 2, 3});
       },
       {1, 1, 1},
       AxisAngle({0, 0, 1}, 90),
       {-1, 0, -2, 3, 2, 4}},
      {"box (1,2,3) turned 45 about y",
       [] {
         return std::make_unique<c_geom_box>(VECTOR3{1, 2, 3});
       },
       {0, 0, 0},
       AxisAngle({0, 1, 0}, 45),
       {-2.828427f, -2, -2.828427f, 2.828427f, 2, 2.828427f}},
      {"capsule h2 r0.5 upright",
       [] { return std::make_unique<c_geom_lss>(2.0f, 0.5f); },
       {0, 0, 0},
       kNone,
       {-0.5f, -2.5f, -0.5f, 0.5f, 2.5f, 0.5f}},
      {"capsule h2 r0.5 turned 90 about z",
       [] { return std::make_unique<c_geom_lss>(2.0f, 0.5f); },
       {1, 0, 0},
       AxisAngle({0, 0, 1}, 90),
       {-1.5f, -0.5f, -0.5f, 3.5f, 0.5f, 0.5f}},
      {"ray length 2 down",
       [] {
         return std::make_unique<c_geom_ray>(VECTOR3{0, 0, 0}, VECTOR3{0, -1, 0}, 2.0f);
       },
       {0, 0, 0},
       kNone,
       {0, -2, 0, 0, 0, 0}},
      {"ray turned 90 about z",
       [] {
         return std::make_unique<c_geom_ray>(VECTOR3{0, 0, 0}, VECTOR3{0, -1, 0}, 2.0f);
       },
       {0, 0, 0},
       AxisAngle({0, 0, 1}, 90),
       {0, 0, 0, 2, 0, 0}},
      {"wheel r0.5 suspension 1 down",
       [] {
         return std::make_unique<c_geom_rcwheel>(VECTOR3{0, 0, 0}, VECTOR3{0, -2, 0}, VECTOR3{1, 0, 0}, 0.5f, 1.0f);
       },
       {0, 3, 0},
       kNone,
       {-0.5f, 2, -0.5f, 0.5f, 3.5f, 0.5f}},
      {"plane",
       [] {
         return std::make_unique<c_geom_plane>(VECTOR3{0, 1, 0}, 0.0f);
       },
       {4, 4, 4},
       kNone,
       {-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}},
  };
  for (const BoxCase& c : cases) {
    // Free-standing, placed by its offset...
    auto free = c.make();
    free->set_offset_position(c.position);
    free->set_offset_orientation(c.orientation);
    EXPECT_TRUE(BoxNear(free->get_box(), c.box)) << c.what << ", free-standing";

    // ...and attached to a body with the same pose.
    c_dynamic_system world;
    c_body* body = world.create_dynamic_body();
    body->position = c.position;
    body->orientation = c.orientation;
    body->moved();
    auto attached = c.make();
    attached->clear_offset_position();  // rays and wheels start with their origin as offset
    attached->set_body(body);
    EXPECT_TRUE(BoxNear(attached->get_box(), c.box)) << c.what << ", on a body";
    EXPECT_FALSE(attached->is_box_stale()) << c.what;
  }
}

struct LocalBoxCase {
  std::string what;
  std::function<std::unique_ptr<i_geom_placeable>()> make;
  float box[6];
};

TEST(GeomKinds, LocalBoxPerKind) {
  const LocalBoxCase cases[] = {
      {"sphere", [] { return std::make_unique<c_geom_sphere>(2.0f); }, {-2, -2, -2, 2, 2, 2}},
      {"box",
       [] {
         return std::make_unique<c_geom_box>(VECTOR3{1, 2, 3});
       },
       {-1, -2, -3, 1, 2, 3}},
      {"capsule along y",
       [] { return std::make_unique<c_geom_lss>(2.0f, 0.5f); },
       {-0.5f, -2.5f, -0.5f, 0.5f, 2.5f, 0.5f}},
      {"ray from its origin",
       [] {
         return std::make_unique<c_geom_ray>(VECTOR3{5, 5, 5}, VECTOR3{0, 0, 3}, 2.0f);
       },
       {0, 0, 0, 0, 0, 2}},
      {"wheel",
       [] {
         return std::make_unique<c_geom_rcwheel>(VECTOR3{0, 0, 0}, VECTOR3{0, -1, 0}, VECTOR3{1, 0, 0}, 0.5f, 1.0f);
       },
       {-0.5f, -1, -0.5f, 0.5f, 0.5f, 0.5f}},
      {"plane",
       [] {
         return std::make_unique<c_geom_plane>(VECTOR3{0, 0, 1}, 1.0f);
       },
       {-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}},
  };
  for (const LocalBoxCase& c : cases) {
    float out[6];
    auto geom = c.make();
    EXPECT_EQ(geom->get_local_box(out), out);
    EXPECT_TRUE(BoxNear(out, c.box)) << c.what;
  }
}

TEST(GeomKinds, TypeWordsAreTheKinds) {
  EXPECT_EQ(c_geom_plane({0, 1, 0}, 0).type, 1u);
  EXPECT_EQ(c_geom_sphere(1).type, 2u);
  EXPECT_EQ(c_geom_rcwheel({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 1, 1).type, 3u);
  EXPECT_EQ(c_geom_ray({0, 0, 0}, {1, 0, 0}, 1).type, 5u);
  EXPECT_EQ(c_geom_lss(1, 1).type, 6u);
  EXPECT_EQ(c_geom_box({1, 1, 1}).type, 7u);
}

TEST(GeomKinds, SetRadiusRecomputesBoxOfUnmovedBody) {
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  c_geom_sphere sphere(1);
  sphere.set_body(body);
  EXPECT_FLOAT_EQ(sphere.get_box()[3], 1.0f);
  sphere.set_radius(2);
  EXPECT_TRUE(sphere.is_box_stale());
  EXPECT_FLOAT_EQ(sphere.get_box()[3], 2.0f);
  EXPECT_FLOAT_EQ(sphere.get_sphere().radius, 2.0f);
}

// The sphere's box is the pose's position minus and plus the radius, bit
// for bit: on its body's own pose (taken inline), with an offset, and free.
TEST(GeomKinds, SphereBoxIsCentreMinusAndPlusRadiusExactly) {
  std::mt19937 rng(1214);
  std::uniform_real_distribution<float> unit(-100.0f, 100.0f);
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    c_geom_sphere sphere(std::fabs(unit(rng)) * 0.01f + 1e-3f);
    if (round % 3 != 2) sphere.set_body(body);
    if (round % 3 == 1) sphere.set_offset_position({unit(rng), unit(rng), unit(rng)});
    if (round % 3 == 2) sphere.set_offset_position({unit(rng), unit(rng), unit(rng)});
    for (int move = 0; move < 3; ++move) {
      body->position = {unit(rng), unit(rng), unit(rng)};
      body->orientation = normalize(QUATERNION{unit(rng), unit(rng), unit(rng), unit(rng)});
      body->moved();
      const float* box = sphere.get_box();
      const VECTOR3 c = sphere.get_position();
      const float r = sphere.radius;
      const float want[6] = {c.x - r, c.y - r, c.z - r, c.x + r, c.y + r, c.z + r};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(box[i]), std::bit_cast<uint32_t>(want[i])) << i;
      if (round % 3 == 0) {
        EXPECT_EQ(std::bit_cast<uint32_t>(c.x), std::bit_cast<uint32_t>(body->position.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(c.z), std::bit_cast<uint32_t>(body->position.z));
      }
    }
  }
}

TEST(GeomKinds, PlaneIsNormalisedAndStaleOnlyWithABody) {
  c_geom_plane plane({0, 2, 0}, 4);
  EXPECT_TRUE(Near(plane.normal, {0, 1, 0}));
  EXPECT_FLOAT_EQ(plane.distance, 2.0f);
  EXPECT_FALSE(plane.is_box_stale());
  plane.set_offset_position({1, 1, 1});
  EXPECT_FALSE(plane.is_box_stale()) << "a free-standing plane is never stale";

  c_geom_plane from4(VECTOR4(0, 0, 3, 6));
  EXPECT_TRUE(Near(from4.normal, {0, 0, 1}));
  EXPECT_FLOAT_EQ(from4.distance, 2.0f);

  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  plane.set_body(body);
  EXPECT_TRUE(plane.is_box_stale());
  plane.update_box();
  EXPECT_FALSE(plane.is_box_stale());
  EXPECT_TRUE(plane.matrix_token == body->state_token) << "a plane on a body refreshes its world matrix";
}

TEST(GeomKinds, ZeroPlaneNormalFallsBackToXAxis) {
  c_geom_plane plane({0, 0, 0}, 3);
  EXPECT_TRUE(Near(plane.normal, {1, 0, 0}));
  EXPECT_FLOAT_EQ(plane.distance, 3.0f);
}

TEST(GeomKinds, RayNormalisesAndPlacesItsOrigin) {
  c_geom_ray ray({1, 2, 3}, {0, 0, 0}, 4);
  EXPECT_TRUE(Near(ray.direction, {1, 0, 0})) << "a zero direction becomes the x axis";
  EXPECT_EQ(ray.is_offset_position_zero(), 0);
  const c_ray_shape shape = ray.get_ray();
  EXPECT_TRUE(Near(shape.origin, {1, 2, 3}));
  EXPECT_TRUE(Near(shape.direction, {1, 0, 0}));
  EXPECT_FLOAT_EQ(ray.get_length(), 4.0f);

  c_geom_ray slanted({0, 0, 0}, {3, 4, 0}, 1);
  EXPECT_TRUE(Near(slanted.direction, {0.6f, 0.8f, 0}));
}

TEST(GeomKinds, BoxAndCapsuleShapesInTheWorld) {
  c_geom_box box({1, 2, 3});
  box.set_offset_position({1, 0, 0});
  box.set_offset_orientation(AxisAngle({0, 0, 1}, 90));
  const c_oriented_box obb = box.get_oriented_box();
  EXPECT_TRUE(Near(obb.position, {1, 0, 0}));
  EXPECT_TRUE(Near(obb.axis_x, {0, 1, 0}));
  EXPECT_TRUE(Near(obb.axis_y, {-1, 0, 0}));
  EXPECT_TRUE(Near(obb.axis_z, {0, 0, 1}));

  c_geom_lss capsule(2, 0.5f);
  capsule.set_offset_orientation(AxisAngle({0, 0, 1}, 90));
  const c_segment_shape segment = capsule.get_segment();
  EXPECT_TRUE(Near(segment.from, {2, 0, 0}));
  EXPECT_TRUE(Near(segment.to, {-2, 0, 0}));
  EXPECT_FLOAT_EQ(segment.radius, 0.5f);
}

TEST(Wheel, StepWithoutBodyOnlyResetsSuspension) {
  c_geom_rcwheel wheel({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 0.5f, 1.0f);
  wheel.current_length = 0.25f;
  wheel.spin_speed = 3;
  wheel.drive_flags = kWheelDriven;
  wheel.drive_speed = 10;
  wheel.step();
  EXPECT_FLOAT_EQ(wheel.current_length, 1.0f);
  EXPECT_FLOAT_EQ(wheel.spin_speed, 3.0f);
  EXPECT_FLOAT_EQ(wheel.target_spin_speed, 0.0f);
}

TEST(Wheel, DrivenWheelRelaxesSpinTowardItsTarget) {
  c_dynamic_system world;
  world.set_time_step(0.5f);
  c_body* body = world.create_dynamic_body();
  c_geom_rcwheel wheel({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 0.5f, 1.0f);
  wheel.set_body(body);
  wheel.drive_flags = kWheelDriven;
  wheel.drive_speed = 10;
  wheel.step();
  EXPECT_FLOAT_EQ(wheel.target_spin_speed, -4.0f);
  EXPECT_FLOAT_EQ(wheel.spin_speed, -0.004f) << "0.1 % of the way";
  // h = 0.5 x 0.5 x -0.004 = -0.001: the spin turns about x and stays unit.
  EXPECT_NEAR(wheel.spin.x, -0.001f, 1e-6f);
  EXPECT_NEAR(wheel.spin.w, 1.0f, 1e-6f);

  wheel.drive_flags = kWheelDriven | 1;  // not exactly 4: no drive
  wheel.step();
  EXPECT_FLOAT_EQ(wheel.target_spin_speed, 0.0f);

  wheel.locked = 1;
  wheel.target_spin_speed = 7;
  wheel.step();
  EXPECT_FLOAT_EQ(wheel.target_spin_speed, 7.0f) << "a locked wheel keeps its target";
}

TEST(Wheel, WorldDirectionsAndShapes) {
  c_geom_rcwheel wheel({0, 1, 0}, {0, -3, 0}, {0, 0, 2}, 0.5f, 1.0f);
  EXPECT_TRUE(Near(wheel.direction, {0, -1, 0}));
  EXPECT_TRUE(Near(wheel.axle, {0, 0, 1}));
  EXPECT_EQ(wheel.is_offset_position_zero(), 0);
  wheel.set_offset_orientation(AxisAngle({0, 0, 1}, 90));
  EXPECT_TRUE(Near(wheel.get_world_direction(), {1, 0, 0}));
  EXPECT_TRUE(Near(wheel.get_world_axle(), {0, 0, 1}));
  EXPECT_TRUE(Near(wheel.get_ray().origin, {0, 1, 0}));
  EXPECT_FLOAT_EQ(wheel.get_sphere().radius, 0.5f);
  EXPECT_FLOAT_EQ(wheel.get_current_length(), 1.0f);
}

}  // namespace
