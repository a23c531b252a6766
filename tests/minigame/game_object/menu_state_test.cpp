// The minigame's menu handlers and buttons: level buttons and their seeds,
// restart, pause and resume, quit and the driving buttons.
#include "minigame/game_object/menu_state.h"

#include <gtest/gtest.h>

#include <string>

#include "../factory_support.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"
#include "ui/dialog_callbacks.h"

using namespace zqv;

namespace {

// A game object with its full set-up and no kernel services.
struct SetUpMenuGame {
  explicit SetUpMenuGame(const char* type = "minigame_HillClimb6") : mode{type} { game->Init(); }
  SetUpMenuGame(const SetUpMenuGame&) = delete;
  SetUpMenuGame& operator=(const SetUpMenuGame&) = delete;

  factory_support::ModeScope mode{"minigame_HillClimb6"};
  std::unique_ptr<Kocsi3D> game = std::make_unique<Kocsi3D>("minigame");
};

}  // namespace

TEST(MenuButtons, LevelButtonsStartTheirLevelWithTheGroupsSeed) {
  SetUpMenuGame set;
  Kocsi3D& game = *set.game;
  EXPECT_FALSE(game.onLevelButton("button")) << "six characters are no level button";
  currentScene()->levelFlow().levelGroup = "lvl_3";
  game.getLevelGroup("lvl_3")[0].locked = 1;
  EXPECT_TRUE(game.onLevelButton("button1")) << "a locked level starts all the same";
  uint32_t expected = 4181;
  for (char c : std::string("lvl_30")) expected = expected * 33u + static_cast<unsigned char>(c);
  EXPECT_EQ(levelSeedOf("lvl_3"), expected);
  EXPECT_EQ(static_cast<uint32_t>(game.getLevelGroup("lvl_3")[0].seed), expected);
  EXPECT_EQ(static_cast<uint32_t>(game.frontEnd->frameStep().groupSeeds[0]), expected);
  EXPECT_TRUE(game.state.extRenderDone);
  game.onLevelButton("button1");
  EXPECT_EQ(static_cast<uint32_t>(game.getLevelGroup("lvl_3")[0].seed), expected) << "the same at every start";

  game.registerLevelGroup("quick_1", 1, RuleFactory());
  currentScene()->levelFlow().levelGroup = "quick_1";
  SetRandomSeed(1);
  game.onLevelButton("button1");
  const int32_t first = game.getLevelGroup("quick_1")[0].seed;
  game.onLevelButton("button1");
  EXPECT_NE(game.getLevelGroup("quick_1")[0].seed, first) << "a quick group is seeded at random";
}

TEST(MenuButtons, RestartSwallowsTheEndingRunsGameOver) {
  SetUpMenuGame set;
  Kocsi3D& game = *set.game;
  currentScene()->run.finished = true;
  currentScene()->run.bonusActive = true;
  MenuState::ingameMenu("ingame_pause_dialog", "restart");
  EXPECT_FALSE(game.state.swallowGameOver) << "no -1 for a finished run";
  EXPECT_EQ(game.frontEnd->frameStep().restartMarker, 1);

  currentScene()->run.finished = false;
  currentScene()->run.bonusActive = true;
  game.frontEnd->extratime = 150;
  MenuState::ingameMenu("ingame_pause_dialog", "restart_button");
  EXPECT_FALSE(currentScene()->run.bonusActive);
  EXPECT_DOUBLE_EQ(currentScene()->ruleValues().timeLimit, 45.0) << "the front end's limit of a mode-2 run";
}

TEST(MenuButtons, PauseResumeQuitAndDriving) {
  SetUpMenuGame set;
  Kocsi3D& game = *set.game;
  MenuState::ingameMenu("hud", "pause_button");
  EXPECT_TRUE(currentScene()->isPaused());
  MenuState::ingameMenu("ingame_pause_dialog", "continue_button");
  EXPECT_FALSE(currentScene()->isPaused());

  int backs = 0;
  RegisterDialogCallback("back2menu", [&backs] { ++backs; });
  game.frontEnd->frameStep().restartMarker = 1;
  MenuState::ingameMenu("gameover", "gameover_quit_button");
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(game.frontEnd->frameStep().restartMarker, 0);
  MenuState::ingameMenu("gameover", "unknown_button");
  EXPECT_EQ(backs, 1);
  UnregisterDialogCallback("back2menu");
  MenuState::ingameMenu("gameover", "gameover_quit_button");
  EXPECT_EQ(backs, 1) << "nothing runs without a registered callback";

  for (int32_t& raised : game.gameControl->triggers) raised = 0;
  MenuState::ingameMenu("hud", "turbo");
  MenuState::ingameMenu("hud", "ingame_jump");
  EXPECT_EQ(game.gameControl->triggers[0], 1);
  EXPECT_EQ(game.gameControl->triggers[1], 0);
  EXPECT_EQ(game.gameControl->triggers[3], 1);
  EXPECT_EQ(game.frontEnd->frameStep().jumpPressed, 1);
}

TEST(MenuButtons, RestartAndLevelButtonsRemoveTheLevelsPickupsAndZombies) {
  const struct {
    const char* name;
    void (*press)(Kocsi3D&);
  } presses[] = {{"restart", [](Kocsi3D&) { MenuState::ingameMenu("ingame_pause_dialog", "restart"); }},
                 {"level button", [](Kocsi3D& game) { game.onLevelButton("button1"); }}};
  for (const auto& press : presses) {
    SetUpMenuGame set;
    ecs::EntityManager& entities = *set.game->world->entities;
    const Scene::EntityHandle pickup = entities.createEntity();
    pickup.get()->addComponent<RigidBody>();
    pickup.get()->addComponent<Collectable>(uint8_t{1});
    const Scene::EntityHandle zombie = entities.createEntity();
    zombie.get()->addComponent<EntityInfo>("zombie");
    zombie.get()->addComponent<CarInfo>();
    press.press(*set.game);
    EXPECT_EQ(pickup.get(), nullptr) << press.name;
    EXPECT_EQ(zombie.get(), nullptr) << press.name;
  }
}

TEST(RunReset, MeteorsFallInTheTrailerModesFrameAndGoWithTheNextReset) {
  SetUpMenuGame set("minigame_carTrailer");
  antMenu& menu = *set.game->frontEnd;
  Scene& scene = *currentScene();
  menu.resetgame(1);
  EXPECT_EQ(scene.meteorsPart().bigMeteors, 1);
  EXPECT_EQ(scene.meteorsPart().meteorClock, 5.0f);
  scene.setPaused(false);
  menu.state().levelStarted = 1;
  SetRandomSeed(7);
  for (int32_t frame = 0; frame < 2000 && scene.meteorsPart().meteors.empty(); ++frame) menu.updateInGame(1, 0.1f);
  ASSERT_FALSE(scene.meteorsPart().meteors.empty()) << "no meteor fell";
  const Scene::EntityHandle meteor = scene.meteorsPart().meteors.front();
  menu.resetgame(1);
  EXPECT_TRUE(scene.meteorsPart().meteors.empty());
  EXPECT_EQ(meteor.get(), nullptr);
  EXPECT_EQ(scene.meteorsPart().meteorTimer, 0.0);
}

TEST(RunReset, TheTransientEntitiesGo) {
  SetUpMenuGame set;
  ecs::EntityManager& entities = *set.game->world->entities;
  const Scene::EntityHandle shootable = entities.createEntity();
  shootable.get()->addComponent<extraShootable>();
  const Scene::EntityHandle deletable = entities.createEntity();
  deletable.get()->addComponent<extraDeletable>();
  set.game->frontEnd->resetgame(1);
  EXPECT_EQ(shootable.get(), nullptr);
  EXPECT_EQ(deletable.get(), nullptr);
}

TEST(MenuButtons, LevelButtonsHandTheDifficultyFactorToTheLevelsTerrain) {
  const struct {
    const char* type;
    const char* slope;
    float mode7Factor;
  } cases[] = {{"minigame_HillClimb6", "slope: 2.060000e-01", 0.0f},
               {"minigame_uphillTractor", "slope: 5.000000e-01", 0.12f}};
  for (const auto& c : cases) {
    SetUpMenuGame set(c.type);
    set.game->frontEnd->sellevel2 = 1;
    testing::internal::CaptureStdout();
    set.game->onLevelButton("button1");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(c.slope), std::string::npos) << c.type;
    EXPECT_FLOAT_EQ(currentScene()->frontEndValues().mode7Factor, c.mode7Factor) << c.type;
  }
}
