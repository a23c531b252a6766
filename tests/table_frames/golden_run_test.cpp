// The demo table's frame guarded by one number: the balls, the script's
// variables, the lamps and the score after a fixed input script. The hash
// was recorded before the frame was split into its named phases, recorded
// again when the ball counters stopped counting empty slots, and again when
// a lost ball's end moved to two seconds after the drain (where the turn
// passes to the next player), and again when the demo script's lane flag,
// display pages and big lamps changed; a change of behaviour anywhere in the frame,
// the rules, the script or the physics changes it.
#include <gtest/gtest.h>

#include "demo_table_run.h"

using namespace zqv;
using namespace zqv::framestest;

namespace {

constexpr uint64_t kGoldenHash = 0xf12656e425a3d0f4;

struct sPlayed {
  uint64_t hash = 0;
  int64_t score = 0;
  int32_t ball = 0;
};

sPlayed PlayAlone() {
  cDemoTableRun run;
  if (!run.Start()) return {};
  while (!run.Done()) run.Frame();
  return {run.Hash(), run.Score(), run.Int("eBall")};
}

TEST(DemoGoldenRun, EndsWithTheRecordedHashEveryTime) {
  sDemoContent content;
  ASSERT_TRUE(content.package.present) << ZQV_CONTENT_PACKAGE;
  const sPlayed first = PlayAlone();
  ASSERT_NE(first.hash, 0u) << "the demo loaded with its script and ball";
  EXPECT_GT(first.score, 0) << "the balls hit something that scores";
  EXPECT_GE(first.ball, 3) << "two balls drained";
  EXPECT_EQ(first.hash, kGoldenHash) << std::hex << "0x" << first.hash;
  for (int32_t run = 2; run <= 3; ++run) EXPECT_EQ(PlayAlone().hash, first.hash) << "run " << run;
}

}  // namespace
