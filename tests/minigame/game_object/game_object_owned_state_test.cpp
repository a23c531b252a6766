// What the game object and the kernel own in place of process-exit statics:
// the state tables go with the game object; the mode settings outlive the
// front ends and game objects, so a new front end starts on the last mode.
#include <gtest/gtest.h>

#include "minigame/car_ai/car_ai_states.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"

using namespace zqv;

namespace {

TEST(GameObjectOwnedState, TheGameObjectsEndDeletesTheStateTablesAndALaterMachineMakesThemAgain) {
  ai3::Nitroing::initTable();
  ASSERT_NE(ai3::Nitroing::table, nullptr);
  { Kocsi3D game("minigame"); }
  EXPECT_EQ(ai3::Nitroing::table, nullptr);
  EXPECT_EQ(dfsm::StateMachineManager::deleters, nullptr);
  ai3::Nitroing::initTable();
  ASSERT_NE(ai3::Nitroing::table, nullptr);
  EXPECT_FALSE(ai3::Nitroing::table->transitions.empty()) << "the transitions are defined again";
}

// A game object deleted while in play (its screen closed without leaving it)
// took the scene and systems with it: the next one must set up again.
TEST(GameObjectOwnedState, AGameObjectEndedWithoutLeavingLetsTheNextOneSetUpAgain) {
  {
    Kocsi3D game("minigame");
    game.state.setUpPending = false;  // as after a full set-up
  }
  const Kocsi3D next("minigame");
  EXPECT_TRUE(next.state.setUpPending);
}

TEST(GameObjectOwnedState, AModeChosenOnAGoneMenuCarriesOverToTheNextGameObject) {
  {
    antMenu menu;
    menu.selectMinigame("minigame_TuningMasters");
  }
  EXPECT_EQ(modeSettings().mode, 3) << "no front end left, the settings stay";
  {
    Kocsi3D game("minigame");
    EXPECT_EQ(game.frontEnd->trackStart, 2300) << "the new front end starts on mode 3";
    game.frontEnd->selectMinigame("minigame_FlyRacer");
  }
  {
    Kocsi3D game("minigame");
    EXPECT_EQ(modeSettings().mode, 4);
    EXPECT_EQ(game.frontEnd->trackStart, 0);
    game.frontEnd->selectMinigame("minigame_TankvsZombie");
  }
}

}  // namespace
