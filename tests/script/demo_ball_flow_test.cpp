// The demo script's ball flow in a stepping world: a new game puts a ball
// at the foot of the shooter lane, the plunger sends it up, bumpers kick it
// away and the drain parks it and brings the next one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/script_test_support.h"
#include "script/table_model_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;
using tablephy_test::Near;

namespace {

// A flat table (y up) named as the demo model names its meshes: the sheet,
// the ball start in the lane, a bumper in the middle and the drain across
// the lower end; three balls.
class DemoBallFlow : public ScriptFixture {
 protected:
  DemoBallFlow() {
    AddDemoScript();
    world.setSubsteps(6);
    world.setTimeScale(1.2);
    world.setGravity({0, -100, 0});
    cObjectEntry* demo = model.Object("demo");
    model.Box(demo, "playfield", {-20, -1, -40}, {20, 0, 40}, MESH_PHYSICS_STATIC, &world);
    model.Box(demo, "ballstart", {14.5f, 0.5f, -30.5f}, {15.5f, 1.5f, -29.5f});  // a marker: no physics
    model.Box(demo, "bumper1", {-1, 0, 9}, {1, 3, 11}, MESH_PHYSICS_STATIC, &world);
    model.Box(demo, "drain", {-20, 0, -40}, {10, 2, -36}, MESH_PHYSICS_DETECTOR, &world);

    script = std::make_unique<XMLEventBase>(kernel, "script/demo/demo");
    script->setPhysics(&world);
    GiveBalls(balls);
    // What the table does when it has loaded.
    script->resetGameVariables();
  }

  int Usage(int slot) { return Int("ball_usage[" + std::to_string(slot) + "]"); }
  void Fire(const char* event) { script->callEvent(event, nullptr, nullptr); }

  TableModel model;  // before the script, which copies the object manager
  BPhysis_Object* balls[3] = {};
};

TEST_F(DemoBallFlow, NewGamePlungerDrainAndTheNextBall) {
  Fire("NEW_GAME");
  EXPECT_EQ(Usage(0), 0);
  EXPECT_EQ(Usage(1), 1);
  EXPECT_EQ(Usage(2), 1);
  EXPECT_TRUE(Near(Position(balls[0]), {15, 1, -30}));
  EXPECT_EQ(Int("ballInLane"), 1);
  EXPECT_EQ(Int("eManualBallOut"), 1);
  EXPECT_EQ(Int("BallCounter"), 1);
  RunFrames(0.5f);
  EXPECT_TRUE(Near(Position(balls[0]), {15, 1, -30}, 0.05f)) << "it waits in the lane";

  // Pulled back three times: 15 more than the base speed of 130.
  for (int i = 0; i < 3; ++i) Fire("kilovo_hatra");
  EXPECT_EQ(Int("plungerPower"), 15);
  Fire("kilovo_elore");
  EXPECT_TRUE(Near(Velocity(balls[0]), {0, 0, 145}, 1e-3f));
  EXPECT_EQ(Int("ballInLane"), 0);
  EXPECT_EQ(Int("eManualBallOut"), 0);
  EXPECT_EQ(Int("plungerPower"), 0);
  RunFrames(0.2f);
  EXPECT_GT(Position(balls[0]).z, -30.0f + 15.0f) << "up the lane";
  // Once the ball has left, the plunger does nothing.
  const VECTOR3 flying = Velocity(balls[0]);
  Fire("kilovo_elore");
  EXPECT_TRUE(Near(Velocity(balls[0]), flying));

  // Into the drain: parked at once, the next ball two seconds later.
  balls[0]->setPosition({0, 1, -38});
  balls[0]->setLinearVelocity({0, 0, 0});
  RunFrames(0.1f);
  EXPECT_EQ(Usage(0), 1);
  EXPECT_LT(Position(balls[0]).y, -50.0f) << "held below the table";
  RunFrames(1.7f);
  EXPECT_EQ(Usage(0), 1) << "not before its delay";
  EXPECT_EQ(Int("eBall"), 1);
  RunFrames(0.4f);
  EXPECT_EQ(Int("eBall"), 2);
  EXPECT_EQ(Int("currentPlayer"), 0) << "alone, the player keeps the turn";
  EXPECT_EQ(Usage(0), 0);
  EXPECT_TRUE(Near(Position(balls[0]), {15, 1, -30}, 0.05f));
  EXPECT_EQ(Int("ballInLane"), 1);

  // Without any pull it still leaves, at 130.
  Fire("kilovo_elore");
  EXPECT_TRUE(Near(Velocity(balls[0]), {0, 0, 130}, 1e-3f));

  // The plunger's power stops at 100.
  Fire("NEW_GAME");
  for (int i = 0; i < 30; ++i) Fire("kilovo_hatra");
  EXPECT_EQ(Int("plungerPower"), 100);

  // The third ball lost ends the game two seconds later.
  Var("eBall")->SetInt(3);
  balls[0]->setPosition({0, 1, -38});
  RunFrames(0.1f);
  EXPECT_EQ(Usage(0), 1);
  RunFrames(2.1f);
  EXPECT_EQ(Usage(0), 1) << "no next ball";
  EXPECT_EQ(script->getRoot(), "demo");
}

// Two players take turns ball by ball, each with its own ball count; the
// game ends after the second player's third ball.
TEST_F(DemoBallFlow, TwoPlayersTakeTurnsUntilTheLastPlayersThirdBall) {
  Var("playerNumber")->SetInt(1);
  Fire("NEW_GAME");
  const auto drain = [&] {
    const int32_t player = Int("currentPlayer");
    balls[0]->setPosition({0, 1, -38});
    balls[0]->setLinearVelocity({0, 0, 0});
    RunFrames(2.2f);
    return player;
  };
  struct Turn {
    int32_t player;  // whose ball drains
    int32_t nextPlayer;
    int32_t nextBall;
  };
  const Turn turns[] = {{0, 1, 1}, {1, 0, 2}, {0, 1, 2}, {1, 0, 3}, {0, 1, 3}};
  for (const Turn& turn : turns) {
    ASSERT_EQ(drain(), turn.player);
    EXPECT_EQ(Int("currentPlayer"), turn.nextPlayer);
    EXPECT_EQ(Int("eBall"), turn.nextBall) << "player " << turn.nextPlayer << "'s own count";
    EXPECT_EQ(Usage(0), 0) << "the next ball is in the lane";
    EXPECT_EQ(script->getRoot(), "standard");
  }
  drain();
  EXPECT_EQ(Usage(0), 1) << "no next ball";
  EXPECT_EQ(script->getRoot(), "demo");
}

// The demo table has one ball: the script's list keeps its three slots, two
// of them empty. "BallCounter" counts the balls in play, not the empty
// slots the new game's reset leaves at usage 0.
TEST_F(DemoBallFlow, OnTheOneBallTableTheBallCounterReadsOne) {
  script->setBall(1, nullptr);
  script->setBall(2, nullptr);
  script->resetGameVariables();
  Fire("NEW_GAME");
  EXPECT_EQ(Usage(0), 0);
  EXPECT_EQ(Usage(1), 0) << "an empty slot";
  EXPECT_EQ(Int("BallCounter"), 1);
}

TEST_F(DemoBallFlow, ABumperKicksTheBallStraightAway) {
  Fire("NEW_GAME");
  balls[0]->setPosition({0.5f, 1, 2});
  balls[0]->setLinearVelocity({0, 0, 30});
  VECTOR3 kicked{0, 0, 0};
  for (int frame = 0; frame < 60 && kicked.z >= 0; ++frame) {
    RunFrames(1.0f / 60.0f);
    kicked = Velocity(balls[0]);
  }
  ASSERT_LT(kicked.z, 0.0f) << "the ball never came back from the bumper";
  const float speed = std::sqrt(kicked.x * kicked.x + kicked.z * kicked.z);
  EXPECT_GE(speed, 39.0f);
  EXPECT_LE(speed, 44.5f);
  EXPECT_NEAR(kicked.y, 0.0f, 2.0f) << "flat on the table";
  // Away from the bumper's centre (0, 10), met at about (0.5, 8).
  EXPECT_GT(kicked.x, 0.0f);
  EXPECT_NEAR(kicked.x / -kicked.z, 0.25f, 0.05f);
}

}  // namespace
