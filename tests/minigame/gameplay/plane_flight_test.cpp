// The flying mode's first level with the demo plane from the content
// folder, stepped at the game's frame rate with the front end's airplane
// step before each game step, as the game orders them: held throttle lifts
// the plane off the runway, the arrow keys pitch it, and it stays up
// without spinning out or striking the ground.
#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "../minigame_run.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"

using namespace zqv;
using namespace zqv::minigametest;

namespace plane_flight_test {

constexpr int32_t kUpFrom = 900;
constexpr int32_t kUpTo = 960;
constexpr int32_t kDownFrom = 1080;
constexpr int32_t kDownTo = 1140;
constexpr int32_t kFrames = 1500;
// Throttle (the right key) from frame 30 on; the nose up for a second, then
// down for a second.
constexpr HeldKeys kFlightKeys[] = {{30, kFrames, true, false, false, false},
                                    {kUpFrom, kUpTo, false, false, true, false},
                                    {kDownFrom, kDownTo, false, false, false, true}};

const b2Body* planeBody(const Scene& scene) {
  const ecs::Entity* car = scene.player.get();
  const RigidBody* body = car != nullptr ? car->getComponent<RigidBody>() : nullptr;
  return body != nullptr && !body->bodies.empty() ? body->bodies[0] : nullptr;
}

float energyOf(const Scene& scene) {
  const ecs::Entity* car = scene.player.get();
  const extraSoldier* soldier = car != nullptr ? car->getComponent<extraSoldier>() : nullptr;
  return soldier != nullptr ? soldier->health : 0.0f;
}

TEST(MinigamePlaneFlight, TakesOffUnderThrottleAndPitchesUnderTheArrowKeys) {
  const ModeContent content(4, "minigame4", "repcsi6");
  ASSERT_TRUE(content.complete()) << content.firstMissing();
  MinigameRun game("minigame_FlyRacer", 0, kFlightKeys);
  runPlaneEngine(game);
  ASSERT_NE(planeBody(game.scene()), nullptr);
  const float startEnergy = energyOf(game.scene());
  int32_t takeOff = -1;
  float lowestAfterTakeOff = 1e9f;
  float fastestTurn = 0;
  float angleAtUp = 0;
  float angleAfterUp = 0;
  float angleAfterDown = 0;
  std::string trace;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    game.frame();
    const b2Body* body = planeBody(game.scene());
    ASSERT_NE(body, nullptr);
    const float height = game.scene().heightAboveGround();
    const float angle = body->GetAngle();
    fastestTurn = std::max(fastestTurn, std::fabs(body->GetAngularVelocity()));
    if (takeOff < 0 && height > 5.0f) takeOff = frame;
    if (takeOff >= 0) lowestAfterTakeOff = std::min(lowestAfterTakeOff, height);
    if (frame == kUpFrom - 1) angleAtUp = angle;
    if (frame == kUpTo) angleAfterUp = angle;
    if (frame == kDownTo) angleAfterDown = angle;
    if (frame % 60 == 0) {
      char line[160];
      std::snprintf(line, sizeof line, "%5d x %7.1f height %6.1f angle %6.2f turn %6.2f v %5.1f,%5.1f energy %.0f\n",
                    frame, body->GetPosition().x, height, angle, body->GetAngularVelocity(),
                    body->GetLinearVelocity().x, body->GetLinearVelocity().y, energyOf(game.scene()));
      trace += line;
    }
  }
  SCOPED_TRACE(trace);
  ASSERT_GE(takeOff, 0) << "the plane never rose 5 units above the ground";
  EXPECT_LT(takeOff, 600) << "it took off within ten seconds of throttle";
  EXPECT_GT(lowestAfterTakeOff, 2.0f) << "once up it stays clear of the ground";
  EXPECT_LT(fastestTurn, 2.0f) << "it never spins";
  EXPECT_GT(angleAfterUp, angleAtUp + 0.3f) << "the up key raises the nose";
  EXPECT_LT(angleAfterDown, angleAfterUp - 0.3f) << "the down key lowers it";
  EXPECT_EQ(energyOf(game.scene()), startEnergy) << "no hard contact cost energy";
  EXPECT_FALSE(game.scene().run.finished);
}

}  // namespace plane_flight_test
