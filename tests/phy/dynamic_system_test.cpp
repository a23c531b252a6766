#include "phy/dynamic_system.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "phy/geom_kinds.h"
#include "phy/joint_kinds.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::AxisAngle;
using phy_test::Near;

// --- name map ---

// One step of a name-map sequence:
//   "d name" / "k name"  create a dynamic / kinematic body ("d" alone: unnamed)
//   "-d i" / "-k i"      remove the dynamic / kinematic body at 0-based i
//   "-n name"            remove by name ("-n" alone: the empty name)
//   "clear"
// Every created body gets a tag #1, #2, ... in user_text, in creation order.
void RunSteps(c_dynamic_system& world, const std::vector<std::string>& steps) {
  int created = 0;
  for (const std::string& step : steps) {
    std::istringstream in(step);
    std::string op, arg;
    in >> op;
    std::getline(in >> std::ws, arg);
    c_body* made = nullptr;
    if (op == "d") made = world.create_named_dynamic_body(arg);
    if (op == "k") made = world.create_named_body(arg);
    if (made != nullptr) made->user_text = "#" + std::to_string(++created);
    if (op == "-d") world.remove_dynamic_body(std::stoi(arg));
    if (op == "-k") world.remove_body(std::stoi(arg));
    if (op == "-n") world.remove_named_body(arg);
    if (op == "clear") world.clear();
  }
}

std::string MapText(const c_dynamic_system& world) {
  std::string text;
  for (const auto& [name, value] : world.names) text += "[" + name + "]=" + std::to_string(value) + " ";
  return text;
}

struct NameCase {
  std::string what;
  std::vector<std::string> steps;
  std::string map;                              // the whole name map afterwards
  std::map<std::string, std::string> resolves;  // name -> tag of the body found, "" for null
};

TEST(NameMap, Sequences) {
  const NameCase cases[] = {
      {"unnamed dynamic before named ones removed",
       {"d", "d a", "d b", "-d 0"},
       "[]=0 [a]=1 [b]=2 ",
       {{"a", "#2"}, {"b", "#3"}}},
      {"same name twice resolves to the later body", {"d x", "d x"}, "[]=0 [x]=2 ", {{"x", "#2"}}},
      {"removing the later of two same names erases the name", {"d x", "d x", "-d 1"}, "[]=0 ", {{"x", ""}}},
      {"removing the earlier of two same names keeps the later one's entry",
       {"d x", "d x", "-d 0"},
       "[]=0 [x]=1 ",
       {{"x", "#2"}}},
      {"kinematic entries are negative and shift up",
       {"k k", "k", "k m", "-k 0"},
       "[]=0 [m]=-2 ",
       {{"m", "#3"}, {"k", ""}}},
      {"a kinematic body takes over a dynamic body's name", {"d s", "k s", "-d 0"}, "[]=0 [s]=-1 ", {{"s", "#2"}}},
      {"removing a dynamic body leaves kinematic entries alone",
       {"k k", "d", "d d", "-d 0"},
       "[]=0 [d]=1 [k]=-1 ",
       {{"k", "#1"}, {"d", "#3"}}},
      {"removal by name, then unknown and empty names do nothing",
       {"d a", "k b", "d c", "-n a", "-n b", "-n zzz", "-n"},
       "[]=0 [c]=1 ",
       {{"c", "#3"}, {"a", ""}, {"b", ""}}},
      {"the empty name never resolves", {"d", "k"}, "[]=0 ", {{"", ""}}},
      {"clear keeps only the empty name",
       {"d a", "k b", "clear", "d c"},
       "[]=0 [c]=1 ",
       {{"a", ""}, {"b", ""}, {"c", "#3"}}},
  };
  for (const NameCase& c : cases) {
    c_dynamic_system world;
    RunSteps(world, c.steps);
    EXPECT_EQ(MapText(world), c.map) << c.what;
    for (const auto& [name, tag] : c.resolves) {
      const c_body* body = world.find_body(name);
      EXPECT_EQ(body != nullptr ? body->user_text : std::string(), tag) << c.what << ": find_body(\"" << name << "\")";
    }
    // Every body's index is its 1-based place in its list.
    for (int32_t i = 0; i < world.get_num_dynamic_bodies(); ++i) {
      EXPECT_EQ(world.get_dynamic_body(i)->index, i + 1) << c.what;
    }
    for (int32_t i = 0; i < world.get_num_bodies(); ++i) EXPECT_EQ(world.get_body(i)->index, i + 1) << c.what;
  }
}

TEST(World, BodyIndexByPointer) {
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_dynamic_body();
  c_body* k = world.create_body();
  EXPECT_EQ(world.find_dynamic_body_index(b), 1);
  EXPECT_EQ(world.find_dynamic_body_index(k), -1);
  EXPECT_EQ(world.find_dynamic_body_index(nullptr), -1);
  EXPECT_EQ(world.find_body_index(k), 0);
  EXPECT_EQ(world.find_body_index(a), -1);
  world.remove_dynamic_body(0);
  EXPECT_EQ(world.find_dynamic_body_index(b), 0);
  EXPECT_EQ(b->index, 1);
}

// --- bodies and parameters ---

TEST(World, NewBodiesAndWorldDefaults) {
  c_dynamic_system world;
  EXPECT_TRUE(Near(world.get_gravity(), {0, -10, 0}));
  EXPECT_FLOAT_EQ(world.get_time_step(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(world.angular_damping, 0.001f);
  EXPECT_EQ(world.get_auto_sleep(), 1);

  world.set_auto_sleep_params(3.0f, 0.5f, 0.25f);
  c_body* body = world.create_dynamic_body();
  EXPECT_EQ(body->dynamic, 1);
  EXPECT_FLOAT_EQ(body->mass, 0.05f);
  EXPECT_FLOAT_EQ(body->inverse_mass, 20.0f);
  EXPECT_FLOAT_EQ(body->inertia, 0.0005f);
  EXPECT_FLOAT_EQ(body->sleep_timer, 3.0f) << "the sleep timer takes the world's sleep time";
  EXPECT_EQ(body->world, &world);
  EXPECT_TRUE(body->transform_token == body->state_token);
  EXPECT_TRUE(body->spare_token == body->state_token);

  c_body* kinematic = world.create_body();
  EXPECT_EQ(kinematic->dynamic, 0);
  EXPECT_FLOAT_EQ(kinematic->mass, 3.40282347e38f);
  EXPECT_FLOAT_EQ(kinematic->inverse_mass, 20.0f);
  EXPECT_FALSE(kinematic->state_token == body->state_token);

  float t, l, a;
  world.get_auto_sleep_params(t, l, a);
  EXPECT_FLOAT_EQ(t, 3.0f);
  EXPECT_FLOAT_EQ(l, 0.5f);
  EXPECT_FLOAT_EQ(a, 0.25f);
}

TEST(World, IterationsAndDamping) {
  c_dynamic_system world;
  int32_t v, p;
  world.get_iterations(v, p);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(p, 4);
  world.set_iterations(8, -1);
  world.get_iterations(v, p);
  EXPECT_EQ(v, 8);
  EXPECT_EQ(p, 8) << "a negative position count takes the velocity count";
  world.set_iterations(10, 6);
  world.get_iterations(v, p);
  EXPECT_EQ(p, 6);

  world.set_linear_damping(0.2f);
  world.set_angular_damping(0.3f);
  EXPECT_FLOAT_EQ(world.linear_damping, 0.2f);
  EXPECT_FLOAT_EQ(world.angular_damping, 0.3f);
}

TEST(World, SwitchingAutoSleepOffWakesDynamicBodiesOnly) {
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  c_body* kinematic = world.create_body();
  body->awake = 0;
  kinematic->awake = 0;
  world.set_auto_sleep(1);
  EXPECT_EQ(body->awake, 0);
  world.set_auto_sleep(0);
  EXPECT_EQ(body->awake, 1);
  EXPECT_EQ(kinematic->awake, 0);
  EXPECT_EQ(world.get_auto_sleep(), 0);
}

// --- joints ---

struct TestJoint : c_joint_ball_in_socket {
  TestJoint(c_dynamic_system* world, c_body* a, c_body* b, int* deaths)
      : c_joint_ball_in_socket(world), deaths(deaths) {
    body1 = a;
    body2 = b;
  }
  ~TestJoint() override { ++*deaths; }
  int* deaths;
};

class WorldJoints : public ::testing::Test {
 protected:
  i_joint* Link(c_body* a, c_body* b) {
    auto* joint = new TestJoint(&world, a, b, &deaths);
    world.joints.emplace_back(joint);
    return joint;
  }
  int deaths = 0;
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_dynamic_body();
  c_body* fixed = world.create_body();
};

TEST_F(WorldJoints, RemovingABodyRemovesItsJoints) {
  Link(a, fixed);
  i_joint* other = Link(b, fixed);
  world.remove_dynamic_body(0);
  EXPECT_EQ(deaths, 1);
  ASSERT_EQ(world.get_num_joints(), 1);
  EXPECT_EQ(world.get_joint(0), other);
}

TEST_F(WorldJoints, RemoveByBodiesMatchesEitherEnd) {
  Link(a, b);
  Link(b, fixed);
  i_joint* kept = Link(a, fixed);
  world.active_joints = {world.get_joint(0), world.get_joint(1), world.get_joint(2)};
  world.remove_joints_of_bodies(b, nullptr);
  ASSERT_EQ(world.get_num_joints(), 1);
  EXPECT_EQ(world.get_joint(0), kept);
  EXPECT_EQ(world.active_joints, std::vector<i_joint*>{kept}) << "no active joint may outlive its reference";
}

TEST_F(WorldJoints, RemoveOneAndAll) {
  i_joint* first = Link(a, b);
  Link(a, fixed);
  world.joint_rows = 5;
  world.remove_joint(first);
  EXPECT_EQ(world.get_num_joints(), 1);
  EXPECT_EQ(deaths, 1);
  world.remove_all_joints();
  EXPECT_EQ(world.get_num_joints(), 0);
  EXPECT_EQ(world.joint_rows, 0);
  EXPECT_EQ(deaths, 2);
}

TEST_F(WorldJoints, ClearKeepsJointsButNotTheirFreedBodies) {
  Link(a, fixed);
  world.clear();
  EXPECT_EQ(world.get_num_dynamic_bodies(), 0);
  EXPECT_EQ(world.get_num_bodies(), 0);
  ASSERT_EQ(world.get_num_joints(), 1);
  EXPECT_EQ(world.get_joint(0)->body1, nullptr);
  EXPECT_EQ(world.get_joint(0)->body2, nullptr);
}

// --- contacts ---

std::vector<c_contact*> g_heard;
void Hear(c_contact* stored) { g_heard.push_back(stored); }

class WorldContacts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    contact_added_hook = &Hear;
  }
  void TearDown() override { contact_added_hook = &NoHook; }
  static void NoHook(c_contact*) {}

  c_contact Make(i_geom* g1, i_geom* g2, int32_t rows, uint32_t flags) {
    c_contact c;
    c.body1 = a;
    c.geom1 = g1;
    c.body2 = fixed;
    c.geom2 = g2;
    c.friction_rows = rows;
    c.flags = flags;
    c.depth = 0.1f * static_cast<float>(++made);
    return c;
  }

  int made = 0;
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* fixed = world.create_body();
  c_geom_sphere ball{1};
  c_geom_sphere other{1};
  c_geom_box floor{{1, 1, 1}};
};

TEST_F(WorldContacts, HookHearsTheStoredCopyAndRowsAreCounted) {
  world.add_contact(Make(&ball, &floor, 2, 0));
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0], &world.get_contact(0)) << "the hook gets the stored record, not the caller's";
  world.add_contact(Make(&ball, &floor, 4, 1));
  world.add_contact(Make(&other, &floor, 0, 2));
  world.add_contact(Make(&other, &floor, 2, 3));
  EXPECT_EQ(g_heard.size(), 4u);
  EXPECT_EQ(world.get_num_contacts(), 4);
  EXPECT_EQ(world.contact_rows, 8);
  EXPECT_EQ(world.contact_extra_rows, 4);
  EXPECT_EQ(world.contacts.capacity() & (world.contacts.capacity() - 1), 0u) << "capacity is a power of two";
}

// A record written in place is counted like an added one, and the hook
// hears it once it is filled in; the list grows from empty as it goes.
TEST_F(WorldContacts, PlacedRecordsAreCountedAndHeardOnceFilledIn) {
  const c_contact model = Make(&ball, &floor, 4, 3);
  for (int i = 0; i < 5; ++i) {
    c_contact& placed = world.place_contact(model);
    EXPECT_EQ(placed.geom2, &floor) << "a copy of the model";
    placed.depth = static_cast<float>(i);
    world.contact_placed(placed);
    ASSERT_EQ(g_heard.size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(g_heard.back(), &world.get_contact(i));
    EXPECT_EQ(g_heard.back()->depth, static_cast<float>(i));
  }
  EXPECT_EQ(world.get_num_contacts(), 5);
  EXPECT_EQ(world.contact_rows, 20);
  EXPECT_EQ(world.contact_extra_rows, 10);
  EXPECT_EQ(world.get_contact(3).depth, 3.0f);
}

TEST_F(WorldContacts, RemovingAGeomsContactsKeepsTheOthersInOrder) {
  world.add_contact(Make(&ball, &floor, 2, 0));   // depth 0.1
  world.add_contact(Make(&other, &floor, 4, 2));  // 0.2
  world.add_contact(Make(&ball, &other, 2, 1));   // 0.3
  world.add_contact(Make(&other, &floor, 6, 0));  // 0.4
  world.remove_contacts_of_geom(&ball);
  ASSERT_EQ(world.get_num_contacts(), 2);
  EXPECT_FLOAT_EQ(world.get_contact_depth(0), 0.2f);
  EXPECT_FLOAT_EQ(world.get_contact_depth(1), 0.4f);
  EXPECT_EQ(world.contact_rows, 10);
  EXPECT_EQ(world.contact_extra_rows, 1);
}

TEST_F(WorldContacts, PositionNormalAndStepReset) {
  a->position = {1, 2, 3};
  c_contact c = Make(&ball, &floor, 2, 0);
  c.offset1 = {0, -1, 0};
  c.normal = {0, -1, 0};
  world.add_contact(c);
  EXPECT_TRUE(Near(world.get_contact_position(0), {1, 1, 3}));
  EXPECT_TRUE(Near(world.get_contact_normal(0), {0, -1, 0}));
  world.begin_step();
  EXPECT_EQ(world.get_num_contacts(), 0);
  EXPECT_EQ(world.contact_rows, 0);
  EXPECT_EQ(world.contact_extra_rows, 0);
}

TEST_F(WorldContacts, RemovedBodyTakesItsContactsAlong) {
  world.add_contact(Make(&ball, &floor, 2, 2));
  world.remove_dynamic_body(0);
  EXPECT_EQ(world.get_num_contacts(), 0);
  EXPECT_EQ(world.contact_rows, 0);
  EXPECT_EQ(world.contact_extra_rows, 0);
}

// --- begin_step: cached transforms, accumulators, drag and lift ---

TEST(BeginStep, TransformsFollowTheStateToken) {
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  body->position = {1, 2, 3};
  body->orientation = AxisAngle({0, 0, 1}, 90);
  world.begin_step();
  EXPECT_FLOAT_EQ(body->transform.m[0][3], 0.0f) << "no new token, no new transform";
  body->moved();
  world.begin_step();
  EXPECT_TRUE(body->transform_token == body->state_token);
  EXPECT_FLOAT_EQ(body->transform.m[0][3], 1.0f);
  EXPECT_NEAR(body->transform.m[1][0], 1.0f, 1e-6f);  // x turns into y
  // The inverse takes the position back to the origin.
  const c_matrix34& inv = body->inverse_transform;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(inv.m[i][0] * 1 + inv.m[i][1] * 2 + inv.m[i][2] * 3 + inv.m[i][3], 0.0f, 1e-6f);
  }
}

TEST(BeginStep, ClearsStepStateOfEveryBody) {
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  c_body* kinematic = world.create_body();
  for (c_body* b : {body, kinematic}) {
    b->contact_count = 3;
    b->in_solve = 1;
    b->force_accumulator = {1, 1, 1};
    b->torque_accumulator = {1, 1, 1};
  }
  kinematic->aero_flags = 2;
  world.active_joints.push_back(nullptr);
  world.woken_bodies.push_back(body);
  world.joint_rows = 4;
  world.begin_step();
  for (c_body* b : {body, kinematic}) {
    EXPECT_EQ(b->contact_count, 0);
    EXPECT_EQ(b->in_solve, 0u);
    EXPECT_TRUE(Near(b->torque_accumulator, {0, 0, 0}));
  }
  EXPECT_TRUE(Near(body->force_accumulator, {0, 0, 0}));
  EXPECT_EQ(kinematic->force_flags, 2u) << "force_flags copies aero_flags";
  EXPECT_TRUE(world.active_joints.empty());
  EXPECT_TRUE(world.woken_bodies.empty());
  EXPECT_EQ(world.joint_rows, 0);
}

struct AeroCase {
  std::string what;
  VECTOR3 velocity;
  QUATERNION orientation;
  float drag;
  float lift;
  float limit;
  VECTOR3 force;
};

TEST(BeginStep, DragAndLift) {
  const QUATERNION none{0, 0, 0, 1};
  // Lift axis (0, 1, 0) throughout.
  const AeroCase cases[] = {
      {"drag only", {2, 0, 0}, none, -0.5f, 0, 10, {-1, 0, 0}},
      {"lift across the axis", {2, 0, 0}, none, 0, 0.1f, 10, {0, -0.4f, 0}},
      {"drag and lift", {2, 0, 0}, none, -0.5f, 0.1f, 10, {-1, -0.4f, 0}},
      {"velocity along the axis gives no lift", {0, 3, 0}, none, 0, 0.1f, 10, {0, 0, 0}},
      {"speed clamped to the limit", {3, 0, 0}, none, 0, 0.1f, 1, {0, -0.1f, 0}},
      {"axis turned 60 degrees halves the lift factor",
       {2, 0, 0},
       AxisAngle({1, 0, 0}, 60),
       0,
       0.1f,
       10,
       {0, -0.05f, -0.0866025f}},
      {"axis turned 90 degrees or more gives no lift", {2, 0, 0}, AxisAngle({1, 0, 0}, 120), 0, 0.1f, 10, {0, 0, 0}},
      {"zero limit, tiny speed: clamped along x", {1e-8f, 0, 0}, none, 0, 0.1f, 0, {0, 0, 0}},
  };
  for (const AeroCase& c : cases) {
    c_dynamic_system world;
    c_body* body = world.create_dynamic_body();
    body->aero_flags = 1;
    body->lift_axis = {0, 1, 0};
    body->linear_velocity = c.velocity;
    body->orientation = c.orientation;
    body->linear_drag = c.drag;
    body->lift_coefficient = c.lift;
    body->lift_speed_limit = c.limit;
    world.begin_step();
    EXPECT_TRUE(Near(body->force_accumulator, c.force)) << c.what;
    EXPECT_EQ(body->force_flags, 1u) << c.what;
  }
}

TEST(BeginStep, NoAeroNoForce) {
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  body->linear_velocity = {5, 0, 0};
  body->linear_drag = -1;
  body->lift_coefficient = 1;
  body->lift_axis = {0, 1, 0};
  world.begin_step();
  EXPECT_TRUE(Near(body->force_accumulator, {0, 0, 0}));
}

// --- touch bookkeeping ---

class Touch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (c_body* b : {a, b2}) b->sleep_timer = 0;
    ga.set_body(a);
    gb.set_body(b2);
    gk.set_body(k);
  }
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b2 = world.create_dynamic_body();
  c_body* k = world.create_body();
  c_geom_sphere ga{1};
  c_geom_sphere gb{1};
  c_geom_sphere gk{1};
};

TEST_F(Touch, TwoRestingBodiesTouchEachOther) {
  world.register_contact(&ga, &gb);
  // The two no-effect operations leave the bookkeeping as it is.
  EXPECT_EQ(world.pair_query(0, 1), 0);
  world.reserved_op();
  EXPECT_EQ(a->at_rest, 1);
  EXPECT_EQ(b2->at_rest, 1);
  EXPECT_EQ(a->touching.count(b2), 1u);
  EXPECT_EQ(b2->touching.count(a), 1u);
  EXPECT_EQ(a->contact_count, 1);
  EXPECT_EQ(world.touched_bodies.size(), 2u);
}

TEST_F(Touch, MovingBodyIsNotARestCandidate) {
  b2->linear_velocity = {1, 1, 0};  // L1 2 > 1.4
  world.register_contact(&ga, &gb);
  EXPECT_EQ(a->at_rest, 1);
  EXPECT_EQ(b2->at_rest, 0);
  EXPECT_EQ(b2->touched, 1);
  EXPECT_EQ(a->touching.count(b2), 1u);
}

TEST_F(Touch, KinematicBodiesDoNotCount) {
  world.register_contact(&gk, &ga);
  EXPECT_EQ(k->touched, 0);
  EXPECT_EQ(k->contact_count, 0);
  EXPECT_EQ(a->touched, 1);
  EXPECT_TRUE(a->touching.empty());
  EXPECT_EQ(world.touched_bodies, std::vector<c_body*>{a});

  world.reset_touch_state();
  EXPECT_EQ(a->touched, 0);
  EXPECT_TRUE(world.touched_bodies.empty());
}

TEST_F(Touch, JointLinksSortTouchedBodiesByCreation) {
  int deaths = 0;
  world.joints.emplace_back(new TestJoint(&world, b2, a, &deaths));
  world.joints.emplace_back(new TestJoint(&world, a, b2, &deaths));
  a->linear_velocity = {5, 0, 0};
  a->at_rest = 1;
  world.register_joint_links();
  EXPECT_EQ(world.touched_bodies, (std::vector<c_body*>{a, b2}));
  EXPECT_EQ(a->at_rest, 0) << "a moving body loses its candidacy";
  EXPECT_EQ(b2->at_rest, 1);

  world.set_auto_sleep(0);
  world.reset_touch_state();
  world.register_joint_links();
  EXPECT_TRUE(world.touched_bodies.empty()) << "nothing while automatic sleeping is off";
}

TEST_F(Touch, RemovedBodyLeavesTheTouchSets) {
  world.register_contact(&ga, &gb);
  world.remove_dynamic_body(1);
  EXPECT_TRUE(a->touching.empty());
  EXPECT_EQ(world.touched_bodies, std::vector<c_body*>{a});
}

}  // namespace
