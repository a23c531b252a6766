// The action inputs of a run: the tank's shoot buttons, the card uses and
// their timers, and the HUD's card buttons.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "../front_end_support.h"
#include "../minigame_scope.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/gameplay/card_ground.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/run_values.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_effects.h"

using namespace zqv;

namespace card_actions_test {

struct Recorder : ActorSoundPort {
  void play(const antMenu&, const std::string& name, int32_t, int32_t, int32_t, float) override {
    played.push_back(name);
  }
  std::vector<std::string> played;
};

struct CardRun {
  explicit CardRun(const char* type) : mode(type) {
    level.factory.createPlayerCar(level.scene->player, level.scene->worlds[0], level.scene->grounds[0], 10, 5, nullptr);
    level.scene->run.running = true;
    menu.soundSources().soundPort = &sounds;
  }
  CardRun(const CardRun&) = delete;
  CardRun& operator=(const CardRun&) = delete;

  void setGround(bool touching) {
    DualWheels* wheels = level.scene->player.get()->getComponent<DualWheels>();
    for (WheelSet& set : wheels->sets) {
      for (int k = 0; k < WheelSet::kSlots; ++k) set.contacts[k] = touching ? 1 : 0;
    }
  }

  factory_support::ModeScope mode;
  factory_support::Level level;
  antMenu menu;
  Recorder sounds;
  testsupport::MinigameScope scope{level.scene.get(), &menu};
};

TEST(ShootButtons, ANotReadySlotFiresNothingAndAShotClearsItsFlag) {
  CardRun run("minigame_TankvsZombie");
  Scene& scene = *run.level.scene;
  scene.frontEndValues().shootReady[2] = scene.frontEndValues().shootReady[3] = scene.frontEndValues().shootReady[4] =
      1;
  run.menu.fireShootButton("shoot1_button");
  EXPECT_TRUE(run.menu.actionSequences().scriptActors.empty());
  scene.frontEndValues().shootReady[1] = 1;
  run.menu.powerUpSlots[6].doubled = 1;
  run.menu.fireShootButton("shoot1_button");
  ASSERT_EQ(run.menu.actionSequences().scriptActors.size(), 1u);
  EXPECT_EQ(run.menu.actionSequences().scriptActors[0].name, "simpleRocket2x") << "the one-shot double rocket";
  EXPECT_EQ(run.menu.powerUpSlots[6].doubled, 0);
  EXPECT_EQ(scene.frontEndValues().shootReady[1], 0);
  scene.frontEndValues().shootReady[1] = 1;
  run.menu.fireShootButton("shoot1_button");
  EXPECT_EQ(run.menu.actionSequences().scriptActors[1].name, "simpleRocket");
  run.menu.fireShootButton("shoot4_button");
  EXPECT_EQ(scene.frontEndValues().shootCooldown[4], 55.0f);
  EXPECT_EQ(scene.frontEndValues().shootReady[4], 0);
  scene.run.running = false;
  scene.frontEndValues().shootReady[2] = 1;
  run.menu.fireShootButton("shoot2_button");
  EXPECT_EQ(scene.frontEndValues().shootReady[2], 1) << "nothing while the scene stands";
}

TEST(ShootButtons, OnCardReadyPlaysCardUpAndClearsItsCooldownOnly) {
  CardRun run("minigame_TankvsZombie");
  Scene& scene = *run.level.scene;
  for (float& cooldown : scene.frontEndValues().shootCooldown) cooldown = 3.0f;
  run.menu.onCardReady(7);
  EXPECT_EQ(run.sounds.played, std::vector<std::string>{"card_up"});
  EXPECT_EQ(scene.frontEndValues().shootCooldown[7], 0.0f);
  EXPECT_EQ(scene.frontEndValues().shootCooldown[6], 3.0f);
  for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(scene.frontEndValues().shootReady[slot], 0) << slot;
  run.menu.onCardReady(2);
  EXPECT_EQ(scene.frontEndValues().shootReady[2], 1);
  run.menu.clearShootReady(2);
  EXPECT_EQ(scene.frontEndValues().shootReady[2], 0);
}

TEST(ShootButtons, TheDoubleGunFiresTwiceHalfASecondApart) {
  CardRun run("minigame_MoonPatrol");
  Scene& scene = *run.level.scene;
  run.menu.fireDoubleBullet(0);
  ASSERT_EQ(run.menu.actionSequences().scriptActors.size(), 1u);
  EXPECT_EQ(run.menu.actionSequences().scriptActors[0].name, "doubleBullet2");
  EXPECT_EQ(scene.frontEndValues().shootCooldown[2], 0.2f);
  run.menu.fireDoubleBullet(0);
  EXPECT_EQ(run.menu.actionSequences().scriptActors.size(), 1u) << "the cooldown runs";
  run.menu.delayedCalls.tick(0.6f);
  ASSERT_EQ(run.menu.actionSequences().scriptActors.size(), 2u);
  EXPECT_EQ(run.menu.actionSequences().scriptActors[1].name, "doubleBullet1");
}

TEST(CardUses, AJumpOnTheGroundEndsAtOnceInTheAirLastsASecond) {
  CardRun run("minigame_HillClimb6");
  run.menu.cardActions().cardCounts[1] = 2;
  run.setGround(true);
  run.menu.useCard(1);
  EXPECT_EQ(run.menu.cardActions().cardTimers[1], 1.0f);
  EXPECT_EQ(run.sounds.played, std::vector<std::string>{"jump"});
  run.menu.updateCardTimers();
  EXPECT_EQ(run.menu.cardActions().cardTimers[1], 0.0f);
  EXPECT_FLOAT_EQ(run.menu.cardActions().cardTimers[6], 0.2f - 1.0f / 60.0f)
      << "the landing timer, set and counted in the frame";

  run.setGround(false);
  run.menu.useCard(1);
  int frames = 0;
  while (run.menu.cardActions().cardTimers[1] > 0 && frames < 200) {
    run.menu.updateCardTimers();
    ++frames;
  }
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 61);
  EXPECT_EQ(run.menu.cardActions().cardCounts[1], 0);
}

TEST(CardUses, ASecondNitroWithinItsTimeIsRefusedAndCostsNothing) {
  CardRun run("minigame_HillClimb6");
  run.menu.cardActions().cardCounts[0] = 3;
  run.menu.n_star = 100;
  run.menu.runValues().cardCost[0] = 10;
  run.menu.useCard(0);
  EXPECT_EQ(run.menu.cardActions().cardTimers[0], 2.3f);
  EXPECT_EQ(run.menu.n_star, 90);
  run.menu.useCard(0);
  EXPECT_EQ(run.menu.cardActions().cardCounts[0], 2);
  EXPECT_EQ(run.menu.n_star, 90);
}

TEST(CardUses, ModeSevensJumpCostsFuelNeverACard) {
  CardRun run("minigame_uphillTractor");
  Fuel* fuel = run.level.scene->player.get()->getComponent<Fuel>();
  ASSERT_NE(fuel, nullptr);
  fuel->capacity = fuel->amount = 200;
  run.menu.cardActions().cardCounts[1] = 1;
  run.menu.runValues().cardCost[1] = 4;
  run.setGround(false);
  run.menu.useCard(1);
  EXPECT_EQ(fuel->amount, 192.0);
  EXPECT_EQ(run.menu.cardActions().cardCounts[1], 1);
  for (int i = 0; i < 61; ++i) run.menu.updateCardTimers();
  run.menu.useCard(1);
  EXPECT_EQ(fuel->amount, 184.0) << "again a second later";
}

TEST(CardUses, FrictionHoldsItsGripForItsTimeThenTheBaseReturns) {
  CardRun run("minigame_HillClimb6");
  carFriction* friction = run.level.scene->player.get()->getComponent<carFriction>();
  ASSERT_NE(friction, nullptr);
  run.menu.cardActions().cardCounts[3] = 1;
  run.menu.useCard(3);
  EXPECT_EQ(friction->current, 5.99f);
  for (int i = 0; i < 301 && run.menu.cardActions().cardTimers[3] > 0; ++i) run.menu.updateCardTimers();
  EXPECT_EQ(run.menu.cardActions().cardTimers[3], 0.0f);
  EXPECT_EQ(friction->current, friction->base);
}

struct CardButtons : FrontEndHelpers {};

TEST_F(CardButtons, GrownWhileRunningNormalWithACardShrunkWithout) {
  factory_support::ModeScope mode("minigame_HillClimb6");
  antMenu menu;
  cDialogBase* buttons[4];
  const char* names[4] = {"card01_button_window", "card02_button_window", "card04_button_window",
                          "card06_button_window"};
  for (int i = 0; i < 4; ++i) buttons[i] = add<cDialog>(names[i]);
  add<cDialogText>("shoot1_text1");
  menu.runValues().cardCost[0] = 7;
  menu.cardActions().cardTimers[0] = 1.0f;
  menu.cardActions().cardCounts[1] = 1;
  menu.refreshCardButtons();
  const sDialogRect rect = buttons[0]->GetRect(false);
  const float d = rect.bottom - rect.top;
  const float targets[4] = {1.0f + 0.3f * d, 1.0f, 1.0f + 0.76f * d, 1.0f + 0.76f * d};
  for (int i = 0; i < 4; ++i) {
    const auto* path = static_cast<const sPathEffect*>(DialogEffects().Get(buttons[i], "dimension"));
    ASSERT_NE(path, nullptr) << names[i];
    ASSERT_EQ(path->points.size(), 1u);
    EXPECT_FLOAT_EQ(path->points[0].y, targets[i]) << names[i];
    DialogEffects().Remove(buttons[i], "all");
  }
  const std::u16string cost = static_cast<cDialogText*>(FindDialog("shoot1_text1"))->GetDisplayText();
  EXPECT_EQ(std::string(cost.begin(), cost.end()), "7");
}

}  // namespace card_actions_test

namespace card_actions_test {

struct GroundRecorder : CardGroundPort {
  void spawnGroundDust(int32_t x, float y, float size, float strength) override {
    calls.push_back("dust " + std::to_string(x) + " " + std::to_string(static_cast<int>(y)) + " " +
                    std::to_string(size) + " " + std::to_string(strength));
  }
  void flattenGround(int32_t x, float width, float amount) override {
    calls.push_back("flatten " + std::to_string(x) + " " + std::to_string(width) + " " + std::to_string(amount));
  }
  void smoothGround(int32_t x, float width, float amount) override {
    calls.push_back("smooth " + std::to_string(x) + " " + std::to_string(width) + " " + std::to_string(amount));
  }
  std::vector<std::string> calls;
};

TEST(CardUses, TheRoadCardFlattensAheadWithADustCloud) {
  struct Case {
    const char* type;
    int offset;  // from the car's x
    const char* rest;
  };
  for (const Case& c : {Case{"minigame_HillClimb6", -2, "flatten %d 80.000000 1.000000"},
                        Case{"minigame_TuningMasters", -2, "flatten %d 80.000000 0.800000"},
                        Case{"minigame_uphillTractor", 2, "smooth %d 30.000000 0.270000"}}) {
    CardRun run(c.type);
    GroundRecorder ground;
    run.menu.cardActions().cardGround = &ground;
    run.menu.cardActions().cardCounts[5] = 1;
    const float x = run.level.scene->player.get()->getComponent<RigidBody>()->bodies[0]->GetPosition().x;
    run.menu.useCard(5);
    ASSERT_EQ(ground.calls.size(), 6u) << c.type;
    const std::string dust = "dust " + std::to_string(static_cast<int>(std::floor(x - 2.0f))) + " ";
    EXPECT_EQ(ground.calls[0].rfind(dust, 0), 0u) << ground.calls[0];
    char step[64];
    std::snprintf(step, sizeof step, c.rest, static_cast<int>(std::floor(x + static_cast<float>(c.offset))));
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(ground.calls[i], step) << c.type;
    EXPECT_EQ(run.sounds.played, std::vector<std::string>{"bobcat"});
    run.menu.cardActions().cardGround = nullptr;
  }
}

}  // namespace card_actions_test
