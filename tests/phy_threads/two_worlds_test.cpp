// Two worlds, each with its own context and handler, stepped at the same
// time on two threads end in exactly the state each reaches stepped alone:
// nothing the step keeps (queries, scratch, tokens, clocks) is shared
// between them. CI also runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "playfield_scene.h"

namespace {

constexpr int kSteps = 150;

// The scene made, stepped and ended on the calling thread.
uint64_t RunScene(int balls, bool fast_path) {
  playfield::OurScene scene(balls, fast_path);
  for (int i = 0; i < kSteps; ++i) scene.Step(i);
  return scene.Checksum();
}

TEST(TwoWorlds, OnTwoThreadsEndAsEachAlone) {
  const bool fast = zqv::phy::kFastPathBuilt;
  // Different scenes, one on each path where both are built.
  const uint64_t alone_first = RunScene(8, fast);
  const uint64_t alone_second = RunScene(12, false);
  uint64_t first = 0, second = 0;
  std::thread a([&] { first = RunScene(8, fast); });
  std::thread b([&] { second = RunScene(12, false); });
  a.join();
  b.join();
  EXPECT_EQ(first, alone_first);
  EXPECT_EQ(second, alone_second);
}

}  // namespace
