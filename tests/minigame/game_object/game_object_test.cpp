#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "fs/file_man.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/atlas_inset.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"
#include "minigame/world/jzvrender.h"
#include "model/atlas_item.h"
#include "platform/platform.h"
#include "support/recording_screen.h"
#include "ui/settings/dialog_settings.h"
#include "ui/settings/dialog_settings_store.h"

using namespace zqv;

namespace {

// A game object given its full set-up without kernel services (nothing is
// loaded or drawn).
struct SetUpGame {
  SetUpGame() { game->Init(); }
  SetUpGame(const SetUpGame&) = delete;
  SetUpGame& operator=(const SetUpGame&) = delete;

  factory_support::ModeScope mode{"minigame_HillClimb6"};
  std::unique_ptr<Kocsi3D> game = std::make_unique<Kocsi3D>("minigame");
};

}  // namespace

TEST(GameObject, FrameStepIsClampedToAFifteenthOfASecond) {
  SetUpGame set;
  auto* host = set.game->world->entities->createEntity().get()->addComponent<AnimState>();
  set.game->frameStep(0.2);
  EXPECT_DOUBLE_EQ(set.game->frameTime, 1.0 / 15.0);
  EXPECT_DOUBLE_EQ(host->timeStep, 1.0 / 15.0) << "the systems ran with the clamped step";
  set.game->frameStep(-0.01);
  EXPECT_EQ(set.game->frameTime, 0.0);
}

TEST(GameObject, FrameStepResetsControlsAndTicksAnimations) {
  SetUpGame set;
  ecs::Entity* entity = set.game->world->entities->createEntity().get();
  auto* control = entity->addComponent<ControlState>();
  control->value = 3;
  control->flag = 1;
  auto* host = entity->addComponent<AnimState>();
  set.game->frameStep(0.05);
  EXPECT_EQ(control->value, 0);
  EXPECT_EQ(control->flag, 0);
  EXPECT_DOUBLE_EQ(host->timeStep, 0.05);
}

namespace {

// Writes a control value from inside the logic step, as a driver would.
struct Presser {
  behave::Status press() {
    control->value = 5;
    return behave::Running;
  }
  ControlState* control;
};

}  // namespace

TEST(GameObject, LogicStepWiresTheControlOnceAndResetsControlsLast) {
  SetUpGame set;
  Kocsi3D& game = *set.game;
  ASSERT_EQ(currentScene()->worlds.size(), 5u);
  for (const Scene::EntityHandle& physical : currentScene()->worlds) {
    const util::Event* solve = physical.get()->findEvent(util::typeKeyOf<EventPostSolve>());
    ASSERT_NE(solve, nullptr);
    EXPECT_EQ(solve->connections.size(), 1u) << "the solve handler on every world";
  }
  EXPECT_EQ(game.dynamicsStepper->findEvent(util::typeKeyOf<ecs::EventPreUpdate>())->connections.size(), 1u);
  EXPECT_EQ(game.dynamicsStepper->findEvent(util::typeKeyOf<ecs::EventPostUpdate>())->connections.size(), 1u);

  ecs::Entity* entity = game.world->entities->createEntity().get();
  auto* control = entity->addComponent<ControlState>();
  auto* runner = entity->addComponent<BehaviorState>();
  Presser presser{control};
  runner->lists["press"].push_back({new behave::ActionFunctor(util::bindAll(&Presser::press, &presser)), nullptr});
  ASSERT_TRUE(currentScene()->isPaused());
  game.gameControl->trigger(2);
  game.stepLogic(0.5);
  EXPECT_DOUBLE_EQ(game.frameTime, 1.0 / 15.0);
  EXPECT_DOUBLE_EQ(runner->timeStep, 1.0 / 15.0) << "the behaviour lists run";
  EXPECT_EQ(control->value, 0) << "written during the step, reset at its end";
  EXPECT_EQ(game.gameControl->triggers[2], 1) << "a paused scene keeps the flags";
  currentScene()->setPaused(false);
  game.stepLogic(-1);
  EXPECT_EQ(game.frameTime, 0.0);
  EXPECT_EQ(game.gameControl->triggers[2], 0);
}

TEST(GameObject, MessagesStoreTheTypeAndRewardTheRating) {
  Kocsi3D game("minigame");
  game.OnMessage("minigametype_minigame_TankvsZombie");
  EXPECT_EQ(game.state.typeName, "minigame_TankvsZombie");
  game.OnMessage("minigametype_");
  EXPECT_EQ(game.state.typeName, "");
  game.OnMessage("gamerewardgift");
  game.OnMessage("gamerewardgift");
  EXPECT_EQ(game.frontEnd->n_coin, 20);
  EXPECT_EQ(game.state.runValues.game_rated, 1);
  EXPECT_EQ(game.frontEnd->saveFile().saves(), 2);
}

// Both ad buttons ask the video-ad stand-in for a video: each request ends
// in its reward message to the screens.
TEST(GameObject, TheAdButtonsAskTheVideoAdComponentForAVideo) {
  cXKernel* kernel = GetKernel();
  cXEventControl* previous = kernel->m_eventControl;
  std::vector<std::string> log;
  kernel->m_eventControl = new cXEventControl(kernel);
  kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &log));
  platform::SetMessageBoxAnswer(platform::MessageBoxResult::Ok);
  testing::internal::CaptureStderr();
  size_t rewards = 0;
  {
    Kocsi3D game("minigame");
    game.OnMessage("DIALOG 4 minigame_main icon_ads_coin_button 2");
    EXPECT_EQ(game.state.adRewardKind, 1);
    game.OnMessage("DIALOG 4 minigame_main icon_ads_star_button 2");
    EXPECT_EQ(game.state.adRewardKind, 2);
    game.OnMessage("DIALOG 4 minigame_main some_other_button 2");
    EXPECT_EQ(game.state.adRewardKind, 2) << "another control is no ad button";
    // Each request's reward comes from its worker's completion.
    XThreadTask::WaitForWorkers(std::chrono::steady_clock::now() + std::chrono::seconds(60));
    XThreadTask::RunQueued(true);
    rewards = static_cast<size_t>(std::count(log.begin(), log.end(), "menu.msg:VIDEO REWARD"));
  }
  testing::internal::GetCapturedStderr();
  platform::ClearMessageBoxAnswer();
  delete kernel->m_eventControl;
  kernel->m_eventControl = previous;
  EXPECT_EQ(rewards, 2u) << "one video per ad button";
}

// Going to the background saves the player's UI settings when there is a
// store, besides the progress and the front end's file.
TEST(GameObject, GoingToTheBackgroundSavesTheSettingsStore) {
  cDialogSettings store("settings");
  store.AddStringExtension("minigame_background_check", "kept", true);
  sDialogFrameworkSettings& framework = GetDialogFrameworkSettings();
  cDialogSettings* previous = framework.store;
  {
    Kocsi3D game("minigame");
    framework.store = nullptr;
    game.OnMessage("iphone_applicationDidEnterBackground");
    EXPECT_FALSE(std::filesystem::exists(GetSaveFolder() + "settings.xml")) << "no store, no file";
    EXPECT_EQ(game.frontEnd->saveFile().saves(), 1);
    framework.store = &store;
    game.OnMessage("iphone_applicationDidEnterBackground");
    EXPECT_EQ(game.frontEnd->saveFile().saves(), 2);
  }
  framework.store = previous;
  EXPECT_TRUE(std::filesystem::exists(GetSaveFolder() + "settings.xml"));
  EXPECT_NE(store.GetLastText().find("minigame_background_check"), std::string::npos);
}

// A power-up chest taken where pickup boxes are on raises the in-game
// upgrade its value names (value mod 6; 0 is the engine).
TEST(GameObject, AChestTakenWherePickupBoxesAreOnRaisesAnUpgrade) {
  factory_support::Level level;
  factory_support::ModeScope mode("minigame_TankvsZombie");
  Kocsi3D game("minigame");
  game.renderer = new jzvrender();
  game.connectWorldFrame();
  antMenu& menu = *game.frontEnd;
  menu.carName = "tank01";
  menu.carTable().carParts["tank01"] = {{"engine", 1, 5}};
  menu.upgrades().carRebuildHook = [] {};
  const EntityHandle chest = level.world->entities->createEntity();
  chest.get()->addComponent<extraProperties>()->value1 = 6;
  game.renderer->onExtraCollectable(chest.get());
  EXPECT_EQ(menu.findCarPart("tank01", "engine")->actitem, 2);
  modeSettings().pickupBoxes = 0;
  game.renderer->onExtraCollectable(chest.get());
  EXPECT_EQ(menu.findCarPart("tank01", "engine")->actitem, 2) << "no pickup boxes, no upgrade";
}

TEST(GameObject, EnvironmentColours) {
  struct Case {
    int32_t environment, red, green, blue;
  };
  for (const Case& c : {Case{0, 81, 106, 16}, Case{3, 227, 206, 189}, Case{13, 227, 206, 189}, Case{19, 50, 71, 28},
                        Case{25, 10, 10, 30}}) {
    const EnvironmentColour colour = environmentColour(c.environment);
    EXPECT_EQ(colour.red, c.red) << c.environment;
    EXPECT_EQ(colour.green, c.green) << c.environment;
    EXPECT_EQ(colour.blue, c.blue) << c.environment;
  }
}

TEST(GameObject, OnlyTheFirstInitAfterALeaveSetsUp) {
  SetUpGame set;
  Scene* scene = currentScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->worlds.size(), 5u);
  DynamicsStepper* stepper = set.game->dynamicsStepper.get();
  const size_t groups = set.game->levelGroups.size();
  EXPECT_EQ(groups, 180u + 6u + 6u + 2u);
  EXPECT_EQ(scene->terrain().terrainProfile.knots, 50);
  set.game->Init();
  EXPECT_EQ(currentScene(), scene);
  EXPECT_EQ(set.game->dynamicsStepper.get(), stepper);
  EXPECT_EQ(set.game->levelGroups.size(), groups);
  set.game->Leave();
  set.game->Init();
  EXPECT_NE(set.game->dynamicsStepper.get(), stepper);
  EXPECT_EQ(currentScene()->worlds.size(), 5u);
}

TEST(GameObject, TearDownSendsNoEntityEventsAndClearsThePointers) {
  auto set = std::make_unique<SetUpGame>();
  int destroyed = 0;
  ecs::EventEntityDestroyed::Handler count;
  util::bindFirst(
      +[](int* n, ecs::World*, ecs::Entity*) { ++*n; }, &destroyed, count);
  const auto link = set->game->world->connect<ecs::EventEntityDestroyed>(count);
  set->game.reset();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(currentGame(), nullptr);
  EXPECT_EQ(currentScene(), nullptr);
}

TEST(GameObject, TheBackgroundItemIsInsetOnceUntilItsAtlasComesAgain) {
  sAtlasItem item;
  item.uLeft = 0.0f;
  item.vTop = 0.0f;
  item.uRight = 1.0f;
  item.vBottom = 0.5f;
  AtlasInsetRecord record;
  EXPECT_TRUE(insetAtlasItemOnce(item, 10.0f, 200.0f, 100.0f, record));
  EXPECT_FLOAT_EQ(item.uLeft, 0.05f);
  EXPECT_FLOAT_EQ(item.vTop, 0.1f);
  EXPECT_FLOAT_EQ(item.uRight, 0.95f);
  EXPECT_FLOAT_EQ(item.vBottom, 0.4f);
  EXPECT_FALSE(insetAtlasItemOnce(item, 10.0f, 200.0f, 100.0f, record)) << "a second Init shrinks nothing";
  EXPECT_FLOAT_EQ(item.uLeft, 0.05f);
  // The atlas read again: the same item holds its full rectangle.
  item.uLeft = 0.0f;
  item.vTop = 0.0f;
  item.uRight = 1.0f;
  item.vBottom = 0.5f;
  EXPECT_TRUE(insetAtlasItemOnce(item, 10.0f, 200.0f, 100.0f, record));
  EXPECT_FLOAT_EQ(item.uRight, 0.95f);
  EXPECT_FALSE(insetAtlasItemOnce(item, 10.0f, 0.0f, 100.0f, record)) << "no texture size, no inset";
}
