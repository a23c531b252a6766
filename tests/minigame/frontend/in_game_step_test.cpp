// The front end's frame step, frame by frame: the start dialog, the go
// step, the 3-2-1 countdown, the HUD texts, the wheel rescue and the car
// condition, and the restart after a game over.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../drive_support.h"
#include "../factory_support.h"
#include "../front_end_support.h"
#include "../minigame_scope.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_effects.h"

using namespace zqv;

// A front end of a selected mode over a scene of its own, with the labels
// the step writes.
class FrontEndStep : public FrontEndHelpers {
 protected:
  void SetUp() override {
    FrontEndHelpers::SetUp();
    for (const char* name : {"ingame_time_level_text", "ingame_score_level_text", "pressstart_0", "pressstart_1",
                             "pressstart_2", "pressstart_3", "pressstart_4"}) {
      add<cDialogText>(name);
    }
    scope = std::make_unique<testsupport::MinigameScope>(&scene);
  }
  void TearDown() override {
    scope.reset();
    menu.reset();
    mode.reset();
    FrontEndHelpers::TearDown();
  }
  // A new front end of the mode, current with the scene.
  void select(const char* type) {
    scope.reset();
    menu.reset();
    mode.reset();
    mode = std::make_unique<factory_support::ModeScope>(type);
    menu = std::make_unique<antMenu>();
    scope = std::make_unique<testsupport::MinigameScope>(&scene, menu.get());
  }
  int32_t& levelStarted() { return menu->state().levelStarted; }
  std::string text(const char* name) {
    const std::u16string wide = static_cast<cDialogText*>(FindDialog(name))->GetDisplayText();
    return std::string(wide.begin(), wide.end());
  }
  // After the fades have run their course.
  bool shown(const char* name) {
    DialogEffects().Update(10.0f);
    return FindDialog(name)->IsVisible();
  }

  Scene scene;
  std::unique_ptr<factory_support::ModeScope> mode;
  std::unique_ptr<antMenu> menu;
  std::unique_ptr<testsupport::MinigameScope> scope;
};

TEST_F(FrontEndStep, StartDialogWaitsForTheSetUpAndTheGoStepFiresOnce) {
  select("minigame_HillClimb6");
  menu->showStartDialogPending = 1;
  menu->runValues().setupStages = 1;
  menu->updateInGame(0, 0.016f);
  EXPECT_EQ(menu->levelActive, 0) << "the set-up is incomplete";
  menu->runValues().setupStages = 3;
  menu->updateInGame(0, 0.016f);
  EXPECT_EQ(menu->levelActive, 1);
  EXPECT_EQ(menu->showStartDialogPending, 0);
  int32_t frames = 1;
  while (levelStarted() == 0 && frames < 100) {
    menu->updateInGame(0, 0.016f);
    ++frames;
  }
  EXPECT_EQ(frames, 30) << "30 frames from the start dialog's own";
  EXPECT_EQ(menu->runValues().inGameLastFrame, 1) << "the in-game branch ran in the go frame";
  EXPECT_EQ(text("ingame_score_level_text"), "YOUR SCORE\n0");

  select("minigame_HillClimb6");
  scene.frontEndValues().quickStart = 1;
  levelStarted() = 0;
  menu->runValues().setupStages = 3;
  menu->showStartDialogPending = 1;
  menu->updateInGame(0, 0.016f);
  menu->updateInGame(0, 0.016f);
  EXPECT_EQ(levelStarted(), 1) << "a quick start goes in the next frame";
}

TEST_F(FrontEndStep, CountdownStartsTheRunAtItsFourthStep) {
  select("minigame_HillClimb6");
  levelStarted() = 1;
  FrontEndRunValues& run = menu->runValues();
  run.startPromptState = 5;
  run.runClock = 3.3f;
  menu->updateInGame(1, 0.0f);
  EXPECT_FALSE(scene.run.running);
  EXPECT_TRUE(shown("pressstart_1"));
  EXPECT_FALSE(shown("pressstart_0"));
  run.runClock = 3.34f;
  menu->updateInGame(1, 0.0f);
  EXPECT_TRUE(scene.run.running);
  EXPECT_TRUE(shown("pressstart_0"));
  EXPECT_EQ(menu->frameStep().startStep, 2);

  select("minigame_MoonPatrol");
  levelStarted() = 1;
  scene.run.running = false;
  menu->runValues().startPromptState = 5;
  menu->runValues().runClock = 0.84f;
  menu->updateInGame(1, 0.0f);
  EXPECT_TRUE(scene.run.running) << "mode 5 runs at the first step";
  for (const char* digit : {"pressstart_0", "pressstart_1", "pressstart_2", "pressstart_3"}) {
    EXPECT_FALSE(shown(digit)) << digit;
  }
}

// "GO" stays for its step of the count; the next step hides it, whether the
// run goes on or is already over (the game-over window must not show GO
// over it). A run that ended within GO's step is not started again.
TEST_F(FrontEndStep, GoIsHiddenByTheCountsNextStepWhileRunningAndAtGameOver) {
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "game over within GO's step" : "the run goes on");
    select("minigame_HillClimb6");
    levelStarted() = 1;
    scene.run.running = false;
    scene.run.finished = false;
    FrontEndRunValues& run = menu->runValues();
    run.startPromptState = 5;
    run.runClock = 3.34f;
    menu->updateInGame(1, 0.0f);
    ASSERT_TRUE(scene.run.running);
    ASSERT_TRUE(shown("pressstart_0"));
    if (over) {
      scene.run.running = false;
      scene.run.finished = true;
      menu->gameOverShown = 1;
    }
    run.runClock = 3.5f;
    menu->updateInGame(1, 0.0f);
    EXPECT_EQ(scene.run.running, !over) << "an ended run is not started again";
    EXPECT_TRUE(shown("pressstart_0")) << "GO keeps its step";
    run.runClock = 4.2f;
    menu->updateInGame(1, 0.0f);
    for (const char* name : {"pressstart_0", "pressstart_1", "pressstart_2", "pressstart_3", "pressstart_4"}) {
      EXPECT_FALSE(shown(name)) << name;
    }
  }
}

// The tractor's fuel use is scaled by the scene's drive value, which the
// race start sets: from then on its engine burns fuel.
TEST_F(FrontEndStep, TheRaceStartMakesTheTractorBurnFuel) {
  select("minigame_uphillTractor");
  drive_support::Track track;
  track.scene->driveValues().driveValue = 0;  // as the scene starts
  track.scene->run.running = false;
  const testsupport::MinigameScope current(track.scene.get(), menu.get());
  const EntityHandle car = track.car(0, 0);
  Fuel* fuel = car.get()->getComponent<Fuel>();
  fuel->amount = fuel->capacity = 10;
  levelStarted() = 1;
  menu->runValues().startPromptState = 5;
  menu->runValues().runClock = 3.34f;
  menu->updateInGame(1, 0.0f);
  ASSERT_TRUE(track.scene->run.running);
  EXPECT_FLOAT_EQ(track.scene->driveValues().driveValue, 0.1f);
  for (int32_t frame = 0; frame < 60; ++frame) track.control->consumeFuel(1.0 / 60, car.get(), true, false);
  // A second of throttle burns at least the doubled idle drain, halved and
  // scaled by the drive value.
  EXPECT_LE(fuel->amount, 10.0 - 0.02 * 2 * 0.5 * 0.1 + 1e-9);
}

TEST_F(FrontEndStep, PromptWaitsForAnyControl) {
  select("minigame_HillClimb6");
  levelStarted() = 1;
  FrontEndRunValues& run = menu->runValues();
  run.startPromptState = 1;
  menu->updateInGame(1, 0.0f);
  EXPECT_EQ(run.startPromptState, 2);
  menu->updateInGame(1, 0.0f);
  EXPECT_EQ(run.startPromptState, 3);
  EXPECT_TRUE(shown("pressstart_4"));
  menu->updateInGame(1, 0.0f);
  EXPECT_EQ(run.startPromptState, 3) << "no control, no countdown";
}

TEST_F(FrontEndStep, TimeTextAndCardCounts) {
  select("minigame_HillClimb6");
  levelStarted() = 1;
  scene.ruleValues().timeLimit = 60.0;
  scene.run.raceTime = 70.0;
  menu->updateInGame(1, 0.0f);
  EXPECT_EQ(text("ingame_time_level_text"), "--:--");
  scene.run.raceTime = 60.0 - 59.999;
  menu->updateInGame(1, 0.0f);
  EXPECT_EQ(text("ingame_time_level_text"), "00:59:99");

  menu->n_star = 120;
  menu->stageIndex = 0;
  menu->updateInGame(1, 0.0f);
  const int32_t counts[6] = {0, 12, 1, 1, 1, 0};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(menu->cardActions().cardCounts[k], counts[k]) << k;
}

TEST_F(FrontEndStep, SunkWheelsGoBackOnTheGroundAndCarValuesKeepAFloor) {
  select("minigame_HillClimb6");
  levelStarted() = 1;
  util::smartPtr<ecs::World> world(new ecs::World());
  scene.world = world.get();
  ecs::Entity* ground = world->entities->createEntity().get();
  HeightMap2d* map = ground->addComponent<HeightMap2d>();
  map->spacing = 1.0f;
  map->heights = {2.0f, 2.0f, 2.0f, 2.0f};
  scene.grounds = {ground, ground, ground, ground};
  scene.groundsPart().currentGround = 3;
  b2World physics(b2Vec2(0, 0));
  auto wheelAt = [&physics](float y) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(1.0f, y);
    b2Body* body = physics.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    return body;
  };
  ecs::Entity* car = world->entities->createEntity().get();
  DualWheels* wheels = car->addComponent<DualWheels>();
  wheels->sets[0].bodies[0] = wheelAt(2.0f);  // 0.5 below
  wheels->sets[0].bodies[1] = wheelAt(2.5f);  // exactly on the ground
  wheels->sets[1].count = 0;
  CarInfo* info = car->addComponent<CarInfo>();
  info->condition = 0.1f;
  wheels->sets[0].wheelState[1] = 0.15f;
  scene.player = car;
  menu->updateInGame(1, 0.0f);
  EXPECT_FLOAT_EQ(wheels->sets[0].bodies[0]->GetPosition().y, 2.51f);
  EXPECT_FLOAT_EQ(wheels->sets[0].bodies[1]->GetPosition().y, 2.5f);
  EXPECT_EQ(menu->carCondition, 10.0f) << "the value before the floor";
  EXPECT_FLOAT_EQ(info->condition, 0.2f);
  EXPECT_FLOAT_EQ(wheels->sets[0].wheelState[1], 0.2f);
  wheels->sets[0].bodies[0] = wheels->sets[0].bodies[1] = nullptr;
  scene.player = Scene::EntityHandle();
  scene.grounds.clear();
  world->releaseManagers();
  scene.world = nullptr;
}

TEST_F(FrontEndStep, GameOverRestartsTheRunFiveSecondsLater) {
  select("minigame_HillClimb6");
  levelStarted() = 1;
  menu->sellevel2 = 4;
  menu->stageIndex = 2;
  menu->score = 900;
  menu->restartDelay = 5.0f;
  for (int32_t i = 0; i < 49; ++i) menu->updateInGame(1, 0.1f);
  EXPECT_GT(menu->restartDelay, 0.0f);
  EXPECT_EQ(menu->showStartDialogPending, 0);
  menu->updateInGame(1, 0.2f);
  EXPECT_EQ(menu->restartDelay, 0.0f);
  EXPECT_EQ(menu->sellevel2, 1);
  EXPECT_EQ(menu->stageIndex, 0);
  EXPECT_EQ(menu->score, 0.0f);
  EXPECT_EQ(menu->showStartDialogPending, 1) << "the start dialog again";
}
