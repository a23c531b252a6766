// The ray-cast wheel against a mesh: the suspension contact's spring and
// damper bounds, grip and drive, the tyre contacts, what the query writes
// back into the wheel, and cars on four such wheels.
#include "phy/rcwheel_mesh_query.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "phy/collide.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/joint_kinds.h"
#include "phy/mesh.h"
#include "phy/queries.h"
#include "phy/simulation_context.h"
#include "phy_test_util.h"

using namespace zqv;

namespace rcwheel_mesh_test {

using namespace zqv::phy;
using phy_test::AxisAngle;
using phy_test::Near;
using phy_test::SameBits;

// A wheel of radius 0.5 on a suspension of 1 along -y, rolling along +z,
// mounted at the origin of a car body, over a still floor (one large
// triangle at y = 0) and beside a still wall at x = 50 facing -x.
class WheelQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep(0);
    ground = world.create_body();
    car = world.create_dynamic_body();
    wheel = handler.create_rcwheel({0, 0, 0}, {0, -1, 0}, {0, 0, 1}, 0.5f, 1.0f, 2, 0);
    wheel->set_body(car);
    wheel->spring_factor = 30;  // k_s = 0.5 at 1/60 s
    wheel->damping_factor = 6;  // k_d = 0.1
    floor = AddTriangle({-20, 0, -20}, {-20, 0, 40}, {40, 0, -20});
    wall = AddTriangle({50, -20, -20}, {50, -20, 40}, {50, 40, -20});
  }
  c_geom_mesh* AddTriangle(const VECTOR3& p0, const VECTOR3& p1, const VECTOR3& p2) {
    auto* mesh = new c_mesh();
    mesh->make_triangle(p0, p1, p2);
    mesh->build();
    c_geom_mesh* geom = handler.create_mesh(util::smartPtr<c_mesh>(mesh), 1, 1);
    geom->set_body(ground);
    return geom;
  }
  // The car placed and turned, its contacts of the last step forgotten and
  // the wheel's written fields marked.
  void Place(const VECTOR3& at, const QUATERNION& turn, const VECTOR3& velocity) {
    car->position = at;
    car->orientation = turn;
    car->linear_velocity = velocity;
    car->angular_velocity = {};
    car->force_flags = 0;
    car->moved();
    world.begin_step();
    wheel->current_length = wheel->suspension_length;
    wheel->target_spin_speed = 7;
    wheel->lateral_speed = 8;
    wheel->drive_speed_error = 9;
  }
  c_rcwheel_mesh_query& query() { return handler.queries().rcwheel_mesh; }

  c_dynamic_system world;
  c_geom_handler handler;
  c_body* ground = nullptr;
  c_body* car = nullptr;
  c_geom_rcwheel* wheel = nullptr;
  c_geom_mesh* floor = nullptr;
  c_geom_mesh* wall = nullptr;
};

struct ContactWant {
  VECTOR3 normal;
  float depth, lo, hi;
  int32_t rows;
  float friction, anisotropy;
  uint32_t flags;
  float surface_speed;
  int32_t contact_value;
  VECTOR3 tangent2;
  uint8_t reserved;
};

// Where the car stands and how the wheel is set.
struct WheelSetup {
  bool on_wall;
  VECTOR3 at;
  QUATERNION turn;
  VECTOR3 velocity;
  uint8_t locked;
  bool driven;
};

// What the query answers and writes back into the wheel (Place marks the
// fields it writes with 7, 8 and 9).
struct WheelWant {
  int32_t count;
  float current_length;
  float target_spin_speed, lateral_speed, drive_speed_error;
};

struct WheelCase {
  const char* name;
  WheelSetup setup;
  WheelWant wheel;
  std::vector<ContactWant> contacts;  // the suspension contact first
};

TEST_F(WheelQuery, PartsOfTheTest) {
  const QUATERNION still{0, 0, 0, 1};
  const VECTOR3 down{0, -1, 0};
  const VECTOR3 ahead{0, 0, 1};
  const VECTOR3 at_08{-3, 0.8f, -3};
  const VECTOR3 at_04{-3, 0.4f, -3};
  const float inf = FLT_MAX;
  // The suspension contact of an undriven wheel at rest on the floor:
  // depth, lo, hi vary; six rows, no grip along the heading, and the grip
  // 0.6 + 0.12 / 0.08 of a wheel that does not slide.
  const auto rolling = [&](float depth, float lo, float hi, float friction = 2.1f) {
    return ContactWant{down, depth, lo, hi, 6, friction, 0.001f, 0, 0, 0, ahead, 1};
  };
  // The tyre touching the floor under it: no drive, no grip along the heading.
  const ContactWant tyre{down, 0.1f, 0, inf, 4, 0.95f, 0.001f, 0, 0, 0, ahead, 1};
  const WheelCase cases[] = {
      // Ray at 0.8: spring k_s x 0.2, damper k_d vn or half of it (vn
      // toward the floor), both held to [0, k_s x 0.5].
      {"ray at 0.8, still", {false, at_08, still, {}, 0, false}, {1, 0.8f, 0, 0, 9}, {rolling(0, 0.1f, 0.1f)}},
      {"ray at 0.8, compressing",
       {false, at_08, still, {0, -1, 0}, 0, false},
       {1, 0.8f, 0, 0, 9},
       {rolling(0, 0.15f, 0.2f)}},
      {"ray at 0.8, extending", {false, at_08, still, {0, 1, 0}, 0, false}, {1, 0.8f, 0, 0, 9}, {rolling(0, 0, 0.05f)}},
      {"ray at 0.8, compressing fast",
       {false, at_08, still, {0, -3, 0}, 0, false},
       {1, 0.8f, 0, 0, 9},
       {rolling(0, 0.25f, 0.25f)}},
      // Ray at 0.4: the tyre reaches the floor; the spring pushes at least
      // k_s x 0.5 plus the damper, without limit; the ground is at the radius.
      {"ray at 0.4, still", {false, at_04, still, {}, 0, false}, {2, 0.5f, 0, 0, 9}, {rolling(0.1f, 0.25f, inf), tyre}},
      {"ray at 0.4, extending",
       {false, at_04, still, {0, 1, 0}, 0, false},
       {2, 0.5f, 0, 0, 9},
       {rolling(0.1f, 0.15f, inf), tyre}},
      {"ray at 0.4, compressing",
       {false, at_04, still, {0, -1, 0}, 0, false},
       {2, 0.5f, 0, 0, 9},
       {rolling(0.1f, 0.3f, inf), tyre}},
      // Rolling along the heading, and drifting sideways too: less grip.
      {"rolling",
       {false, at_08, still, {0, 0, 2}, 0, false},
       {1, 0.8f, -4, 0, 9},
       {rolling(0, 0.1f, 0.1f, 1.7399434f)}},
      {"rolling and drifting",
       {false, at_08, still, {1, 0, 2}, 0, false},
       {1, 0.8f, -4, -1, 9},
       {rolling(0, 0.1f, 0.1f, 3.5070684f)}},
      // Driven (drive_speed 5, drive_torque 60): the rows aim at 5 along the
      // heading and grip alike in every direction.
      {"driven",
       {false, at_08, still, {0, 0, 2}, 0, true},
       {1, 0.8f, -4, 0, -3},
       {{down, 0, 0.1f, 0.1f, 6, 1.7399434f, 1, kWheelDriven, 5, 1, ahead, 1}}},
      // Locked: slides along its own -z, and its spin target is 0.
      {"locked",
       {false, at_08, still, {0, 0, 2}, 1, false},
       {1, 0.8f, 0, 0, 9},
       {{down, 0, 0.1f, 0.1f, 4, 0.85f, 1, 0, 0, 0, {0, 0, -1}, 0}}},
      // Pressed against the wall, leaning back (the axle no longer lies in
      // the wall's plane): the ray finds nothing, the tyre slides along the
      // wall on the normal's own tangents, and the ground stays unknown.
      {"against a wall",
       {true, {49.6f, 3, 3}, AxisAngle({1, 0, 0}, 30), {}, 0, false},
       {1, 1.0f, 7, 8, 9},
       {{{1, 0, 0}, 0.1f, 0, inf, 4, 0.01f, 1, 0, 0, 0, {0, 0, 1}, 0}}},
  };
  for (const WheelCase& k : cases) {
    SCOPED_TRACE(k.name);
    const WheelSetup& set = k.setup;
    wheel->locked = set.locked;
    wheel->drive_flags = set.driven ? kWheelDriven : 0;
    wheel->drive_speed = 5;
    wheel->drive_torque = 60;
    Place(set.at, set.turn, set.velocity);
    c_geom_mesh* mesh = set.on_wall ? wall : floor;
    ASSERT_TRUE(query().collide(wheel, mesh, false)) << "both tests ran";
    EXPECT_TRUE(query().is_collided());
    EXPECT_TRUE(query().get_contact_status());
    EXPECT_EQ(world.get_num_contacts(), 0) << "no contacts asked for";
    EXPECT_EQ(query().get_num_contacts(), k.wheel.count);
    ASSERT_EQ(world.get_num_contacts(), static_cast<int32_t>(k.contacts.size()));

    EXPECT_NEAR(wheel->current_length, k.wheel.current_length, 1e-5f);
    EXPECT_NEAR(wheel->target_spin_speed, k.wheel.target_spin_speed, 1e-5f);
    EXPECT_NEAR(wheel->lateral_speed, k.wheel.lateral_speed, 1e-5f);
    EXPECT_NEAR(wheel->drive_speed_error, k.wheel.drive_speed_error, 1e-5f);
    for (size_t i = 0; i < k.contacts.size(); ++i) {
      SCOPED_TRACE(i == 0 && !set.on_wall ? "suspension contact" : "tyre contact");
      const ContactWant& want = k.contacts[i];
      const c_contact& c = world.get_contact(static_cast<int32_t>(i));
      EXPECT_EQ(c.body1, car);
      EXPECT_EQ(c.geom1, wheel);
      EXPECT_EQ(c.body2, ground);
      EXPECT_EQ(c.geom2, mesh);
      EXPECT_TRUE(Near(c.normal, want.normal));
      EXPECT_NEAR(c.depth, want.depth, 2e-4f);
      EXPECT_NEAR(c.lo, want.lo, 1e-5f);
      if (want.hi == inf) {
        EXPECT_EQ(c.hi, inf);
      } else {
        EXPECT_NEAR(c.hi, want.hi, 1e-5f);
      }
      EXPECT_EQ(c.friction_rows, want.rows);
      EXPECT_NEAR(c.friction, want.friction, 1e-5f);
      EXPECT_FLOAT_EQ(c.anisotropy, want.anisotropy);
      EXPECT_EQ(c.flags, want.flags);
      EXPECT_EQ(c.surface_speed, want.surface_speed);
      EXPECT_EQ(c.contact_value, want.contact_value);
      EXPECT_EQ(c.restitution, 0.0f);
      EXPECT_EQ(c.reserved_flag, want.reserved);
      EXPECT_TRUE(Near(c.tangent2, want.tangent2));
      // An orthonormal frame; on the ground tangent1 = normal x tangent2.
      EXPECT_NEAR(length(c.tangent1), 1.0f, 1e-5f);
      EXPECT_NEAR(dot(c.tangent1, c.tangent2), 0.0f, 1e-5f);
      EXPECT_NEAR(dot(c.tangent1, c.normal), 0.0f, 1e-5f);
      if (!set.on_wall) {
        EXPECT_TRUE(Near(c.tangent1, cross(c.normal, c.tangent2)));
      }
      // Both offsets name the same world point.
      EXPECT_TRUE(Near(add(car->position, c.offset1), add(ground->position, c.offset2)));
    }
  }
}

TEST_F(WheelQuery, ContactPointsAreWhereTheRayAndTheTyreMeetTheFloor) {
  Place({-3, 0.4f, -2}, {0, 0, 0, 1}, {});
  query().collide(wheel, floor, true);
  ASSERT_EQ(world.get_num_contacts(), 2);
  EXPECT_TRUE(Near(world.get_contact_position(0), {-3, 0, -2}));
  EXPECT_TRUE(Near(world.get_contact_position(1), {-3, 0, -2}));
  EXPECT_TRUE(Near(world.get_contact(0).offset1, {0, -0.4f, 0}));
}

TEST_F(WheelQuery, NothingUnderTheWheelAndNothingToRunOn) {
  // Out of reach: both tests run, nothing is found, nothing changes.
  Place({-3, 2, -3}, {0, 0, 0, 1}, {});
  EXPECT_TRUE(query().collide(wheel, floor, true));
  EXPECT_FALSE(query().get_contact_status());
  EXPECT_EQ(query().get_num_contacts(), 0);
  EXPECT_EQ(world.get_num_contacts(), 0);
  EXPECT_EQ(wheel->current_length, 1.0f);

  // A mesh geom without mesh data: no test, no wrapper kept.
  c_geom_mesh* empty = handler.create_mesh(util::smartPtr<c_mesh>(), 1, 1);
  empty->set_body(ground);
  EXPECT_FALSE(query().collide(wheel, empty, true));
  EXPECT_FALSE(query().is_collided());
  EXPECT_FALSE(query().get_contact_status());
  EXPECT_EQ(query().get_num_contacts(), 0);

  // A wheel without a body counts what it finds and makes nothing.
  Place({-3, 0.4f, -3}, {0, 0, 0, 1}, {});
  wheel->set_body(nullptr);
  wheel->set_offset_position({-3, 0.4f, -3});
  ASSERT_TRUE(query().collide(wheel, floor, false));
  EXPECT_EQ(query().get_num_contacts(), 2);
  EXPECT_EQ(world.get_num_contacts(), 0);
  EXPECT_EQ(wheel->target_spin_speed, 7.0f);
}

// The pair dispatch runs the query with the wheel first, whichever comes
// first in the pair; the handler's pass counts the touch on both bodies.
TEST_F(WheelQuery, PairDispatchRunsTheWheelFirst) {
  EXPECT_EQ(engine_pair_tests().tests[static_cast<int>(pair_query::rcwheel_mesh)], &rcwheel_mesh_pair_test);
  Place({-3, 0.4f, -3}, {0, 0, 0, 1}, {});
  EXPECT_TRUE(collide_geoms(handler.queries(), floor, wheel));
  EXPECT_EQ(query().geom1, wheel);
  EXPECT_EQ(world.get_num_contacts(), 2);

  Place({-3, 0.4f, -3}, {0, 0, 0, 1}, {});
  wheel->collide_mask = 1;
  floor->collide_mask = 2;
  wall->collide_mask = 0;
  handler.update_geoms();
  handler.collide();
  EXPECT_EQ(world.get_num_contacts(), 2);
  EXPECT_EQ(car->contact_count, 1);
  EXPECT_EQ(ground->contact_count, 1);
}

// Slopes beside and ahead of the wheel: touches away from the wheel's
// downward direction. Beside the wheel the touch is a side hit: a strong
// grip and a turn about the heading, its sense from side_sign; ahead of it
// a driven wheel climbs with its drive.
TEST_F(WheelQuery, OffCentreTouches) {
  // Slopes through the origin, front side f, the wheel's centre 0.4 in
  // front: the tyre touches at the origin, 0.6 of the way down.
  struct Slope {
    const char* name;
    VECTOR3 f, u, w;  // u x w = f
    bool side;
  };
  const Slope slopes[] = {
      {"beside", {-0.8f, 0.6f, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}, true},
      {"ahead", {0, 0.6f, -0.8f}, {0, 0.8f, 0.6f}, {1, 0, 0}, false},
  };
  for (const Slope& slope : slopes) {
    for (const bool driven : {false, true}) {
      SCOPED_TRACE(::testing::Message() << slope.name << (driven ? ", driven" : ""));
      const VECTOR3 a = sub(scale(slope.u, -5), scale(slope.w, 5));
      c_geom_mesh* mesh = AddTriangle(a, add(a, scale(slope.u, 20)), add(a, scale(slope.w, 20)));
      wheel->drive_flags = driven ? kWheelDriven : 0;
      wheel->drive_speed = 5;
      wheel->drive_torque = 60;
      Place(scale(slope.f, 0.4f), {0, 0, 0, 1}, {});
      car->torque_accumulator = {1, 2, 3};
      query().collide(wheel, mesh, true);
      ASSERT_GE(world.get_num_contacts(), 1);
      const c_contact& c = world.get_contact(world.get_num_contacts() - 1);
      EXPECT_EQ(c.friction_rows, 4) << "a tyre contact";
      EXPECT_TRUE(Near(c.normal, scale(slope.f, -1)));
      EXPECT_NEAR(c.depth, 0.1f, 1e-5f);
      EXPECT_EQ(c.flags, wheel->drive_flags);
      if (slope.side) {
        EXPECT_FLOAT_EQ(c.friction, 5.95f);
        EXPECT_EQ(car->force_flags, 2u);
        // side_sign -1: the turn is -5000 about the contact's tangent2 (+z).
        EXPECT_TRUE(Near(car->torque_accumulator, {1, 2, 3 - 5000}, 1e-3f));
      } else {
        EXPECT_FLOAT_EQ(c.friction, 0.95f);
        EXPECT_EQ(car->force_flags, 0u);
        EXPECT_TRUE(Near(car->torque_accumulator, {1, 2, 3}, 0));
      }
      // Off-centre, a driven wheel pushes on with its drive.
      EXPECT_EQ(c.surface_speed, driven ? 5.0f : 0.0f);
      EXPECT_EQ(c.contact_value, driven ? 1 : 0);
      EXPECT_FLOAT_EQ(c.anisotropy, driven ? 1.0f : 0.001f);
      handler.destroy_geom(mesh);
    }
  }
  // side_sign positive turns the other way.
  wheel->side_sign = 3;
  const Slope& beside = slopes[0];
  const VECTOR3 a = sub(scale(beside.u, -5), scale(beside.w, 5));
  c_geom_mesh* mesh = AddTriangle(a, add(a, scale(beside.u, 20)), add(a, scale(beside.w, 20)));
  Place(scale(beside.f, 0.4f), {0, 0, 0, 1}, {});
  car->torque_accumulator = {};
  query().collide(wheel, mesh, true);
  EXPECT_TRUE(Near(car->torque_accumulator, {0, 0, 5000}, 1e-3f));
}

// --- cars on four wheels ---

// A car of mass 4 on four ray-cast wheels (radius 0.3, suspension 1) over
// a flat still floor, under gravity 10. Each spring carries a quarter of
// the weight where spring_factor (1 - t) = 4 x 10 / 4, at t = 0.6.
struct Car {
  static constexpr float kMass = 4;
  static constexpr float kGravity = 10;
  static constexpr float kSpring = 25;
  static constexpr float kRest = 1.0f - kMass * kGravity / 4 / kSpring;
  static constexpr float kStep = 1.0f / 120.0f;

  explicit Car(bool fast_path = kFastPathBuilt) {
    world = ctx.create_world();
    handler = ctx.create_geom_handler();
    world->set_fast_path(fast_path);
    handler->set_fast_path(fast_path);
    world->set_auto_sleep(0);
    world->set_iterations(10, 6);
    world->set_time_step(kStep);
    world->set_gravity({0, -kGravity, 0});
    ground = world->create_body();
    auto* mesh = new c_mesh();
    mesh->make_triangle({-100, 0, -100}, {-100, 0, 200}, {200, 0, -100});
    mesh->build();
    c_geom_mesh* floor = handler->create_mesh(util::smartPtr<c_mesh>(mesh), 1, 1);
    floor->collide_mask = 2;
    floor->set_body(ground);

    body = world->create_dynamic_body();
    body->mass = kMass;
    body->inverse_mass = 1 / kMass;
    body->inertia = 4;
    body->position = {0, 0.9f, 0};
    body->moved();
    for (const VECTOR3 mount :
         {VECTOR3{-1, 0, -1.5f}, VECTOR3{1, 0, -1.5f}, VECTOR3{-1, 0, 1.5f}, VECTOR3{1, 0, 1.5f}}) {
      c_geom_rcwheel* w = handler->create_rcwheel(mount, {0, -1, 0}, {0, 0, 1}, 0.3f, 1.0f, 2, 0);
      w->collide_mask = 1;
      w->spring_factor = kSpring;
      w->damping_factor = 10;
      w->set_body(body);
      wheels.push_back(w);
    }
  }
  ~Car() {
    ctx.remove_geom_handler(handler);
    ctx.remove_world(world);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) ctx.step_profiled();
  }
  void Drive(float speed) {
    for (c_geom_rcwheel* w : wheels) {
      w->drive_flags = kWheelDriven;
      w->drive_speed = speed;
      w->drive_torque = 50;
    }
  }

  c_simulation_context ctx;
  c_dynamic_system* world = nullptr;
  c_geom_handler* handler = nullptr;
  c_body* ground = nullptr;
  c_body* body = nullptr;
  std::vector<c_geom_rcwheel*> wheels;
};

// A body slower than the integrator's rest speed (0.01) stays where it is:
// the car comes to rest a few thousandths from the exact balance, where
// the springs' push falls short of the weight by less than that speed
// makes up in a step.
TEST(CarOnRayCastWheels, SettlesWhereEachSpringCarriesAQuarterOfTheWeight) {
  Car car;
  car.Steps(360);
  for (const c_geom_rcwheel* w : car.wheels) EXPECT_NEAR(w->current_length, Car::kRest, 5e-3f);
  EXPECT_NEAR(car.body->position.y, Car::kRest, 5e-3f) << "the mounts sit at the body's height";
  EXPECT_LT(length(car.body->linear_velocity), 0.01f);
  EXPECT_LT(length(car.body->angular_velocity), 0.01f);
  EXPECT_NEAR(car.body->position.x, 0.0f, 1e-3f);
  EXPECT_NEAR(car.body->position.z, 0.0f, 1e-3f);
  const VECTOR3 settled = car.body->position;
  car.Steps(240);
  EXPECT_TRUE(Near(car.body->position, settled, 1e-5f)) << "and stays there";
}

TEST(CarOnRayCastWheels, DrivenSpeedsUpTowardItsDriveSpeed) {
  Car car;
  car.Steps(360);
  car.Drive(3);
  // Speeding up all the way to the drive speed, then within a few
  // hundredths of it: the wheels hold the ground speed, the body above them
  // rocks back on its springs as it speeds up.
  float last = 0;
  bool reached = false;
  for (int i = 0; i < 120; ++i) {
    car.Steps(1);
    const float speed = car.body->linear_velocity.z;
    if (!reached) {
      EXPECT_GE(speed, last - 1e-3f) << "step " << i;
    }
    reached = reached || speed >= 3 * 0.98f;
    EXPECT_LT(speed, 3 * 1.05f) << "step " << i;
    last = speed;
  }
  EXPECT_TRUE(reached);
  EXPECT_NEAR(last, 3.0f, 0.05f);
  EXPECT_LT(std::fabs(car.body->linear_velocity.x), 0.01f) << "straight ahead";
  for (const c_geom_rcwheel* w : car.wheels) EXPECT_NEAR(w->drive_speed_error, last - 3, 0.05f);
  EXPECT_NEAR(car.body->position.y, Car::kRest, 0.02f) << "still on its springs";
}

TEST(CarOnRayCastWheels, LockedSlidesToAStop) {
  Car car;
  car.Steps(360);
  for (c_geom_rcwheel* w : car.wheels) w->locked = 1;
  car.body->linear_velocity = {0, 0, 3};
  const float start = car.body->position.z;
  // The slide slows steadily; once stopped the car only rocks back on its
  // springs, pitching about the wheels' grip.
  float last = 3;
  int sliding = 0;
  for (; sliding < 240 && last > 0.05f; ++sliding) {
    car.Steps(1);
    const float speed = car.body->linear_velocity.z;
    EXPECT_LE(speed, last + 1e-3f) << "step " << sliding;
    last = speed;
  }
  EXPECT_LT(sliding, 60) << "stopped within half a second";
  car.Steps(300);
  const VECTOR3 rest = car.body->position;
  car.Steps(60);
  EXPECT_TRUE(Near(car.body->position, rest, 1e-5f)) << "at rest";
  const float slid = car.body->position.z - start;
  // Friction 0.85 stops it from 3 in about 9 / (2 x 0.85 x 10) = 0.53.
  EXPECT_GT(slid, 0.3f);
  EXPECT_LT(slid, 0.7f);
  for (const c_geom_rcwheel* w : car.wheels) EXPECT_EQ(w->target_spin_speed, 0.0f);
}

// The car driving, with a wheel body spun by a wheel joint on it and a puck
// kept on a plane by a projected joint: both paths give the same bits.
TEST(CarOnRayCastWheels, BothPathsGiveTheSameBits) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::unique_ptr<Car> cars[2];
  for (int path = 0; path < 2; ++path) {
    cars[path] = std::make_unique<Car>(path == 0);
    Car& car = *cars[path];
    c_body* spinner = car.world->create_dynamic_body();
    spinner->position = {1.4f, 0.9f, 0};
    spinner->moved();
    c_joint_rcwheel* axle = car.world->create_joint_rcwheel(car.body, spinner);
    axle->set_anchor({1.4f, 0.9f, 0});
    axle->set_axis({1, 0, 0});
    axle->set_motor_enabled(1);
    axle->set_motor_velocity(20);
    axle->set_motor_max_force(0.05f);
    axle->set_limits_enabled(1);
    axle->set_lo_limit(-100);
    axle->set_hi_limit(100);
    c_body* puck = car.world->create_dynamic_body();
    puck->position = {5, 2.05f, 5};
    puck->linear_velocity = {1, 0.5f, -1};
    puck->angular_velocity = {0.5f, 1, 0};
    puck->moved();
    c_joint_projected* plane = car.world->create_joint_projected(car.ground, puck);
    plane->set_axis({0, 1, 0});
    car.Steps(60);
    car.Drive(2);
    car.Steps(120);
  }
  for (int32_t i = 0; i < cars[0]->world->get_num_dynamic_bodies(); ++i) {
    const c_body& fast = *cars[0]->world->get_dynamic_body(i);
    const c_body& reference = *cars[1]->world->get_dynamic_body(i);
    SCOPED_TRACE(::testing::Message() << "body " << i);
    EXPECT_TRUE(SameBits(fast.position, reference.position, "position"));
    EXPECT_TRUE(SameBits(fast.orientation, reference.orientation, "orientation"));
    EXPECT_TRUE(SameBits(fast.linear_velocity, reference.linear_velocity, "linear velocity"));
    EXPECT_TRUE(SameBits(fast.angular_velocity, reference.angular_velocity, "angular velocity"));
  }
  EXPECT_GT(cars[1]->body->linear_velocity.z, 1.0f) << "the car drove";
}

}  // namespace rcwheel_mesh_test
