// The car's upgrades: the run start's reset and maximum, the garage's
// upgrade rows and prices, and the tank weapon values.
#include <gtest/gtest.h>

#include "../hud_support.h"

using namespace zqv;

using Upgrades = UpgradesFrontEnd;

TEST_F(Upgrades, RunStartMaximumFollowsTheModesExceptions) {
  select("minigame_TuningMasters");
  menu->carTable().carParts["tank01"] = {{"engine", 0, 5}, {"suspension", 0, 7}, {"fuel", 0, 3}, {"torque", 2, 6}};
  menu->maxPickupUpgrades();
  EXPECT_EQ(part("engine").actitem, 5);
  EXPECT_EQ(part("suspension").actitem, 1) << "7 x 20 / 100";
  EXPECT_EQ(part("fuel").actitem, 4) << "even above its maximum";
  EXPECT_EQ(part("torque").actitem, 6);
  EXPECT_EQ(rebuilds, 1);
  menu->resetPickupUpgrades();
  for (const char* name : {"engine", "suspension", "fuel", "torque"}) EXPECT_EQ(part(name).actitem, 0) << name;
  EXPECT_EQ(rebuilds, 2);

  select("minigame_MoonPatrol");
  menu->carTable().carParts["tank01"] = {{"engine", 0, 5}, {"torque", 0, 6}};
  menu->maxPickupUpgrades();
  EXPECT_EQ(part("engine").actitem, 2) << "5 x 40 / 100";
  EXPECT_EQ(part("torque").actitem, 0) << "mode 5 uses six types";
}

TEST_F(Upgrades, ShopRowsShowTheNextPriceOrFullAndTheLevels) {
  labels({"upgrade_engine_price", "upgrade_engine_level", "upgrade_tankt1_price", "upgrade_tankt1_level",
          "upgrade_wheel_price", "upgrade_wheel_level"});
  select("minigame_TankvsZombie");
  menu->carTable().carParts["tank01"] = {{"engine", 0, 5}, {"tankt1", 9, 9}};
  menu->runValues().carPrices["engine0"] = CarPrices{{0, 0, 1250, 400}};
  FindDialog("upgrade_wheel_price")->SetTextUtf8("old");
  menu->refreshUpgradeShop();
  EXPECT_EQ(text("upgrade_engine_price"), "1,250");
  EXPECT_EQ(text("upgrade_engine_level"), "0/5");
  EXPECT_EQ(text("upgrade_tankt1_price"), "FULL");
  EXPECT_EQ(text("upgrade_tankt1_level"), "9/9");
  EXPECT_EQ(text("upgrade_wheel_price"), "old") << "a part the car lacks";

  menu->carTable().carParts["tank01"][0].actitem = 1;
  menu->refreshUpgradeShop();
  EXPECT_EQ(text("upgrade_engine_price"), "0") << "no price entered for engine1";
  EXPECT_EQ(menu->runValues().carPrices.count("engine1"), 1u) << "asking enters the key";
}

TEST_F(Upgrades, ACarChangeEntersTheNewCarAsOwned) {
  select("minigame_TankvsZombie");
  menu->carName = "newcar";
  testing::internal::CaptureStdout();
  menu->onCarChanged(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "chgmeshname : newcar\n");
  EXPECT_EQ(menu->runValues().carOwned.count("newcar"), 1u);
}

TEST_F(Upgrades, WeaponValuesFollowThePartLevelsAndStayUntilTheRunReset) {
  select("minigame_TankvsZombie");
  scene.carDefinitions.resize(1);
  CarDefinition& row = scene.carDefinitions[0];
  row.parts["tankt1"] = CarPart{0, 4};
  row.parts["tankt2"] = CarPart{2, 4};
  makePlayer();
  for (float& value : menu->runValues().weaponValueCache) value = -1.0f;
  EXPECT_FLOAT_EQ(menu->weaponValue(1), 800.0f);
  EXPECT_FLOAT_EQ(menu->weaponValue(2), 4.25f);
  row.parts["tankt2"] = CarPart{4, 4};
  EXPECT_FLOAT_EQ(menu->weaponValue(2), 4.25f) << "cached for the run";
  EXPECT_EQ(menu->weaponValue(0), 0.0f);
  EXPECT_EQ(menu->weaponValue(6), 0.0f);
  for (float& value : menu->runValues().weaponValueCache) value = -1.0f;
  EXPECT_FLOAT_EQ(menu->weaponValue(2), 3.0f);
  row.parts["tankt1"] = CarPart{4, 4};
  EXPECT_FLOAT_EQ(menu->weaponValue(1), 800.0f);
}
