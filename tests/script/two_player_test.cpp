// Two players on one table in a stepping world, driven by the two-player
// test script: turns pass when the last ball drains, each player starts
// from the game's first state and finds their own game again when the turn
// comes back.
#include <gtest/gtest.h>

#include <string>

#include "script/lamps.h"
#include "script/script_rewind.h"
#include "script/script_test_support.h"
#include "script/table_model_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;
using tablephy_test::Near;

namespace {

// A flat table (y up): the lane's ball start, a target and a lock side by
// side up the field, the lock's resting place, the drain across the lower
// end; three balls.
class TwoPlayers : public ScriptFixture {
 protected:
  TwoPlayers() {
    AddSourceFiles(ZQV_SCRIPT_TEST_DATA, {"two_player_events.xml", "two_player_point.xml"});
    world.setSubsteps(6);
    world.setTimeScale(1.2);
    world.setGravity({0, -100, 0});
    cObjectEntry* table = model.Object("table");
    model.Box(table, "playfield", {-20, -1, -40}, {20, 0, 40}, MESH_PHYSICS_STATIC, &world);
    model.Box(table, "ballstart", {14.5f, 0.5f, -30.5f}, {15.5f, 1.5f, -29.5f});  // markers: no physics
    model.Box(table, "lockspot", {9.5f, 0.5f, 29.5f}, {10.5f, 1.5f, 30.5f});
    model.Box(table, "target", {-6, 0, 20}, {-4, 3, 22}, MESH_PHYSICS_STATIC, &world);
    model.Box(table, "lock", {4, 0, 20}, {6, 2, 22}, MESH_PHYSICS_DETECTOR, &world);
    model.Box(table, "drain", {-20, 0, -40}, {10, 2, -36}, MESH_PHYSICS_DETECTOR, &world);

    script = std::make_unique<XMLEventBase>(kernel, "two_player");
    script->setPhysics(&world);
    GiveBalls(balls);
    script->resetGameVariables();
  }

  void Roll(BPhysis_Object* ball, const VECTOR3& from, const VECTOR3& velocity, float seconds) {
    ball->setPosition(from);
    ball->setLinearVelocity(velocity);
    RunFrames(seconds);
  }
  void Drain(BPhysis_Object* ball, float seconds) { Roll(ball, {0, 1, -38}, {0, 0, 0}, seconds); }
  int32_t Lamp(int32_t index) { return script->getLamps()->getStatus(index); }
  int32_t Usage(int slot) { return Int("ball_usage[" + std::to_string(slot) + "]"); }

  TableModel model;  // before the script, which copies the object manager
  BPhysis_Object* balls[3] = {};
  const VECTOR3 lane{15, 1, -30};
};

TEST_F(TwoPlayers, EachPlayerFindsTheirGameWhenTheTurnComesBack) {
  script->callEvent("NEW_GAME", nullptr, nullptr);
  ASSERT_EQ(Int("currentPlayer"), 0);
  EXPECT_TRUE(Near(Position(balls[0]), lane));

  // Player 0 hits the target, locks the ball and plays the next one.
  Roll(balls[0], {-5, 1, 14}, {0, 0, 40}, 0.4f);
  EXPECT_EQ(Int("score"), 500);
  EXPECT_EQ(Lamp(1), LAMPS_ON);
  Roll(balls[0], {5, 1, 14}, {0, 0, 40}, 0.4f);
  EXPECT_EQ(Int("ball_captive_ball[0]"), 1);
  EXPECT_EQ(Lamp(2), LAMPS_FLASHING);
  EXPECT_EQ(Usage(1), 0) << "ball 1 served";
  EXPECT_TRUE(Near(Position(balls[1]), lane, 0.05f));

  // Ball 1 drains; while the turn is about to pass, player 0's table is:
  Drain(balls[1], 0.5f);
  ASSERT_EQ(Int("currentPlayer"), 0);
  const VECTOR3 locked = Position(balls[0]);
  EXPECT_TRUE(Near(locked, {10, 1, 30}, 0.05f)) << "resting in the lock";
  const VECTOR3 spare = Position(balls[2]);
  const float flashTimer = script->getLamps()->getLamp(2)->timer;

  // Player 1 starts from the game's first state, with the first free ball.
  RunFrames(0.6f);
  ASSERT_EQ(Int("currentPlayer"), 1);
  EXPECT_EQ(Int("score"), 0);
  EXPECT_EQ(Int("eBall"), 1);
  EXPECT_EQ(Int("lockLit"), 1);
  EXPECT_EQ(Lamp(1), LAMPS_OFF);
  EXPECT_EQ(Lamp(2), LAMPS_OFF);
  EXPECT_EQ(Int("ball_captive_ball[0]"), 0);
  EXPECT_EQ(Usage(0), 0);
  EXPECT_EQ(Usage(1), 1);
  EXPECT_TRUE(Near(Position(balls[0]), lane, 0.05f)) << "player 0's locked ball is player 1's first";

  // Player 1 scores once and loses the ball.
  Roll(balls[0], {-5, 1, 14}, {0, 0, 40}, 0.4f);
  EXPECT_EQ(Int("score"), 500);
  EXPECT_EQ(Lamp(1), LAMPS_ON);
  Drain(balls[0], 1.2f);

  // Player 0 again: score, lamps, the locked and the spare ball as they
  // were, and their second ball in the lane.
  ASSERT_EQ(Int("currentPlayer"), 0);
  EXPECT_EQ(Int("score"), 500);
  EXPECT_EQ(Int("eBall"), 2);
  EXPECT_EQ(Int("lockLit"), 0);
  EXPECT_EQ(Lamp(1), LAMPS_ON);
  EXPECT_EQ(Lamp(2), LAMPS_FLASHING);
  EXPECT_EQ(script->getLamps()->getLamp(2)->timer, flashTimer);
  EXPECT_EQ(Int("ball_captive_ball[0]"), 1);
  EXPECT_TRUE(Near(Position(balls[0]), locked, 0.05f));
  EXPECT_TRUE(Near(Position(balls[2]), spare, 0.05f));
  EXPECT_EQ(Usage(1), 0) << "served again";
  EXPECT_TRUE(Near(Position(balls[1]), lane, 0.05f));

  // Player 1's game waits in its slot.
  XMLEventBase_Replay& slot1 = script->getScriptRecord()->getEntry(1)->getReplay();
  EXPECT_EQ(slot1.getVariableCopy()->Get("score")->GetInt(), 500);
  EXPECT_EQ(slot1.getVariableCopy()->Get("eBall")->GetInt(), 2);
  EXPECT_EQ(slot1.getVariableCopy()->Get("currentPlayer")->GetInt(), 1);

  // Two more balls each end the game.
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_EQ(Int("currentPlayer"), turn % 2) << "turn " << turn;
    Drain(Usage(0) == 0 && Int("ball_captive_ball[0]") == 0 ? balls[0] : balls[1], 1.2f);
  }
  EXPECT_EQ(script->getRoot(), "over");
}

}  // namespace
