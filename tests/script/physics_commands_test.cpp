// Kicks, velocities, collision masks, spin and motors of the "set"
// command, and the motor guard of the physics comparison.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "script/detector_callback.h"
#include "script/script_test_support.h"
#include "script/table_model_support.h"
#include "support/log_capture.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;
using tablephy_test::Near;

namespace {

// Keeps what setMotor was given; its motor velocity is the last one set.
class MotorRecorder : public XPhysis_Box {
 public:
  MotorRecorder(BPhysis* world, const std::string& name, cMesh* mesh)
      : XPhysis_Box(world, name, PHY_OBJECT_STATIC, mesh) {}
  void setMotor(float velocity, float maxForce, int32_t enable) override {
    calls.push_back({velocity, maxForce, enable});
  }
  float getMotorVelocity() override { return calls.empty() ? 0.0f : calls.back().velocity; }

  struct Call {
    float velocity;
    float maxForce;
    int32_t enable;
  };
  std::vector<Call> calls;
};

class PhysicsCommands : public ScriptFixture {
 protected:
  PhysicsCommands() {
    Load(Event("standard", "unused", ""));
    script->setPhysics(&world);
    ball = Ball("ball");
    other = Ball("other");
  }

  int32_t Run(const std::string& text, BPhysis_Object* a, BPhysis_Object* b = nullptr) {
    return RunWithPair(text, a, b);
  }
  int32_t Set(const std::string& children, BPhysis_Object* a, BPhysis_Object* b = nullptr) {
    return Run("<do type=\"set\">" + children + "</do>", a, b);
  }

  // A box-shaped kicker (no geom) over a mesh with the given bounds and base.
  BPhysis_Object* Kicker(const std::string& name, const VECTOR3& lo, const VECTOR3& hi, const MATRIX4& base) {
    cMesh* mesh = Mesh(name);
    sBoundingBox box;
    box.Set(lo, hi);
    mesh->SetLocalBoundingBox(box);
    mesh->SetBaseMatrix(base);
    return Box(name, mesh);
  }

  // The first draw after seeding, and the generator seeded again for the command.
  static int32_t DrawAfterSeed(uint32_t seed) {
    SetRandomSeed(seed);
    const int32_t r = NextRandom();
    SetRandomSeed(seed);
    return r;
  }

  c_XMLPhy_detector_callback& detector() { return *script->getDetectorCallback(); }

  TableModel model;  // before the script, which copies the object manager
  XPhysis_Ball* ball = nullptr;
  XPhysis_Ball* other = nullptr;
};

TEST_F(PhysicsCommands, SlingshotKicksAlongItsAxisAndTurnsTowardItsEnds) {
  // Only the kicker's x axis counts, laid flat: (0.6, 0, 0.8).
  MATRIX4 base = tablephy_test::Identity();
  base.m[0] = 0.6f;
  base.m[1] = 0.3f;
  base.m[2] = 0.8f;
  BPhysis_Object* sling = Kicker("sling", {-1, 0, -2}, {3, 2, 2}, base);  // centre (1, 1, 0)
  const VECTOR3 axis{0.6f, 0.0f, 0.8f};
  struct Case {
    VECTOR3 offset;  // of the ball from the centre, flat
    VECTOR3 direction;
    float kickShare;
  };
  const float s = 0.25f;  // 5 units out: (5 / 10) squared
  const VECTOR3 between = axis.Scale(1 - s).Add(VECTOR3{0, 0, 0.8f * s}).Normalized();
  const Case cases[] = {
      {{0, 0, 0}, axis, 1.0f},
      {{0, 0, 12}, {0, 0, 1}, 0.5f},
      // Beyond 10 units on the -z side the mix runs past the axis: 2 U - (0, 0, 0.8).
      {{1, 0, -10}, axis.Scale(2).Add(VECTOR3{0, 0, -0.8f}).Normalized(), 0.5f},
      {{3, 0, 4}, between, 1.0f - 0.5f * s},
  };
  uint32_t seed = 11;
  for (const Case& c : cases) {
    ball->setPosition({1 + c.offset.x, 5, c.offset.z});  // the height plays no part
    ball->setLinearVelocity({3, 0, 4});
    detector().impactLevel = 1.0f;
    detector().impactPosition = {2, 2, 2};
    const int32_t r = DrawAfterSeed(seed++);
    Set("<slingshotforce value=\"1+1\"/>", ball, sling);
    const float speed = std::fmod(static_cast<float>(r), 25.0f) + 5.0f * 0.8f + 250.0f * c.kickShare;
    EXPECT_TRUE(Near(Velocity(ball), c.direction.Scale(speed), 1e-3f)) << "offset " << c.offset.x << ", " << c.offset.z;
    EXPECT_NEAR(detector().impactLevel, 1.0f + speed, 1e-3f);
    EXPECT_TRUE(Near(detector().impactPosition, {1.5f, 1.0f, 1.0f})) << "halfway to the flat centre";
  }

  // Without B, or with a B that has no mesh, nothing moves.
  ball->setLinearVelocity({3, 0, 4});
  Set("<slingshotforce value=\"1\"/><bumperforce value=\"1\"/>", ball, nullptr);
  Set("<slingshotforce value=\"1\"/><bumperforce value=\"1\"/>", ball, other);
  EXPECT_TRUE(Near(Velocity(ball), {3, 0, 4}));
}

TEST_F(PhysicsCommands, BumperKicksStraightAwayAtFortyToFortyFour) {
  BPhysis_Object* bumper = Kicker("bumper", {-1, 0, -1}, {1, 3, 1}, tablephy_test::Identity());
  std::vector<bool> seen(5, false);
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    ball->setPosition({3, 0.5f, 4});
    ball->setLinearVelocity({0, -7, 1});
    detector().impactLevel = 0.0f;
    detector().impactPosition = {0, 0, 0};
    const int32_t r = DrawAfterSeed(seed);
    Set("<bumperforce value=\"1\"/>", ball, bumper);
    const VECTOR3 v = Velocity(ball);
    const float speed = static_cast<float>(r % 5) + 40.0f;
    ASSERT_TRUE(Near(v, VECTOR3{0.6f, 0, 0.8f}.Scale(speed), 1e-4f)) << "seed " << seed;
    EXPECT_EQ(v.y, 0.0f);
    seen[static_cast<size_t>(r % 5)] = true;
    EXPECT_NEAR(detector().impactLevel, speed, 1e-4f);
    EXPECT_TRUE(Near(detector().impactPosition, {0, 0.75f, 0})) << "the bumper's centre keeps its height";
  }
  EXPECT_EQ(seen, std::vector<bool>(5, true)) << "every speed from 40 to 44 comes up";
}

TEST_F(PhysicsCommands, ForceSetsAddsOrDrawsTheVelocity) {
  Var("vx")->SetInt(4);
  Set("<force x=\"${vx}\" y=\"2*3\"/>", ball);
  EXPECT_TRUE(Near(Velocity(ball), {4, 6, 0}));
  Set("<force type=\"add\" x=\"1\" y=\"1\" z=\"1\"/>", ball);
  EXPECT_TRUE(Near(Velocity(ball), {5, 7, 1}));

  // Random: equal bounds are exact and draw nothing; each other axis draws once.
  for (const char* type : {"random", "auto"}) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      const int32_t r = DrawAfterSeed(seed);
      Set(std::string("<force type=\"") + type +
              "\" xmin=\"1\" xmax=\"1\" ymin=\"0\" ymax=\"1000\" zmin=\"-5\" zmax=\"-5\"/>",
          ball);
      const VECTOR3 v = Velocity(ball);
      EXPECT_EQ(v.x, 1.0f);
      EXPECT_EQ(v.z, -5.0f);
      EXPECT_FLOAT_EQ(v.y, std::fmod(static_cast<float>(r), 100000.0f) / 100.0f);
      EXPECT_LE(v.y, 327.67f);
    }
  }

  // A missing bound skips the child; a null A changes nothing.
  ball->setLinearVelocity({1, 2, 3});
  Set("<force type=\"random\" xmin=\"1\" xmax=\"2\" ymin=\"0\" ymax=\"1\" zmin=\"0\"/>", ball);
  EXPECT_TRUE(Near(Velocity(ball), {1, 2, 3}));
  for (const char* type : {"standard", "add", "random"}) {
    Set(std::string("<force type=\"") + type +
            "\" x=\"9\" y=\"9\" z=\"9\" xmin=\"0\" xmax=\"9\" ymin=\"0\" ymax=\"9\" zmin=\"0\" zmax=\"9\"/>",
        nullptr, other);
    EXPECT_TRUE(Near(Velocity(other), {0, 0, 0})) << type;
  }
}

TEST_F(PhysicsCommands, ForceLetsTheBallsContactsFireAgainUnlessTold) {
  BPhysis_Object* target = Box("target");
  struct Case {
    const char* attribute;
    bool kept;
  };
  const Case cases[] = {{"", false},
                        {" reset=\"true\"", false},
                        {" reset=\"false\"", true},
                        {" reset=\"\"", true},
                        {" reset=\"TRUE\"", true}};
  for (const Case& c : cases) {
    detector().getEventTable().touch(ball, target);
    detector().getEventTable().touch(other, target);
    detector().impactLevel = 2.0f;
    Set(std::string("<force x=\"1\"") + c.attribute + "/>", ball);
    EXPECT_EQ(detector().isTouching(ball, target), c.kept) << c.attribute;
    EXPECT_TRUE(detector().isTouching(other, target)) << "another ball's pairs stay";
    EXPECT_EQ(detector().impactLevel, 2.0f) << "the impact is not touched";
  }
}

TEST_F(PhysicsCommands, CollisionMakesTheTouchedObjectSolidOrNot) {
  auto* wall = new tablephy_test::GeomObject(&world, "wall", PHY_OBJECT_STATIC, tablephy_test::MakeGrid(5));
  auto mask = [](BPhysis_Object* object) {
    uint32_t group = 0, bits = 99;
    object->getCollisionBits(group, bits);
    return bits;
  };
  struct Case {
    const char* child;
    BPhysis_Object* a;
    uint32_t wallMask;
  };
  const Case cases[] = {
      {"<collision groupid=\"1\"/>", ball, 0u},                               // balls pass through
      {"<collision groupid=\"0\"/>", ball, 2u},                               // solid again
      {"<collision groupid=\"3\"/>", wall, 0u},                               // not a ball: A itself
      {"<collision groupid=\"-2\"/>", wall, 2u}, {"<collision/>", ball, 2u},  // no groupid
      {"<collision groupid=\"x\"/>", ball, 2u},
  };
  for (const Case& c : cases) {
    Set(c.child, c.a, c.a == ball ? wall : nullptr);
    EXPECT_EQ(mask(wall), c.wallMask) << c.child;
  }
  EXPECT_EQ(mask(ball), 3u) << "the ball itself is never changed";
  Set("<collision groupid=\"1\"/>", ball, nullptr);  // a ball alone has nothing to change
  EXPECT_EQ(mask(ball), 3u);
}

TEST_F(PhysicsCommands, OmegaSpinsAAndABadNumberEndsTheCommand) {
  Set("<omega x=\"1\" y=\"2\" z=\"3\"/>", ball);
  VECTOR3 spin{0, 0, 0};
  ball->getAngularVelocity(spin);
  EXPECT_TRUE(Near(spin, {1, 2, 3}));
  for (const char* bad : {"<omega x=\"1\" y=\"2\"/>", "<omega x=\"1\" y=\"${v}\" z=\"3\"/>"}) {
    ball->setLinearVelocity({0, 0, 0});
    Set(std::string(bad) + "<force x=\"7\"/>", ball);
    EXPECT_TRUE(Near(Velocity(ball), {0, 0, 0})) << bad;
  }
}

class MotorCommands : public PhysicsCommands {
 protected:
  MotorCommands() {
    cObjectEntry* demo = model.Object("demo");
    left = Recorder(model.Box(demo, "flipper_left", {0, 0, 0}, {1, 1, 1}));
    right = Recorder(model.Box(demo, "flipper_right", {0, 0, 0}, {1, 1, 1}));
    model.Box(demo, "post", {0, 0, 0}, {1, 1, 1});  // no physics object
  }
  MotorRecorder* Recorder(cMesh* mesh) {
    auto* recorder = new MotorRecorder(&world, mesh->GetName(), mesh);
    mesh->SetPhysics(recorder);  // the mesh deletes it
    return recorder;
  }
  // The guard, then a child that counts.
  int32_t Guard(const std::string& attributes) {
    return Run("<cmp type=\"physics\"><if type=\"motor\" " + attributes + "/>" + Add("ran") + "</cmp>", nullptr);
  }

  MotorRecorder* left = nullptr;
  MotorRecorder* right = nullptr;
};

TEST_F(MotorCommands, MotorDrivesTheNamedMeshsJoints) {
  LogCapture log(LOG_WARNING);
  Set("<motor object=\"demo\" mesh=\"flipper_left\" velocity=\"5\"/>"
      "<motor object=\"demo\" mesh=\"flipper_left\" velocity=\"-3\" force=\"-80\"/>"
      "<motor object=\"demo\" mesh=\"flipper_left\" velocity=\"1\" force=\"strong\"/>"
      "<motor object=\"nothing\" mesh=\"flipper_left\" velocity=\"9\"/>"
      "<motor object=\"demo\" mesh=\"post\" velocity=\"9\"/>"
      "<motor object=\"demo\" mesh=\"flipper_right\" velocity=\"2\"/>",
      nullptr);
  ASSERT_EQ(left->calls.size(), 3u);
  EXPECT_EQ(left->calls[0].velocity, 5.0f);
  EXPECT_EQ(left->calls[0].maxForce, 50.0f) << "the default force";
  EXPECT_EQ(left->calls[0].enable, 1);
  EXPECT_EQ(left->calls[1].maxForce, 80.0f);
  EXPECT_EQ(left->calls[2].maxForce, 50.0f) << "no number: the default";
  EXPECT_EQ(right->calls.size(), 1u) << "a missing object or physics object skips only its child";
  EXPECT_EQ(LogCapture::Count(log.Take(), "Search failed [nothing]"), 1u);

  // A missing object, mesh or velocity ends the command.
  for (const char* bad : {"<motor mesh=\"flipper_right\" velocity=\"1\"/>", "<motor object=\"demo\" velocity=\"1\"/>",
                          "<motor object=\"demo\" mesh=\"flipper_right\"/>",
                          "<motor object=\"demo\" mesh=\"flipper_right\" velocity=\"fast\"/>"}) {
    Set(std::string(bad) + "<motor object=\"demo\" mesh=\"flipper_right\" velocity=\"2\"/>", nullptr);
    EXPECT_EQ(right->calls.size(), 1u) << bad;
  }
}

TEST_F(MotorCommands, LifterIsLookedUpAndEndsTheCommandOnlyWhenHalfNamed) {
  struct Case {
    const char* lifter;
    bool goesOn;
  };
  const Case cases[] = {
      {"<lifter object=\"demo\" mesh=\"flipper_left\" action=\"up\"/>", true},
      {"<lifter action=\"up\"/>", true},
      {"<lifter/>", false},
      {"<lifter object=\"demo\" action=\"up\"/>", false},
      {"<lifter object=\"demo\" mesh=\"flipper_left\"/>", false},
  };
  for (const Case& c : cases) {
    ball->setLinearVelocity({0, 0, 0});
    Set(std::string(c.lifter) + "<force x=\"1\"/>", ball);
    EXPECT_EQ(Velocity(ball).x, c.goesOn ? 1.0f : 0.0f) << c.lifter;
  }
  EXPECT_TRUE(left->calls.empty()) << "a lifter changes nothing";
}

TEST_F(MotorCommands, MotorGuardTestsTheFirstMatchingMesh) {
  left->calls.push_back({5, 0, 1});
  right->calls.push_back({-5, 0, 1});
  struct Case {
    const char* attributes;
    bool runs;
  };
  const Case cases[] = {
      {"object=\"de*\" mesh=\"flipper_*\" value=\"up\"", true},  // the left flipper comes first
      {"object=\"demo\" mesh=\"flipper_left\" value=\"down\"", false},
      {"object=\"demo\" mesh=\"flipper_right\" value=\"down\"", true},
      {"object=\"demo\" mesh=\"flipper_?ight\" value=\"release\"", false},
      {"object=\"demo\" mesh=\"flipper_right\"", false},  // no value word
      {"object=\"demo\" mesh=\"flipper_right\" value=\"left\"", false},
      {"object=\"demo\" mesh=\"missing\" value=\"up\"", false},
      {"object=\"demo\" mesh=\"post\" value=\"release\"", false},  // no physics object
      {"object=\"\" mesh=\"flipper_left\" value=\"up\"", false},
      {"mesh=\"flipper_left\" value=\"up\"", false},
  };
  for (const Case& c : cases) {
    Var("ran")->SetInt(0);
    EXPECT_EQ(Guard(c.attributes), 1) << c.attributes;
    EXPECT_EQ(Int("ran"), c.runs ? 1 : 0) << c.attributes;
  }
  right->calls.push_back({0, 0, 1});
  Var("ran")->SetInt(0);
  EXPECT_EQ(Guard("object=\"demo\" mesh=\"flipper_right\" value=\"release\""), 1);
  EXPECT_EQ(Int("ran"), 1);

  // Other children: "if" without type skipped, "return" passed on.
  EXPECT_EQ(Run("<cmp type=\"physics\"><if/>" + Add("ran") + "<return/>" + Add("ran") + "</cmp>", nullptr), -1);
  EXPECT_EQ(Int("ran"), 2);
}

}  // namespace
