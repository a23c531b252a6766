// A hill-climb level of the game object guarded by one number: a fixed
// input script drives the player's car for a fixed count of frames, each
// frame the game object's logic step with a fixed frame time, and the hash
// covers every Box2D body of every world and the scene's run record
// (minigame_run.h). A change of behaviour in the step, the systems, the car
// AI or the rules changes it. The hash was last recorded when the car's
// chassis took the convex decomposition's pieces.
#include <gtest/gtest.h>

#include "minigame_run.h"

using namespace zqv;
using namespace zqv::minigametest;

namespace {

constexpr uint64_t kGoldenHash = 0x641925a5b19d9425;

TEST(MinigameGoldenRun, EndsWithTheRecordedHashEveryTime) {
  uint64_t first = 0;
  for (int32_t run = 1; run <= 2; ++run) {
    HillClimbRun game;
    ASSERT_NE(game.scene().player.get(), nullptr) << "the rule's start placed the player's car";
    const float startX = game.playerX();
    while (!game.done()) game.frame();
    EXPECT_GT(game.playerX(), startX + 5.0f) << "the right key drove the car forward";
    const uint64_t hash = game.hash();
    if (run == 1) {
      first = hash;
      EXPECT_EQ(hash, kGoldenHash) << std::hex << "0x" << hash;
    } else {
      EXPECT_EQ(hash, first) << "the second game object in the process plays as the first";
    }
  }
}

}  // namespace
