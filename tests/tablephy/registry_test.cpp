#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

constexpr float kDt = 1.0f / 360.0f;

TEST(RegistryTest, ObjectsEnterByTheirShapeCode) {
  XPhysis world;
  BPhysis_Registry registry;
  std::vector<std::unique_ptr<FakeMesh>> meshes;
  std::vector<BPhysis_Object*> objects;
  for (int32_t code : {4, 30, 5, 31, 26, 7}) {
    meshes.push_back(std::make_unique<FakeMesh>());
    meshes.back()->settings.Device = code;
    objects.push_back(
        new GeomObject(&world, "o" + std::to_string(code), PHY_OBJECT_STATIC, MakeGrid(1), meshes.back()->mesh()));
    registry.addObject(objects.back());
  }
  ASSERT_EQ(registry.getLeftFlippers().size(), 2u);
  ASSERT_EQ(registry.getRightFlippers().size(), 2u);
  ASSERT_EQ(registry.getBallHelpers().size(), 1u);
  EXPECT_EQ(registry.getLeftFlippers()[1]->flipper, objects[1]);
  EXPECT_EQ(registry.getRightFlippers()[0]->flipper, objects[2]);
  EXPECT_EQ(registry.getBallHelpers()[0]->getBall(), objects[4]);
  const BPhysis_FlipperMotor& record = *registry.getLeftFlippers()[0];
  EXPECT_EQ(record.mode, 0);
  EXPECT_FLOAT_EQ(record.ramp, 0.2f);
  EXPECT_EQ(registry.findFlipper(objects[3]), registry.getRightFlippers()[1].get());
  EXPECT_EQ(registry.findFlipper(objects[5]), nullptr);

  registry.setStrength(1.5f);
  EXPECT_FLOAT_EQ(registry.getLeftFlippers()[0]->strength, 1.5f);
  registry.removeObject(objects[0]);
  EXPECT_EQ(registry.getLeftFlippers().size(), 1u);
}

TEST(RegistryTest, KickFlippersRaisesModesOneAndTwoOfOneSide) {
  XPhysis world;
  BPhysis_Registry registry;
  FakeMesh left, right;
  left.settings.Device = 4;
  right.settings.Device = 5;
  GeomObject a(&world, "a", PHY_OBJECT_STATIC, MakeGrid(1), left.mesh());
  GeomObject b(&world, "b", PHY_OBJECT_STATIC, MakeGrid(1), left.mesh());
  GeomObject c(&world, "c", PHY_OBJECT_STATIC, MakeGrid(1), left.mesh());
  GeomObject d(&world, "d", PHY_OBJECT_STATIC, MakeGrid(1), right.mesh());
  for (BPhysis_Object* o : {static_cast<BPhysis_Object*>(&a), static_cast<BPhysis_Object*>(&b),
                            static_cast<BPhysis_Object*>(&c), static_cast<BPhysis_Object*>(&d)}) {
    registry.addObject(o);
  }
  registry.getLeftFlippers()[0]->mode = 0;
  registry.getLeftFlippers()[1]->mode = 1;
  registry.getLeftFlippers()[2]->mode = 2;
  EXPECT_EQ(registry.kickFlippers(0), 1);
  EXPECT_EQ(registry.getLeftFlippers()[0]->kick, 0);
  EXPECT_EQ(registry.getLeftFlippers()[1]->kick, 1);
  EXPECT_EQ(registry.getLeftFlippers()[2]->kick, 1);
  EXPECT_EQ(registry.getRightFlippers()[0]->kick, 0);
  // The right side holds only a flipper of mode 0; any side but 0 is right.
  EXPECT_EQ(registry.kickFlippers(1), 0);
  EXPECT_EQ(registry.kickFlippers(7), 0);
  EXPECT_EQ(registry.getRightFlippers()[0]->kick, 0);
}

TEST(RegistryTest, RemovingABallDropsItsHelperAndATargetLeavesEveryList) {
  XPhysis world;
  BPhysis_Registry* registry = world.getRegistry();
  auto* ball0 = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  auto* ball1 = new XPhysis_Ball(&world, "ball1", PHY_OBJECT_DYNAMICS);
  auto* target = new GeomObject(&world, "target", PHY_OBJECT_STATIC, 1.0f, {50, 0, 0});
  auto* other = new GeomObject(&world, "other", PHY_OBJECT_STATIC, 1.0f, {0, 0, 50});
  BPhysis_BallHelper* h0 = registry->addBallHelper(ball0);
  BPhysis_BallHelper* h1 = registry->addBallHelper(ball1);
  h0->addTarget(target);
  h0->addTarget(other);
  h0->addTarget(nullptr);
  h1->addTarget(target);
  EXPECT_EQ(h0->getTargets().size(), 2u);

  delete target;
  EXPECT_EQ(h0->getTargets(), std::vector<BPhysis_Object*>{other});
  EXPECT_TRUE(h1->getTargets().empty());
  delete ball0;
  ASSERT_EQ(registry->getBallHelpers().size(), 1u);
  EXPECT_EQ(registry->getBallHelpers()[0]->getBall(), ball1);
}

// A ball helper driven by hand: the world is never stepped, so the ball
// keeps whatever velocity the helper gives it.
class BallHelperTest : public ::testing::Test {
 protected:
  BallHelperTest() : ball(new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS)) {
    helper = world.getRegistry()->addBallHelper(ball);
  }
  VECTOR3 velocity() {
    VECTOR3 v;
    ball->getLinearVelocity(v);
    return v;
  }
  XPhysis world;
  XPhysis_Ball* ball;
  BPhysis_BallHelper* helper;
};

TEST_F(BallHelperTest, ARestingBallInAZoneIsNudgedOutOfIt) {
  ball->setPosition({10, 1, 20});
  const VECTOR3 force{0.2f, 0, 0.1f};
  helper->addNudgeZone({10, 1, 21}, force);
  helper->addNudgeZone({10, 1, 20}, {5, 5, 5});  // the first close zone wins
  int update = 0;
  while (helper->getNudgeTimer() == 0.0f && update < 100) {
    helper->update(kDt);
    ++update;
  }
  EXPECT_NEAR(update, 55, 1);  // rest time above 0.15 s (float sums)
  EXPECT_FLOAT_EQ(helper->getNudgeTimer(), 1.0f);
  EXPECT_TRUE(Near(velocity(), {0, 0, 0}));

  std::vector<VECTOR3> pushes;
  VECTOR3 before = velocity();
  while (std::fabs(helper->getNudgeTimer()) >= 0.05f) {
    helper->update(kDt);
    pushes.push_back(velocity().Sub(before));
    before = velocity();
  }
  EXPECT_TRUE(Near(pushes.front(), force.Scale((0.1f + kDt) * 0.05f), 1e-7f));
  EXPECT_TRUE(Near(pushes.back(), force.Scale(1.05f * 0.05f), 0.002f * 0.05f));
  EXPECT_NEAR(static_cast<float>(pushes.size()), 0.95f * 360.0f, 2.0f);
}

TEST_F(BallHelperTest, ANudgedBallThatGetsAwayTakesOneLastPush) {
  ball->setPosition({0, 1, 0});
  const VECTOR3 force{1, 0, 0};
  helper->addNudgeZone({0, 1, 0}, force);
  for (int i = 0; i < 56; ++i) helper->update(kDt);
  ASSERT_LT(helper->getNudgeTimer(), 1.0f);
  ball->setLinearVelocity({25, 0, 0});
  helper->update(kDt);
  EXPECT_TRUE(Near(velocity(), VECTOR3{25, 0, 0}.Add(force.Scale((1.1f + kDt) * 0.05f)), 1e-5f));
  EXPECT_LT(std::fabs(helper->getNudgeTimer()), 0.05f);
}

TEST_F(BallHelperTest, ABallRestingOutsideEveryZoneLogsAZoneForItsSpot) {
  ball->setPosition({1.254f, 0.5f, -3.0f});
  helper->addNudgeZone({10, 0.5f, -3}, {1, 0, 0});
  LogCapture log(LOG_INFO);
  for (int i = 0; i < 110; ++i) helper->update(kDt);
  const std::string text = log.Take();
  EXPECT_EQ(
      LogCapture::Count(text, "<addNudgeZone x=\"1.25\" y=\"0.50\" z=\"-3.00\" side=\"left|right\" force=\"1.0\"/>"),
      2u)
      << text;
  EXPECT_EQ(LogCapture::Count(text, "nudgeZone]"), 2u);
}

TEST_F(BallHelperTest, ASpinningBallIsNeverNudged) {
  ball->setPosition({0, 1, 0});
  helper->addNudgeZone({0, 1, 0}, {1, 0, 0});
  ball->setLinearVelocity({1, 0, 1});
  ball->setAngularVelocity({0, 0, 3});
  LogCapture log(LOG_INFO);
  for (int i = 0; i < 200; ++i) {
    helper->update(kDt);
    ASSERT_LE(helper->getRestTime(), 0.15f + kDt);
  }
  EXPECT_EQ(helper->getNudgeTimer(), 0.0f);
  EXPECT_EQ(LogCapture::Count(log.Take(), "addNudgeZone"), 0u);
}

TEST_F(BallHelperTest, ShallowHopsAreDamped) {
  struct Case {
    VECTOR3 in;
    bool damped;
  };
  for (const Case& c :
       {Case{{30, 10, 0}, true}, Case{{100, 9, 20}, true}, Case{{40, 50, 80}, true}, Case{{40.0f / 3.0f, 10, 0}, false},
        Case{{10, 70, 0}, false}, Case{{30, 8, 0}, false}, Case{{30, -20, 0}, false}}) {
    ball->setLinearVelocity(c.in);
    helper->update(kDt);
    const VECTOR3 v = c.in;
    VECTOR3 expected = v;
    if (c.damped) {
      const float k = std::fmin(std::fmax((v.y - 8) / 10, 0.0f), 0.6f);
      const VECTOR3 u = VECTOR3{v.x, (1 - k) * v.y, v.z}.Normalized();
      const float length = v.Length();
      expected = {u.x * length, u.y * length + k * 0.5f * v.y, u.z * length};
    }
    EXPECT_TRUE(Near(velocity(), expected, 1e-4f)) << "v (" << v.x << ", " << v.y << ", " << v.z << ")";
  }
  // (30, 10, 0): k = 0.2; the length of v is kept before the y term.
  ball->setLinearVelocity({30, 10, 0});
  helper->update(kDt);
  const VECTOR3 v = velocity();
  const VECTOR3 withoutLift{v.x, v.y - 1.0f, v.z};
  const VECTOR3 original{30, 10, 0};
  EXPECT_NEAR(withoutLift.Length(), original.Length(), 1e-4f);
}

// Targets are table geometry (group 1); the ball flies along +x.
class AimTest : public BallHelperTest {
 protected:
  GeomObject* addTarget(const VECTOR3& at, float radius) {
    auto* target = new GeomObject(&world, "target", PHY_OBJECT_STATIC, radius, at);
    helper->addTarget(target);
    return target;
  }
  void fly(const VECTOR3& v, int updates) {
    for (int i = 0; i < updates; ++i) {
      ball->setLinearVelocity(v);
      helper->update(kDt);
    }
  }
};

TEST_F(AimTest, WithoutTargetsTheHelperNeverArms) {
  fly({200, 0, 0}, 20);
  EXPECT_FALSE(helper->isAiming());
  EXPECT_EQ(helper->getCountdown(), 0);
}

TEST_F(AimTest, ArmsScansOnTheTwelfthUpdateAndSteersAtUnchangedSpeed) {
  GeomObject* target = addTarget({50, 0, 0}, 2);
  fly({100, 0, 0}, 5);  // too slow
  EXPECT_FALSE(helper->isAiming());
  fly({120, 0, 0}, 1);
  EXPECT_TRUE(helper->isAiming());
  EXPECT_EQ(helper->getCountdown(), 99);
  fly({120, 0, 0}, 10);
  EXPECT_EQ(helper->getTarget(), nullptr);
  fly({120, 0, 0}, 1);
  EXPECT_EQ(helper->getTarget(), target);
  EXPECT_TRUE(Near(helper->getTargetPoint(), {48, 0, 0}, 1e-3f));

  // 3.8 degrees off the line: turned onto it, speed kept.
  const VECTOR3 off{120, 0, 8};
  ball->setLinearVelocity(off);
  helper->update(kDt);
  EXPECT_TRUE(Near(velocity(), {off.Length(), 0, 0}, 1e-3f));
}

TEST_F(AimTest, AFailedSteerCoolsForSixtyFastUpdates) {
  addTarget({50, 0, 0}, 2);
  fly({120, 0, 0}, 12);
  ASSERT_NE(helper->getTarget(), nullptr);
  fly({0, 0, 120}, 1);  // ninety degrees off
  EXPECT_FALSE(helper->isAiming());
  EXPECT_EQ(helper->getCountdown(), 60);
  EXPECT_TRUE(Near(velocity(), {0, 0, 120}));
  fly({50, 0, 0}, 10);  // slow updates do not count
  EXPECT_EQ(helper->getCountdown(), 60);
  fly({120, 0, 0}, 60);
  EXPECT_EQ(helper->getCountdown(), 0);
  EXPECT_FALSE(helper->isAiming());
  fly({120, 0, 0}, 1);
  EXPECT_TRUE(helper->isAiming());
}

TEST_F(AimTest, AScanWithoutATargetCoolsForTwelve) {
  addTarget({0, 0, 50}, 2);  // not ahead
  fly({120, 0, 0}, 12);
  EXPECT_FALSE(helper->isAiming());
  EXPECT_EQ(helper->getCountdown(), 12);
}

TEST_F(AimTest, TheNearestAimPointBeyondTenWins) {
  const float two = 2 * kPi / 180;
  addTarget({60, 0, 0}, 1);                                                           // straight ahead, far
  GeomObject* nearer = addTarget({30 * std::cos(two), 0, 30 * std::sin(two)}, 0.5f);  // 2 degrees left
  addTarget({6 * std::cos(two), 0, -6 * std::sin(two)}, 0.1f);  // 2 degrees right, too close to count
  fly({120, 0, 0}, 12);
  EXPECT_EQ(helper->getTarget(), nearer);
  EXPECT_NEAR(helper->getTargetPoint().Length(), 29.5f, 0.05f);
}

}  // namespace
