// The scene's cars that read only the state: the front end's part levels
// into a car table row and the player's parameters loaded again.
#include <gtest/gtest.h>

#include <string>

#include "../car_lot_support.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/car_definition.h"
#include "minigame/state/scene.h"

using namespace zqv;
using car_lot_support::CarFiles;
using car_lot_support::CarLot;
using car_lot_support::kTwoWheels;

TEST(SceneCars, UpgradesReachTheRowAndThePlayer) {
  CarLot track;
  CarFiles files(kTwoWheels);
  Scene& scene = *track.level.scene;
  scene.cars().loadCarDefinitions();
  ASSERT_EQ(scene.carDefinitions.size(), 1u);
  CarDefinition& row = scene.carDefinitions[0];
  row.parts["drivetrain"] = {1, 2};
  row.maxParameters.topSpeed = 42.22f;
  track.scope.state->frontEndCars[0].parts = {{"engine", 4, 4}, {"fat", 1, 1}};
  track.level.factory.createPlayerCar(scene.player, scene.worlds[0], scene.grounds[0], 10, 5, &row);
  scene.applyCarDefinition(0);
  EXPECT_EQ(row.parts.at("fat").maxLevel, 1) << "a new part is added";
  EXPECT_EQ(row.parts.at("drivetrain").level, 1) << "a part the front end lacks keeps its levels";
  EXPECT_FLOAT_EQ(scene.player.get()->getComponent<CarInfo>()->tuning.topSpeed, 42.22f) << "the player reloaded";

  row.name = "nobody";
  row.maxParameters.topSpeed = 52.22f;
  testing::internal::CaptureStdout();
  scene.applyCarDefinition(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "car not found nobody\n");
  EXPECT_EQ(row.parts.size(), 4u);
  EXPECT_FLOAT_EQ(scene.player.get()->getComponent<CarInfo>()->tuning.topSpeed, 52.22f);
}
