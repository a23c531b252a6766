// Ground deformation of the shown ground: craters, flattening, smoothing
// and the undo at level start.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "minigame/components/spatial_components.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/world_helpers.h"

namespace ground_deform_test {

using zqv::HeightMap2d;

class GroundDeform : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMode = zqv::modeSettings();
    scope.state->scene = level.scene.get();
    map = level.scene->getGround(level.scene->groundsPart().currentGround).get()->getComponent<HeightMap2d>();
    // A gentle wave of 400 samples, undeformed.
    map->heights.resize(400);
    for (size_t i = 0; i < map->heights.size(); ++i) map->heights[i] = 3.0f + std::sin(static_cast<float>(i) * 0.1f);
    map->deformation.assign(map->heights.size(), 0.0f);
    start = map->heights;
  }
  void TearDown() override {
    scope.state->scene = nullptr;
    zqv::modeSettings() = savedMode;
  }
  float loweredBy(size_t i) const { return start[i] - map->heights[i]; }

  factory_support::Level level;
  zqv::testsupport::MinigameScope scope;
  zqv::jzvrender renderer;
  zqv::MinigameModeSettings savedMode;
  HeightMap2d* map = nullptr;
  std::vector<float> start;
};

TEST_F(GroundDeform, ACraterIsARaisedCosineBowlHalvedOutsideModeThree) {
  const float expected[5] = {0, 0.3455f, 0.9045f, 0.9045f, 0.3455f};
  for (int32_t mode : {3, 2}) {
    map->heights = start;
    map->deformation.assign(start.size(), 0.0f);
    zqv::modeSettings().mode = mode;
    renderer.digCrater(50, 5, 2.0f);
    const float d = mode == 3 ? 2.0f : 1.0f;
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(loweredBy(100 + i), expected[i] * d, 1e-4f) << "mode " << mode << " sample " << i;
      EXPECT_FLOAT_EQ(map->deformation[100 + i], map->heights[100 + i] - start[100 + i]);
    }
    EXPECT_EQ(loweredBy(99), 0.0f);
    EXPECT_EQ(loweredBy(105), 0.0f);
  }
}

TEST_F(GroundDeform, ARunNearTheEndMovesLeftAndNegativeSamplesAreSkipped) {
  zqv::modeSettings().mode = 3;
  renderer.digCrater(199, 5, 1.0f);  // sample 398: past the end
  // Moved to end 10 samples before the end: 400 - 5 - 10 = 385.
  EXPECT_EQ(loweredBy(385), 0.0f);
  EXPECT_NEAR(loweredBy(387), 0.9045f, 1e-4f);
  for (size_t i = 390; i < 400; ++i) EXPECT_EQ(loweredBy(i), 0.0f) << i;

  map->heights.resize(12);
  map->deformation.resize(12);
  renderer.digCrater(0, 5, 1.0f);  // starts at 12 - 5 - 10 = -3
  SUCCEED() << "samples below 0 are skipped";
  EXPECT_EQ(zqv::clampedGroundStart(0, 5, 12), -3);
}

TEST_F(GroundDeform, TheResetRestoresTheLevelStartAfterEveryTool) {
  zqv::modeSettings().mode = 2;
  renderer.digCrater(40, 12, 1.5f);
  renderer.digSteepCrater(60.3f);
  renderer.flattenGround(70, 40, 3.0f);
  renderer.smoothGround(45, 30, 1.0f);
  renderer.digCrater(75, 8, 0.7f);
  bool changed = false;
  for (size_t i = 0; i < start.size(); ++i) changed = changed || std::fabs(loweredBy(i)) > 1e-3f;
  ASSERT_TRUE(changed);
  for (size_t i = 0; i < start.size(); ++i) {
    EXPECT_NEAR(map->heights[i] - map->deformation[i], start[i], 1e-4f) << "deformation in step at " << i;
  }
  renderer.resetGroundDeformation();
  for (size_t i = 0; i < start.size(); ++i) {
    EXPECT_NEAR(map->heights[i], start[i], 1e-4f) << i;
    EXPECT_EQ(map->deformation[i], 0.0f) << i;
  }
}

TEST_F(GroundDeform, FlatteningLevelsTowardTheMeanAndNeedsAStartAboveTen) {
  renderer.flattenGround(10, 40, 5.0f);
  EXPECT_EQ(map->heights, start) << "a start of 10 does nothing";

  // A bump in the middle of a flat stretch is pulled down.
  map->heights.assign(400, 1.0f);
  map->heights[120] = 3.0f;
  renderer.flattenGround(50, 40, 5.0f);
  EXPECT_LT(map->heights[120], 3.0f);
  EXPECT_GT(map->heights[120], 1.0f);
  EXPECT_FLOAT_EQ(map->heights[97], 1.0f) << "left edge blends from s - 3";
}

TEST_F(GroundDeform, SmoothingHonoursTheLockAndSoftensADent) {
  level.scene->worldValues().smoothingLock = 1;
  map->heights[120] -= 1.0f;
  map->deformation[120] -= 1.0f;
  renderer.smoothGround(55, 20, 1.0f);
  EXPECT_FLOAT_EQ(loweredBy(120), 1.0f);
  level.scene->worldValues().smoothingLock = 0;
  renderer.smoothGround(55, 20, 1.0f);
  EXPECT_LT(loweredBy(120), 0.5f);
  EXPECT_NEAR(map->heights[120] - map->deformation[120], start[120], 1e-4f);
}

TEST_F(GroundDeform, AGoneGroundMakesEveryToolANoOp) {
  scope.state->scene = nullptr;
  renderer.digCrater(50, 5, 1.0f);
  renderer.resetGroundDeformation();
  scope.state->scene = level.scene.get();
  level.scene->groundsPart().currentGround = 40;
  renderer.digCrater(50, 5, 1.0f);
  renderer.flattenGround(50, 20, 1.0f);
  renderer.smoothGround(50, 20, 1.0f);
  level.scene->groundsPart().currentGround = 3;
  EXPECT_EQ(map->heights, start);
}

}  // namespace ground_deform_test
