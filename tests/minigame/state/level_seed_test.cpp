// The front end's level seed (2345 x car + 823 x level) and the segment
// level the track's growth advances.
#include <gtest/gtest.h>

#include <cstdint>

#include "minigame/state/ant_menu.h"

using namespace zqv;

TEST(LevelSeed, FollowsTheCarAndTheLevel) {
  antMenu menu;
  const struct {
    int32_t level;
    int32_t car;
    int32_t seed;
  } cases[] = {{1, 0, 823}, {10, 2, 12920}};
  for (const auto& c : cases) {
    menu.sellevel2 = c.level;
    menu.selectedCar = c.car;
    menu.updateLevelSeed();
    EXPECT_EQ(menu.levelSeed, c.seed) << c.level << " " << c.car;
  }
}

TEST(LevelSeed, EachNewSegmentAdvancesTheSegmentLevelByNine) {
  antMenu menu;
  const int32_t start = menu.segmentLevel;
  menu.advanceSegmentLevel();
  menu.advanceSegmentLevel();
  EXPECT_EQ(menu.segmentLevel, start + 18);
}
