// The rules' game over on the game object: the swallow a restart arms, and
// a paused run that reports nothing.
#include <gtest/gtest.h>

#include "../factory_support.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

using namespace zqv;

namespace {

TEST(GameOver, ARestartSwallowsTheNextGameOverOnly) {
  Kocsi3D game("minigame");
  game.gameOver(-1);
  game.gameOver(3);
  EXPECT_EQ(game.frontEnd->lastResult, -1) << "nothing reported";
  EXPECT_EQ(game.frontEnd->restartDelay, 5.0f);
  game.gameOver(3);
  EXPECT_EQ(game.frontEnd->lastResult, 1);
  EXPECT_EQ(game.frontEnd->lastType, 3);
  game.gameOver(1);
  EXPECT_EQ(game.frontEnd->lastResult, 0);
  EXPECT_EQ(game.frontEnd->lastType, 1);
}

TEST(GameOver, AGameOverWhilePausedReportsNothing) {
  factory_support::ModeScope mode{"minigame_HillClimb6"};
  Kocsi3D game("minigame");
  game.Init();
  ASSERT_TRUE(currentScene()->isPaused());
  game.gameOver(3);
  EXPECT_EQ(game.frontEnd->lastResult, -1);
  EXPECT_GT(game.frontEnd->restartDelay, 0.0f);
}

}  // namespace
