// Two game objects in one process, each with its scene, front end, systems
// and Box2D worlds, stepped frame by frame in turn, end exactly as each does
// alone: nothing a minigame's step, rules or car AI keeps is shared with the
// other. The second plays its keys a few frames late, so the two are never
// in the same state.
#include <gtest/gtest.h>

#include "../minigame_run.h"

using namespace zqv;
using namespace zqv::minigametest;

namespace {

constexpr int32_t kLateFrames = 7;

uint64_t PlayAlone(int32_t shift) {
  HillClimbRun run(shift);
  while (!run.done()) run.frame();
  return run.hash();
}

TEST(TwoMinigames, SteppedInTurnEachEndsAsItDoesAlone) {
  const uint64_t aloneFirst = PlayAlone(0);
  const uint64_t aloneSecond = PlayAlone(kLateFrames);
  ASSERT_NE(aloneFirst, aloneSecond) << "the late keys end elsewhere";

  HillClimbRun first;
  HillClimbRun second(kLateFrames);
  ASSERT_NE(&first.scene(), &second.scene());
  while (!first.done() || !second.done()) {
    if (!first.done()) first.frame();
    if (!second.done()) second.frame();
  }
  EXPECT_EQ(first.hash(), aloneFirst);
  EXPECT_EQ(second.hash(), aloneSecond);
}

}  // namespace
