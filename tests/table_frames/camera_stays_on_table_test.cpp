// A long game of the demo table, started directly with fixed seeds and
// played only with the plunger and both flippers: whenever a ball starts,
// the camera looks at a point over the playfield, however long the game
// has run.
#include <gtest/gtest.h>

#include <vector>

#include "demo_table_run.h"

using namespace zqv;
using namespace zqv::framestest;

namespace {

constexpr int32_t kCycle = 300;             // frames of one round of presses
constexpr int32_t kLongGame = 3 * 60 * 60;  // three minutes at 60 frames a second
constexpr float kMargin = 1.0f;             // rounding of the eased camera

// The plunger pulled and let go, then each flipper alone and both together,
// every cycle.
std::vector<sHeldAction> PlungerAndFlippers() {
  std::vector<sHeldAction> input;
  for (int32_t at = 0; at < kLongGame; at += kCycle) {
    input.push_back({at + 20, at + 80, 0});
    input.push_back({at + 120, at + 130, 1});
    input.push_back({at + 160, at + 170, 2});
    input.push_back({at + 220, at + 235, 1});
    input.push_back({at + 220, at + 235, 2});
  }
  return input;
}

TEST(CameraOnTable, EveryBallStartsWithTheLookAtOverThePlayfield) {
  sDemoContent content;
  ASSERT_TRUE(content.package.present) << ZQV_CONTENT_PACKAGE;
  cDemoTableRun run;
  run.input = PlungerAndFlippers();
  ASSERT_TRUE(run.Start());
  cManCamera& camera = *run.kernel.m_manCamera;
  const VECTOR3 low = run.table->measures.playfieldBoxMin;
  const VECTOR3 high = run.table->measures.playfieldBoxMax;
  ASSERT_LT(low.x, high.x);
  ASSERT_LT(low.z, high.z);

  int32_t ball = run.Int("eBall");
  int32_t starts = 0;
  while (run.frame < kLongGame && run.table->settings.gameStarted != 0) {
    run.Frame();
    camera.Update(kFrame);  // the play screen steps the camera every frame
    const int32_t now = run.Int("eBall");
    if (now == ball) continue;
    ball = now;
    ++starts;
    const VECTOR3 look = camera.GetLookAt();
    EXPECT_TRUE(look.x >= low.x - kMargin && look.x <= high.x + kMargin && look.z >= low.z - kMargin &&
                look.z <= high.z + kMargin)
        << "ball " << now << " at frame " << run.frame << ": look-at (" << look.x << ", " << look.z << "), playfield x "
        << low.x << ".." << high.x << ", z " << low.z << ".." << high.z;
  }
  EXPECT_GE(starts, 2) << "the game went on past its first ball";
}

}  // namespace
