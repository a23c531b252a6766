// The flying mode's plane: the in-game airplane step runs the engine on the
// craft's airplane1 words, and the car AI's left control throttles it back.
#include <gtest/gtest.h>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/gameplay/hud_actions.h"
#include "minigame/state/plane_engine.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/scene.h"

using namespace zqv;

namespace airplane_step_test {

TEST(AirplaneStep, TheEngineWordsOrderTheTiltSecondAndThePropellerFourth) {
  PlaneEngine engine;
  engine.minThrottle = 1;
  engine.tilt = 2;
  engine.propSpeed = 3;
  engine.propAngle = 4;
  engine.throttle = 5;
  engine.lastNitro = 6;
  engine.height = 7;
  airplane1 plane;
  storePlaneEngine(engine, plane);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(plane.values[i], static_cast<float>(i + 1));
  const PlaneEngine back = planeEngineOf(plane);
  EXPECT_EQ(back.tilt, 2.0f);
  EXPECT_EQ(back.propAngle, 4.0f);
  EXPECT_EQ(back.height, 7.0f);

  // Steering back: 2 x dt per call, never under the minimum.
  airplane1 craft;
  craft.values[4] = 0.5f;
  craft.values[0] = 0.3f;
  steerAirplane(craft, -1, 0.05f);
  EXPECT_FLOAT_EQ(craft.values[4], 0.4f);
  steerAirplane(craft, -1, 0.1f);
  EXPECT_FLOAT_EQ(craft.values[4], 0.3f);
}

TEST(AirplaneStep, RunsTheEngineOnThePlayersCraftOnlyWhileTheRunGoes) {
  factory_support::Level level;
  factory_support::ModeScope mode{"minigame_FlyRacer"};
  testsupport::MinigameScope scope(level.scene.get());
  Scene& scene = *level.scene;
  level.factory.createPlayerCar(scene.player, scene.worlds[0], scene.grounds[0], 10, 5, nullptr);
  airplane1* plane = scene.player.get()->getComponent<airplane1>();
  ASSERT_NE(plane, nullptr) << "the flying mode's craft";
  const TrackRecord track;

  airplaneStep(*plane, 0.1f, track);
  EXPECT_EQ(plane->values[4], 0.0f) << "no run yet: the throttle stays";

  scene.run.running = true;
  airplaneStep(*plane, 0.1f, track);
  EXPECT_FLOAT_EQ(plane->values[4], 0.1f) << "the throttle opens by dt";
  airplaneStep(*plane, 0.1f, track);
  EXPECT_GT(plane->values[2], 0.0f) << "the propeller follows the throttle";
  airplaneStep(*plane, 0.1f, track);
  EXPECT_GT(plane->values[3], 0.0f) << "and turns";

  scene.levelFlow().paused = true;
  const float throttle = plane->values[4];
  airplaneStep(*plane, 0.1f, track);
  EXPECT_EQ(plane->values[4], throttle) << "paused";
}

}  // namespace airplane_step_test
