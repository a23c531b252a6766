// The HUD's counters: picked-up coins and stars, the nitro count, the
// zombie alarm and the status text.
#include <gtest/gtest.h>

#include "../hud_support.h"

using namespace zqv;

class HudCounters : public HudFrontEnd {
 protected:
  void SetUp() override {
    HudFrontEnd::SetUp();
    labels({"coin_text", "nitro_value", "100meter_window", "ingame_status2_text"});
  }
};

TEST_F(HudCounters, PickedUpCoinsCountTimesTheBonusAndShowGrouped) {
  select("minigame_HillClimb6");
  ecs::Entity* car = makePlayer();
  CarInfo* info = car->getComponent<CarInfo>();
  menu->n_doublebonus = 2;
  info->coins = 5;
  info->stars = 3;
  menu->updateCounters(0);
  EXPECT_EQ(menu->n_coin, 10);
  EXPECT_EQ(menu->n_star, 6);
  EXPECT_EQ(info->coins, 0) << "the pick-ups are taken once";
  EXPECT_EQ(text("coin_text"), "10");
  const struct {
    int32_t coins;
    const char* shown;
  } cases[] = {{1234567, "1,234,567"}, {1005, "1,005"}, {999, "999"}};
  for (const auto& c : cases) {
    menu->n_coin = c.coins;
    menu->updateCounters(0);
    EXPECT_EQ(text("coin_text"), c.shown) << c.coins;
  }
}

TEST_F(HudCounters, FlyingModeStarsRefuelUpToTheMaximum) {
  select("minigame_FlyRacer");
  ecs::Entity* car = makePlayer();
  Fuel* fuel = car->getComponent<Fuel>();
  fuel->capacity = 1.0;
  fuel->amount = 0.5;
  car->getComponent<CarInfo>()->stars = 1;
  menu->updateCounters(0);
  EXPECT_DOUBLE_EQ(fuel->amount, 0.58);
  fuel->amount = 0.95;
  car->getComponent<CarInfo>()->stars = 2;
  menu->updateCounters(0);
  EXPECT_DOUBLE_EQ(fuel->amount, 1.0);
}

TEST_F(HudCounters, NitroCountTakesANonEmptyTankAsOneMore) {
  select("minigame_HillClimb6");
  Nitro* nitro = makePlayer()->getComponent<Nitro>();
  menu->runValues().inGameLastFrame = 1;
  nitro->charges = 0;
  nitro->amount = 0.5;
  menu->updateCounters(0);
  EXPECT_EQ(text("nitro_value"), "1");
  nitro->amount = 0;
  menu->updateCounters(0);
  EXPECT_EQ(text("nitro_value"), "0");
  menu->runValues().inGameLastFrame = 0;
  nitro->charges = 4;
  menu->updateCounters(0);
  EXPECT_EQ(text("nitro_value"), "0") << "only in game";
}

TEST_F(HudCounters, ZombieAlarmFiresOncePerArmingAndHidesTwoSecondsLater) {
  select("minigame_TankvsZombie");
  ecs::Entity* car = makePlayer();
  placePlayer(car, 60.0f);
  menu->runValues().inGameLastFrame = 1;
  scene.run.running = true;
  FindDialog("100meter_window")->SetVisible(false, false);
  scene.frontEndValues().zombieAlarmX = 200.0f;
  scene.frontEndValues().zombieAlarmArmed = 1;
  menu->updateCounters(0.1f);
  EXPECT_FALSE(shown("100meter_window")) << "still more than 100 away";
  scene.frontEndValues().zombieAlarmX = 150.0f;
  menu->updateCounters(0.1f);
  EXPECT_TRUE(shown("100meter_window"));
  EXPECT_EQ(scene.frontEndValues().zombieAlarmArmed, 0);
  for (int32_t i = 0; i < 18; ++i) menu->updateCounters(0.1f);
  EXPECT_TRUE(shown("100meter_window")) << "1.9 s after it fired";
  menu->updateCounters(0.15f);
  EXPECT_FALSE(shown("100meter_window"));
  for (int32_t i = 0; i < 5; ++i) menu->updateCounters(0.1f);
  EXPECT_FALSE(shown("100meter_window")) << "still in range, but it fired already";
  scene.frontEndValues().zombieAlarmArmed = 1;
  menu->updateCounters(0.1f);
  EXPECT_TRUE(shown("100meter_window")) << "armed again";
}

TEST_F(HudCounters, StatusTextShowsNoCompletedLevelsAndRefreshesTheCounters) {
  select("minigame_HillClimb6");
  menu->n_coin = 2500;
  menu->refreshStatusText();
  EXPECT_EQ(text("ingame_status2_text"), "COMPLETED\nLEVELS: 0");
  EXPECT_EQ(text("coin_text"), "2,500");
}
