// Contacts that the physics world itself reports, from a ball resting on a
// static grid named like a table target.
#include <gtest/gtest.h>

#include "script/detector_callback.h"
#include "script/mesh_event.h"
#include "script/mesh_events.h"
#include "script/script_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class WorldContacts : public ScriptFixture {
 protected:
  WorldContacts() {
    world.setSubsteps(6);
    world.setGravity({0, -100, 0});
    Load(Event("standard", "target_event", Add("target_events")),
         "<standard><point id=\"target\">" + Add("target_hits") + "</point></standard>");
    script->setPhysics(&world);
    cMesh* targetMesh = Mesh("target");
    target =
        new tablephy_test::GeomObject(&world, "target", PHY_OBJECT_STATIC, tablephy_test::MakeGrid(20), targetMesh);
    script->getMeshEvents()->registerDefinition(targetMesh, "target_event", MESHEVENT_DELAY, 0.0f);
    for (uint32_t slot = 0; slot < 4; ++slot) {
      balls[slot] = Ball("ball" + std::to_string(slot));
      Park(balls[slot], slot);
      script->setBall(slot, balls[slot]);
    }
    for (int slot = 0; slot < 3; ++slot) Var("ball_usage[" + std::to_string(slot) + "]")->SetInt(0);
  }

  // Far above the grid, one slot apart.
  static void Park(BPhysis_Object* ball, uint32_t slot) {
    ball->setPosition({100.0f * static_cast<float>(slot + 1), 1000, 0});
    ball->setLinearVelocity({0, 0, 0});
  }
  static void OnTarget(BPhysis_Object* ball, float x) {
    ball->setPosition({x, 0.99f, 2});
    ball->setLinearVelocity({0, 0, 0});
  }

  BPhysis_Object* target = nullptr;
  BPhysis_Object* balls[4] = {};
};

TEST_F(WorldContacts, ARestingBallFiresOncePerTouch) {
  OnTarget(balls[0], 3);
  RunFrames(2.0f);
  EXPECT_EQ(Int("target_hits"), 1);
  EXPECT_EQ(Int("target_events"), 1);
  EXPECT_TRUE(script->getDetectorCallback()->isTouching(balls[0], target));

  // Lifted for more than 0.2 s of physics time, then back: it fires again.
  Park(balls[0], 0);
  RunFrames(0.3f);
  EXPECT_FALSE(script->getDetectorCallback()->isTouching(balls[0], target));
  OnTarget(balls[0], 3);
  RunFrames(0.5f);
  EXPECT_EQ(Int("target_hits"), 2);
  EXPECT_EQ(Int("target_events"), 2);
}

TEST_F(WorldContacts, EachBallFiresForItselfUnlessItsSlotIsFree) {
  OnTarget(balls[0], 3);
  OnTarget(balls[1], -3);
  RunFrames(1.0f);
  EXPECT_EQ(Int("target_hits"), 2);

  // Slot 1 free by its variable: silent; a fourth ball has no variable to
  // ask and fires.
  Park(balls[0], 0);
  Park(balls[1], 1);
  RunFrames(0.3f);
  Var("ball_usage[1]")->SetInt(1);
  OnTarget(balls[1], -3);
  OnTarget(balls[3], 8);
  RunFrames(0.5f);
  EXPECT_EQ(Int("target_hits"), 3);
  EXPECT_FALSE(script->getDetectorCallback()->isTouching(balls[1], target));
  EXPECT_TRUE(script->getDetectorCallback()->isTouching(balls[3], target));
}

}  // namespace
