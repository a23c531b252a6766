// A short run of the benchmark's playfield scene ends in the same state,
// to the bit, on both paths and in every build: the bits of the final ball
// states are pinned here (as the engine computed them before its paths were
// split). A change to what the engine computes changes them.
#include <gtest/gtest.h>

#include <cstdio>

#include "playfield_scene.h"

namespace {

constexpr int kSteps = 600;
constexpr uint64_t kGolden8 = 0xa6967ae9b773a870;
constexpr uint64_t kGolden32 = 0x5764e98c442c2b75;

uint64_t RunScene(int balls, bool fast_path) {
  playfield::OurScene scene(balls, fast_path);
  for (int i = 0; i < kSteps; ++i) scene.Step(i);
  return scene.Checksum();
}

TEST(PlayfieldRun, EndsInThePinnedStateOnEitherPath) {
  for (const bool fast : {true, false}) {
    if (fast && !zqv::phy::kFastPathBuilt) continue;
    SCOPED_TRACE(fast ? "fast path" : "reference path");
    const uint64_t got8 = RunScene(8, fast);
    EXPECT_EQ(got8, kGolden8) << std::hex << "8 balls: checksum " << got8;
    const uint64_t got32 = RunScene(32, fast);
    EXPECT_EQ(got32, kGolden32) << std::hex << "32 balls: checksum " << got32;
  }
}

}  // namespace
