// The player command: slots 0 to 3 of both rings, one per player; turns
// save the leaving player's game and bring back the next one's.
#include <gtest/gtest.h>

#include <string>

#include "script/lamps.h"
#include "script/mesh_events.h"
#include "script/script_rewind.h"
#include "script/script_test_support.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;
using tablephy_test::Near;

namespace {

std::string Player(const std::string& children) { return "<do type=\"player\">" + children + "</do>"; }

class PlayerCommands : public ScriptFixture {
 protected:
  PlayerCommands() {
    Load(Event("standard", "reset", Player("<reset/>")) + Event("standard", "next", Player("<next/>")) +
         Event("standard", "next4", Player("<next/><next/><unknown/><next/><next/>")) +
         Event("standard", "info", Player("<getInfo/>")) + Event("standard", "last", Player("<getLastPlayer/>")) +
         Event("standard", "count", Add("count")));
    script->setPhysics(&world);
    world.setGravity({0, 0, 0});
    ball = Ball("ball0");
    ball->setPosition({1, 1, 1});
  }
  void Fire(const char* event) { script->callEvent(event, nullptr, nullptr); }
  // The variable as the slot's script entry holds it.
  int32_t Saved(int32_t slot, const std::string& name) {
    return script->getScriptRecord()->getEntry(slot)->getReplay().getVariableCopy()->Get(name)->GetInt();
  }

  BPhysis_Object* ball = nullptr;
};

TEST_F(PlayerCommands, ResetFillsEverySlotWithItsOwnPlayer) {
  Var("playerNumber")->SetInt(3);
  Var("score")->SetInt(5);
  Fire("reset");
  EXPECT_EQ(Int("currentPlayer"), 0) << "the game goes on as player 0";
  EXPECT_EQ(Int("score"), 5);
  for (int32_t slot = 1; slot < 4; ++slot) EXPECT_EQ(Saved(slot, "currentPlayer"), slot);
  ASSERT_NE(script->getPhysicsRecord(), nullptr);
  EXPECT_FALSE(script->getPhysicsRecord()->getEntry(3)->getState()->objects.empty());

  // Slot 2 comes back as player 2's game, with the ball where it was.
  ball->setPosition({9, 9, 9});
  Var("score")->SetInt(80);
  Var("currentPlayer")->SetInt(1);
  Fire("next");
  EXPECT_EQ(Int("currentPlayer"), 2);
  EXPECT_EQ(Int("score"), 5);
  EXPECT_TRUE(Near(Position(ball), {1, 1, 1}));
  EXPECT_EQ(Saved(1, "score"), 80) << "the leaving player's slot";
}

TEST_F(PlayerCommands, TurnsKeepEachPlayersGame) {
  Var("playerNumber")->SetInt(2);
  Fire("reset");
  // Each player in turn adds their number plus one and moves the ball out
  // by as much: after two rounds each has twice their own.
  for (int32_t turn = 0; turn < 6; ++turn) {
    const int32_t player = turn % 3;
    ASSERT_EQ(Int("currentPlayer"), player) << "turn " << turn;
    const int32_t expected = turn < 3 ? 0 : player + 1;
    EXPECT_EQ(Int("score"), expected) << "player " << player;
    EXPECT_TRUE(Near(Position(ball), {1.0f + static_cast<float>(expected), 1, 1})) << "player " << player;
    Var("score")->Add(player + 1);
    ball->setPosition({1.0f + static_cast<float>(Int("score")), 1, 1});
    Var("eTilt")->SetInt(1);
    Fire("next");
    EXPECT_EQ(Int("eTilt"), 0) << "a new turn starts untilted";
  }
}

TEST_F(PlayerCommands, NextFromTheLastPlayerGoesBackToTheFirst) {
  Var("playerNumber")->SetInt(1);
  Fire("reset");
  Var("score")->SetInt(7);
  Fire("next");
  ASSERT_EQ(Int("currentPlayer"), 1);
  Var("score")->SetInt(42);
  Fire("next");
  EXPECT_EQ(Int("currentPlayer"), 0);
  EXPECT_EQ(Int("score"), 7);
  EXPECT_EQ(Saved(1, "score"), 42);
  EXPECT_EQ(Saved(1, "currentPlayer"), 1);
  EXPECT_EQ(script->getScriptRecord()->currentFrame, 0);
  EXPECT_EQ(script->getPhysicsRecord()->currentFrame, 0);
}

TEST_F(PlayerCommands, FourNextsVisitEveryPlayerAndComeBack) {
  Var("playerNumber")->SetInt(3);
  Fire("reset");
  Var("score")->SetInt(10);
  Fire("next4");
  EXPECT_EQ(Int("currentPlayer"), 0);
  EXPECT_EQ(Int("score"), 10);
  for (int32_t slot = 1; slot < 4; ++slot) EXPECT_EQ(Saved(slot, "currentPlayer"), slot) << "saved on leaving";
}

TEST_F(PlayerCommands, NoTurnForOnePlayerOrWhileLamp100Flashes) {
  Fire("reset");
  Var("eTilt")->SetInt(1);
  Var("score")->SetInt(3);
  for (int32_t players : {0, -1}) {
    Var("playerNumber")->SetInt(players);
    Fire("next");
    EXPECT_EQ(Int("currentPlayer"), 0);
    EXPECT_EQ(Int("score"), 3);
    EXPECT_EQ(Int("eTilt"), 1);
  }

  Var("playerNumber")->SetInt(1);
  script->getLamps()->setStatus(100, LAMPS_FLASHING);
  Fire("next");
  EXPECT_EQ(Int("currentPlayer"), 0);
  EXPECT_EQ(Int("eTilt"), 1);
  EXPECT_EQ(Saved(0, "score"), 0) << "nothing saved either";
  script->getLamps()->setStatus(100, LAMPS_ON);
  Fire("next");
  EXPECT_EQ(Int("currentPlayer"), 1);
  EXPECT_EQ(Int("eTilt"), 0);
}

TEST_F(PlayerCommands, LastPlayerAndGetInfo) {
  Var("playerNumber")->SetInt(2);
  for (int32_t current : {0, 1, 2, 3}) {
    Var("currentPlayer")->SetInt(current);
    Var("lastPlayer")->SetInt(7);
    Fire("last");
    EXPECT_EQ(Int("lastPlayer"), current == 2 ? 1 : 0) << "player " << current;
  }
  EXPECT_TRUE(script->getScriptRecord()->getEntry(2)->getReplay().isEmpty()) << "getLastPlayer saves nothing";

  Var("currentPlayer")->SetInt(2);
  Var("score")->SetInt(900);
  Fire("info");
  EXPECT_EQ(Int("lastPlayer"), 1);
  EXPECT_EQ(Saved(2, "score"), 900);
  EXPECT_FALSE(script->getPhysicsRecord()->getEntry(2)->getState()->objects.empty());

  // Players past the slots share the last one.
  Var("currentPlayer")->SetInt(6);
  Var("score")->SetInt(901);
  Fire("info");
  EXPECT_EQ(Int("lastPlayer"), 0);
  EXPECT_EQ(Saved(3, "score"), 901);
}

TEST_F(PlayerCommands, ATurnPassedFromAnAlwaysRecordEndsThatWalk) {
  XMLEventMeshEvent always;
  always.type = MESHEVENT_DELAY;  // met on every processing
  always.name = "next";
  script->getMeshEvents()->addAlways(always);
  always.name = "count";
  script->getMeshEvents()->addAlways(always);
  Var("playerNumber")->SetInt(1);
  Fire("reset");
  script->getMeshEvents()->process(0.0f);
  EXPECT_EQ(Int("currentPlayer"), 1);
  EXPECT_EQ(Int("count"), 0) << "the replaced list is not walked on";
  EXPECT_EQ(script->getMeshEvents()->getAlwaysCount(), 2u);
}

TEST_F(PlayerCommands, WithoutAWorldOnlyTheScriptTakesTurns) {
  script->setPhysics(nullptr);
  EXPECT_EQ(script->getPhysicsRecord(), nullptr);
  Var("playerNumber")->SetInt(1);
  Fire("reset");
  Var("score")->SetInt(4);
  Fire("next");
  EXPECT_EQ(Int("currentPlayer"), 1);
  EXPECT_EQ(Int("score"), 0);
  Fire("next");
  EXPECT_EQ(Int("score"), 4);
}

}  // namespace
