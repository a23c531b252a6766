// The car table's rows: parts, bounds, cloning and the tuning the player's
// parameters take from the current scene's row.
#include "minigame/state/car_definition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "minigame/components/vehicle_components.h"

using namespace zqv;

namespace {

// A level whose scene is the current one, with one default car row.
struct CarTable {
  CarTable() { level.scene->carDefinitions.emplace_back(); }
  factory_support::Level level;
  testsupport::MinigameScope scope{level.scene.get()};
};

TEST(CarSettings, PartsBoundsAndCloning) {
  CarDefinition row;
  row.parts["engine"] = {2, 4};
  row.parts["broken"] = {1, 0};
  EXPECT_EQ(row.partFraction("engine"), 0.5f);
  EXPECT_EQ(row.partFraction("wing"), 1.0f);
  EXPECT_EQ(row.partFraction("broken"), 0.0f);
  EXPECT_EQ(row.partLevel("wing"), 0);
  EXPECT_EQ(row.partMaxLevel("wing"), 1);

  row.index = 3;
  row.minParameters.torque = 7;
  testing::internal::CaptureStdout();
  row.cloneSettingsFrom(row);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cloning carsettings : 3 -> 3\n");
  EXPECT_EQ(row.minParameters.torque, 7.0f);
  EXPECT_EQ(row.parts.size(), 2u);
  CarDefinition other;
  other.cloneSettingsFrom(row);
  EXPECT_EQ(other.minParameters.torque, 7.0f);
  EXPECT_EQ(other.parts.size(), 2u);
  EXPECT_EQ(other.index, 0);

  EXPECT_EQ(other.bounds[0], -1000.0f) << "no outline, no change";
  other.outline = {{1, 1}, {-2, 0.5f}, {3, 4}};
  other.computeBounds();
  EXPECT_EQ((std::vector<float>(other.bounds, other.bounds + 4)), (std::vector<float>{-2, 0.5f, 3, 4}));
}

TEST(CarTuning, UpgradesMoveTheirFieldsBetweenMinAndMax) {
  CarTable table;
  CarDefinition& row = table.level.scene->carDefinitions[0];
  row.minParameters = CarTuning();
  row.maxParameters.chassisMass = 900;
  row.maxParameters.topSpeed = 42.22f;
  row.maxParameters.frequencyHz = 8;
  row.maxParameters.dampingRatio = 0.9f;
  row.maxParameters.torque = 2000;
  row.maxParameters.nitroCharger = 3;
  row.maxParameters.extraSpeed = 4;
  CarInfo info;
  info.setCarIndex(0);
  EXPECT_EQ(std::memcmp(&info.tuning, &row.minParameters, sizeof(CarTuning)), 0) << "no parts: the min set";

  row.parts["engine"] = {1, 2};
  row.parts["suspension"] = {3, 3};
  row.parts["torque"] = {5, 4};
  row.parts["wing"] = {-1, 4};
  row.parts["nitrocharger"] = {1, 1};
  testing::internal::CaptureStdout();
  row.parts["turbo"] = {1, 1};
  info.loadParameters();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("WARNING     undefined tuning type [turbo]!!!!!! \n"),
            std::string::npos);
  EXPECT_FLOAT_EQ(info.tuning.topSpeed, 32.22f);
  EXPECT_EQ(info.tuning.frequencyHz, 8.0f);
  EXPECT_EQ(info.tuning.dampingRatio, 0.9f);
  EXPECT_EQ(info.tuning.torque, 2000.0f) << "level 5 of 4 counts as 4";
  EXPECT_EQ(info.tuning.extraSpeed, 0.0f) << "level -1 counts as 0";
  EXPECT_EQ(info.tuning.nitroCharger, 3.0f);
  EXPECT_EQ(info.tuning.chassisMass, 500.0f) << "the masses always come from min";
  EXPECT_FLOAT_EQ(info.partFraction("engine"), 0.5f);

  info.maxDistance = 77;
  info.index = 4;
  info.finished = 1;
  info.resetRunState();
  EXPECT_EQ(info.carIndex, 0);
  EXPECT_EQ(info.maxDistance, 77.0f);
  EXPECT_EQ(info.tuning.torque, 2000.0f);
  EXPECT_EQ(info.index, -1);
  EXPECT_EQ(info.finished, 0);

  testing::internal::CaptureStdout();
  info.setCarIndex(9);
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty()) << "a row outside the table is logged";
  EXPECT_EQ(info.tuning.torque, CarTuning().torque);
}

}  // namespace
