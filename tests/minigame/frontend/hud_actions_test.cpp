// The in-game step's own card uses (mode 2's friction, mode 7's fuel and
// boost), the terrain extension handed to the scene once, and the garage's
// world shadow map following the graphics quality.
#include "minigame/gameplay/hud_actions.h"

#include <gtest/gtest.h>

#include "../hud_support.h"
#include "minigame/render/shadow_map.h"
#include "minigame/state/arcade_controls.h"

using namespace zqv;

class StepActions : public HudFrontEnd {
 protected:
  void press(int32_t action) {
    ArcadeInput input;
    input.inputAction1 = action == 1;
    input.inputAction2 = action == 2;
    menu->frameStep().fireActions(input);
  }
};

TEST_F(StepActions, FrictionCardSpendsStarsAndHoldsForFiveSeconds) {
  select("minigame_HillClimb6");
  ecs::Entity* car = makePlayer();
  carFriction* friction = car->addComponent<carFriction>();
  menu->n_star = 300;
  menu->runValues().cardCost[3] = 100;
  menu->cardActions().cardCounts[3] = 1;
  press(2);
  EXPECT_EQ(menu->cardActions().cardCounts[3], 0);
  EXPECT_EQ(menu->n_star, 200);
  EXPECT_FLOAT_EQ(friction->current, 5.99f);
  EXPECT_FLOAT_EQ(menu->cardActions().cardTimers[kCard3Timer], 5.0f);
  menu->cardActions().cardCounts[3] = 1;
  press(2);
  EXPECT_EQ(menu->n_star, 200) << "the timer still runs";
  menu->cardActions().cardTimers[kCard3Timer] = 0;
  menu->cardActions().cardCounts[3] = 0;
  press(2);
  EXPECT_EQ(menu->n_star, 200) << "no card in the slot";
}

TEST_F(StepActions, TractorCardsSpendAShareOfTheFuelMaximum) {
  select("minigame_uphillTractor");
  ecs::Entity* car = makePlayer();
  carFriction* friction = car->addComponent<carFriction>();
  Fuel* fuel = car->getComponent<Fuel>();
  fuel->capacity = 10.0;
  fuel->amount = 10.0;
  menu->runValues().cardCost[0] = 2;
  menu->runValues().cardCost[3] = 3;
  scene.frontEndValues().shootReady[1] = scene.frontEndValues().shootReady[4] = 1;
  press(1);
  EXPECT_DOUBLE_EQ(fuel->amount, 9.8);
  EXPECT_FLOAT_EQ(menu->cardActions().cardTimers[kCard0Timer], 2.3f);
  EXPECT_EQ(scene.frontEndValues().shootReady[1], 0);
  press(1);
  EXPECT_DOUBLE_EQ(fuel->amount, 9.8) << "the fuel card's timer still runs";

  press(2);
  EXPECT_DOUBLE_EQ(fuel->amount, 9.5);
  EXPECT_FLOAT_EQ(scene.driveValues().controlMultipliers[0], 5.0f);
  EXPECT_FLOAT_EQ(scene.driveValues().controlMultipliers[1], 2.0f);
  EXPECT_FLOAT_EQ(friction->current, 2.2f);
  EXPECT_FLOAT_EQ(menu->cardActions().cardTimers[kBoostTimer], 4.0f);
  EXPECT_EQ(scene.frontEndValues().shootReady[4], 0);
  press(2);
  EXPECT_DOUBLE_EQ(fuel->amount, 9.5) << "the boost timer still runs";
}

TEST_F(StepActions, GarageCopiesTheTerrainExtensionOnce) {
  select("minigame_TuningMasters");
  menu->state().levelStarted = 1;
  menu->state().fuelZones = {FuelZone{1, 2, 3, 4, 5}};
  menu->updateInGame(0, 0.0f);
  EXPECT_EQ(scene.frontEndValues().terrainExtension, (std::vector<float>{1, 2, 3, 4, 5}));
  menu->state().fuelZones.push_back(FuelZone{6, 7, 8, 9, 10});
  menu->updateInGame(0, 0.0f);
  EXPECT_EQ(scene.frontEndValues().terrainExtension.size(), 5u) << "once per front end";
}

TEST_F(StepActions, GarageShadowMapFollowsTheGraphicsQuality) {
  select("minigame_HillClimb6");
  menu->state().levelStarted = 1;
  menu->gfxQuality = 1;
  menu->updateInGame(0, 0.0f);
  ASSERT_NE(menu->shaderSet().shadowMaps[0], nullptr);
  menu->runValues().shadowsSupported = 1;
  menu->updateInGame(1, 0.0f);
  EXPECT_FLOAT_EQ(menu->shaderSet().shadowMaps[0]->orthoSize, 10.16f) << "the in-game extent";
  menu->gfxQuality = 0;
  menu->updateInGame(0, 0.0f);
  EXPECT_EQ(menu->shaderSet().shadowMaps[0], nullptr);
}
