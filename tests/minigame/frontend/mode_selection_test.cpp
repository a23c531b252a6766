#include <gtest/gtest.h>

#include <string>

#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/systems/minigame_systems.h"

using namespace zqv;

namespace {

TEST(ModeSelection, ProgramStartHoldsModeOneWithoutALevelFolder) {
  const MinigameModeSettings start;
  EXPECT_EQ(start.mode, 1);
  EXPECT_EQ(start.aiVariant, 1);
  EXPECT_EQ(start.cardsEnabled, 1);
  EXPECT_EQ(start.timeLimitRule, 1);
  EXPECT_EQ(start.fuelConsumption, 0);
  EXPECT_EQ(start.tankVehicle, 1);
  EXPECT_EQ(start.upgradeSlotCount, 6);
  EXPECT_EQ(start.weaponEffects, 0) << "not mode 1's value";
  EXPECT_EQ(start.pickupBoxes, 0) << "not mode 1's value";
  EXPECT_TRUE(start.levelFolder.empty());
}

TEST(ModeSelection, EachTypeNameSetsItsColumn) {
  struct Column {
    const char* name;
    int32_t mode, jump, fly, orient, cards, fuel, time, exempt, cargo, slots;
    const char* folder;
  };
  const Column columns[] = {
      {"minigame_TankvsZombie", 1, 1, 0, 0, 1, 0, 1, 0, 0, 6, "script/minigame/level/"},
      {"minigame_HillClimb6", 2, 1, 0, 0, 0, 0, 1, 0, 0, 6, "script/minigame2/level2/"},
      {"minigame_TuningMasters", 3, 1, 0, 0, 0, 1, 1, 0, 0, 10, "script/minigame3/level3/"},
      {"minigame_FlyRacer", 4, 1, 1, 0, 0, 1, 0, 0, 0, 10, "script/minigame4/level4/"},
      {"minigame_MoonPatrol", 5, 2, 0, 1, 1, 0, 2, 1, 0, 6, "script/minigame5/level5/"},
      {"minigame_carTrailer", 6, 1, 0, 0, 0, 1, 1, 0, 1, 10, "script/minigame6/level6/"},
      {"minigame_uphillTractor", 7, 3, 0, 0, 0, 1, 0, 0, 0, 10, "script/minigame7/level7/"},
  };
  antMenu menu;
  for (const Column& c : columns) {
    menu.selectMinigame(c.name);
    const MinigameModeSettings& s = modeSettings();
    EXPECT_EQ(s.minigameTypeName, c.name);
    EXPECT_EQ(s.mode, c.mode) << c.name;
    EXPECT_EQ(s.aiVariant, c.jump) << c.name;
    EXPECT_EQ(s.sceneOptionFly, c.fly) << c.name;
    EXPECT_EQ(s.autoOrientation, c.orient) << c.name;
    EXPECT_EQ(s.cardsEnabled, c.cards) << c.name;
    EXPECT_EQ(s.fuelConsumption, c.fuel) << c.name;
    EXPECT_EQ(s.timeLimitRule, c.time) << c.name;
    EXPECT_EQ(s.soldierDeathNotFatal, c.exempt) << c.name;
    EXPECT_EQ(s.trailerCargo, c.cargo) << c.name;
    EXPECT_EQ(s.levelFolder, c.folder) << c.name;
    EXPECT_EQ(s.upgradeSlotCount, c.slots) << c.name;
    const bool flying = c.mode == 4;
    EXPECT_DOUBLE_EQ(menu.state().physicsTimeStep, flying ? 0.0025 : 1.0 / 700.0) << c.name;
    EXPECT_FLOAT_EQ(s.carModelScale, flying ? 0.006985f : 0.01397f) << c.name;
    EXPECT_EQ(s.worldDetailPercent, 100);
  }
}

TEST(ModeSelection, AnUnknownOrMiscasedNameKeepsThePreviousMode) {
  antMenu menu;
  menu.selectMinigame("minigame_MoonPatrol");
  menu.selectMinigame("minigame_flyracer");
  EXPECT_EQ(modeSettings().mode, 5);
  EXPECT_EQ(modeSettings().levelFolder, "script/minigame5/level5/");
  EXPECT_EQ(modeSettings().minigameTypeName, "minigame_flyracer");
  menu.selectMinigame("");
  EXPECT_EQ(modeSettings().aiVariant, 2);
  menu.selectMinigame("minigame_TankvsZombie");
}

}  // namespace
