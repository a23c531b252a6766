// The demo table played headless through its actions, as the play screen
// sends them: a new game, the plunger, both flippers. The frame hands each
// step to the physics worker, whose rules launch the ball and drive the
// rolling sound on source 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "load_test_support.h"
#include "model/dat_object.h"
#include "model/model_reader.h"
#include "sound/sound_source.h"
#include "support/package_mount.h"
#include "table/table_rules.h"
#include "table_test_support.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

constexpr float kPlayFrame = 1.0f / 60.0f;

class DemoPlay : public TableFixture {
 protected:
  DemoPlay() : package(ZQV_CONTENT_PACKAGE) { SetModelReader(GetDATModelReader()); }
  ~DemoPlay() override {
    if (table != nullptr) table->unload();
    SetModelReader(nullptr);
  }
  // One frame as the play screen runs it.
  void Frame() {
    table->waitPhysicsIdle();
    table->onFlipperKey();
    table->update(kPlayFrame);
    table->waitPhysicsIdle();
    if (kernel->m_manSound != nullptr) kernel->m_manSound->Update();
  }
  float BallSpeed() { return table->balls[0]->getSpeed(); }
  static float Loudness(float speed) { return std::min(1.0f, speed * speed / (120.0f * 120.0f)); }

  testsupport::PackageMount package;
};

TEST_F(DemoPlay, ThePlungerLaunchesTheBallAndTheRollingSoundFollowsIt) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  cManSound* sound = MakeSound();
  if (sound == nullptr) GTEST_SKIP() << "no OpenAL device";
  GetLastRollDirections().fill(VECTOR3{0, 0, 0});
  RunLoadOnWorker([&] { table->load("demo"); });
  ASSERT_EQ(table->balls.size(), 1u);
  cSoundSource& rolling = *sound->GetSource(kRollingSoundSource).Get();

  table->onAction(9, 0);
  ASSERT_EQ(Int("ballInLane"), 1) << "the new game's ball waits in the lane";
  // It rolls slowly down the lane onto the plunger: barely heard.
  for (int32_t i = 0; i < 10; ++i) Frame();
  EXPECT_LT(BallSpeed(), 20.0f);
  EXPECT_LE(rolling.GetVolume(), Loudness(BallSpeed()) + 1e-4f);

  // Let go: up the lane, slowing on the slope. The rule steps run every
  // other frame, so the sound lags the ball by a frame or two.
  table->onAction(0, 1);
  float fastest = 0.0f;
  for (int32_t i = 0; i < 20; ++i) {
    Frame();
    fastest = std::max(fastest, BallSpeed());
    if (i < 5) continue;  // the turn up the lane is silent for a step
    const float speed = BallSpeed();
    EXPECT_GE(rolling.GetVolume(), Loudness(speed) - 1e-4f) << "frame " << i << " speed " << speed;
    EXPECT_LE(rolling.GetVolume(), Loudness(speed + 10.0f)) << "frame " << i << " speed " << speed;
  }
  EXPECT_EQ(Int("ballInLane"), 0) << "launched";
  EXPECT_GT(fastest, 50.0f);
  EXPECT_EQ(rolling.GetEffect().Get(), sound->GetSFX("ballrolling").Get()) << "looping on source 3";
  EXPECT_GT(rolling.GetVolume(), 0.05f);

  // The flippers answer too; the ball keeps rolling.
  table->onAction(1, 1);
  table->onAction(2, 1);
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(table->keys.actionSlots[1].get(), 0);
  EXPECT_EQ(table->keys.actionSlots[2].get(), 0);
}

// The new game's ball waits on the plunger at the foot of the shooter lane
// however long the player takes. A launch too weak to leave the lane brings
// it back onto the plunger, ready again; a full one runs it up the lane and
// the corner at the lane's head turns it onto the playfield.
TEST_F(DemoPlay, TheBallWaitsOnThePlungerAndTheLaneTurnsItOntoThePlayfield) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  RunLoadOnWorker([&] { table->load("demo"); });
  ASSERT_EQ(table->balls.size(), 1u);
  auto position = [&] {
    VECTOR3 p{0, 0, 0};
    table->balls[0]->getPosition(p);
    return p;
  };

  table->onAction(9, 0);
  for (int32_t i = 0; i < 180; ++i) Frame();  // three seconds
  EXPECT_EQ(Int("ball_usage[0]"), 0) << "still in play";
  EXPECT_EQ(Int("eBall"), 1) << "no ball was lost";
  EXPECT_EQ(Int("ballInLane"), 1);
  const VECTOR3 resting = position();
  EXPECT_GT(resting.x, 16.0f) << "in the lane";
  EXPECT_NEAR(resting.z, -33.0f, 0.5f) << "on the plunger";
  EXPECT_LT(BallSpeed(), 1.0f);

  Var("plungerPower")->SetInt(-90);
  table->onAction(0, 1);
  float weakest = resting.z;
  for (int32_t i = 0; i < 180; ++i) {
    Frame();
    weakest = std::max(weakest, position().z);
  }
  EXPECT_GT(weakest, resting.z + 2.0f) << "launched a little way";
  EXPECT_NEAR(position().z, -33.0f, 0.5f) << "back on the plunger";
  EXPECT_EQ(Int("ballInLane"), 1) << "ready for another pull";

  table->onAction(0, 1);
  float highest = resting.z;
  bool leftTheLane = false;
  for (int32_t i = 0; i < 90 && !leftTheLane; ++i) {
    Frame();
    highest = std::max(highest, position().z);
    leftTheLane = position().x < 14.0f;
  }
  EXPECT_GT(highest, 30.0f) << "up to the lane's head";
  EXPECT_TRUE(leftTheLane) << "turned onto the playfield";
  EXPECT_EQ(Int("eBall"), 1);
}

}  // namespace
