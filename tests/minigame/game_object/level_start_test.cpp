// What a level start and a restart clear and read: the rockets go, the
// current track's ghost is read; the car row again on "upgrade_index"; the
// editor's track through prepareTrack.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../factory_support.h"
#include "fs/fs_test_support.h"
#include "minigame/components/object_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/game_object/menu_state.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"

using namespace zqv;

namespace {

// A game object with its full set-up and no kernel services.
struct StartedGame {
  StartedGame() { game->Init(); }
  StartedGame(const StartedGame&) = delete;
  StartedGame& operator=(const StartedGame&) = delete;

  ecs::Entity* named(const char* name, bool car) {
    ecs::Entity* entity = game->world->entities->createEntity().get();
    entity->addComponent<EntityInfo>(name);
    if (car) entity->addComponent<CarInfo>();
    return entity;
  }

  fstest::TempHome home;
  factory_support::ModeScope mode{"minigame_HillClimb6"};
  std::unique_ptr<Kocsi3D> game = std::make_unique<Kocsi3D>("minigame");
};

}  // namespace

TEST(LevelStart, ALevelButtonAndARestartDestroyTheRocketsAndReadTheGhost) {
  StartedGame set;
  Kocsi3D& game = *set.game;
  currentScene()->levelFlow().levelGroup = "lvl_1";
  game.trackTable["hill300"].resize(1);
  std::ofstream(set.home.Save("hill300_track_1.dat")) << "7 1 2 3 4 5 6 7 8 9 10 11 12";
  Scene::EntityHandle rocket(set.named("rocket", true));
  Scene::EntityHandle named(set.named("rocket", false));
  Scene::EntityHandle other(set.named("car", true));
  ASSERT_TRUE(game.onLevelButton("button1"));
  EXPECT_EQ(rocket.get(), nullptr);
  EXPECT_NE(named.get(), nullptr) << "only cars named rocket";
  EXPECT_NE(other.get(), nullptr);
  ASSERT_EQ(game.trackTable["hill300"][0].ghostSamples.size(), 1u);
  EXPECT_EQ(game.trackTable["hill300"][0].ghostSamples[0].stamp, 7);

  Scene::EntityHandle second(set.named("rocket", true));
  game.trackTable["hill300"][0].ghostSamples.clear();
  MenuState::ingameMenu("ingame_pause_dialog", "restart");
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(game.trackTable["hill300"][0].ghostSamples.size(), 1u) << "the restart reads the ghost again";
}

TEST(LevelStart, UpgradeIndexAppliesTheCurrentCarsRowOnlyForANumber) {
  StartedGame set;
  currentScene()->carDefinitions.resize(1);
  currentScene()->carDefinitions[0].name = "nocar";
  currentScene()->currentCar = 0;
  testing::internal::CaptureStdout();
  MenuState::outGameMenu("upgrade_index", "x");
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("car not found"), std::string::npos);
  testing::internal::CaptureStdout();
  MenuState::outGameMenu("upgrade_index", "3");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("car not found nocar"), std::string::npos)
      << "the row is looked up in the front end's car list";
}

TEST(LevelStart, PrepareTrackSeedsFromTheFrontEndAndReturnsTheGeneratorsValue) {
  StartedGame set;
  Kocsi3D& game = *set.game;
  game.frontEnd->sellevel2 = 2;
  game.frontEnd->selectedCar = 1;
  // The generator's value: the current ground's first new sample, further
  // along with each stretch it adds.
  const int32_t first = game.prepareTrack();
  EXPECT_GT(first, 0);
  EXPECT_EQ(game.frontEnd->levelSeed, 2345 + 823 * 2);
  EXPECT_GT(game.prepareTrack(), first);
}
