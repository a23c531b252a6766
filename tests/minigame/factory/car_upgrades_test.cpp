// The pick-up upgrades: a pick-up raising its part a level with the
// power-up bar, and the upgrade and picture of each pick-up type.
#include <gtest/gtest.h>

#include "../hud_support.h"
#include "ui/controls/dialog_image.h"

using namespace zqv;

using PickupUpgrades = UpgradesFrontEnd;

TEST_F(PickupUpgrades, PickupRaisesTheLevelOnceAndShowsTheBarForFourSeconds) {
  labels({"powerapp_text", "ingame_powerapp_bar"});
  cDialogImage* picture = add<cDialogImage>("powerapp_pic");
  select("minigame_TankvsZombie");
  menu->carTable().carParts["tank01"] = {{"engine", 5, 5}, {"suspension", 2, 5}};
  FindDialog("ingame_powerapp_bar")->SetVisible(false, false);

  menu->applyPickupUpgrade(0);
  EXPECT_EQ(part("engine").actitem, 5) << "already at its maximum";
  EXPECT_EQ(rebuilds, 0);
  EXPECT_FALSE(shown("ingame_powerapp_bar"));

  menu->applyPickupUpgrade(1);
  EXPECT_EQ(part("suspension").actitem, 3);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(text("powerapp_text"), "3 / 5");
  EXPECT_EQ(picture->GetTexture(), "suspension");
  EXPECT_TRUE(shown("ingame_powerapp_bar"));
  menu->delayedCalls.tick(3.9f);
  EXPECT_TRUE(shown("ingame_powerapp_bar"));
  menu->delayedCalls.tick(0.2f);
  EXPECT_FALSE(shown("ingame_powerapp_bar"));

  menu->applyPickupUpgrade(4);
  EXPECT_EQ(rebuilds, 1) << "a part the car lacks changes nothing";
}

TEST_F(PickupUpgrades, PickupTypesNameTheirUpgradeAndPicture) {
  select("minigame_TankvsZombie");
  const struct {
    int32_t type;
    const char* upgrade;
    const char* picture;
  } cases[] = {{0, "engine", "engine"},     {2, "wheel", "grip"},           {3, "tankt2", "cannon"},
               {5, "tankt4", "machinegun"}, {9, "fuel", "machinegun"},      {10, "engine", "engine"},
               {-1, "engine", "engine"},    {7, "drivetrain", "machinegun"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(menu->upgrades().pickupUpgradeName(c.type), c.picture) << c.type;
    EXPECT_EQ(menu->upgrades().pickupUpgradeText, c.upgrade) << c.type;
  }
}
