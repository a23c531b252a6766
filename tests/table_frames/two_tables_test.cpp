// Two demo tables in one process, each on its own kernel, stepped frame by
// frame in turn, end exactly as each does alone: nothing a table's frame,
// rules or physics step keeps is shared with another table. The second
// plays its script a few frames late, so the two are never in the same
// state. CI also runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include "demo_table_run.h"

using namespace zqv;
using namespace zqv::framestest;

namespace {

constexpr int32_t kLateFrames = 7;

uint64_t PlayAlone(int32_t shift) {
  cDemoTableRun run(shift);
  if (!run.Start()) return 0;
  while (!run.Done()) run.Frame();
  return run.Hash();
}

TEST(TwoTables, SteppedInTurnEachEndsAsItDoesAlone) {
  sDemoContent content;
  ASSERT_TRUE(content.package.present) << ZQV_CONTENT_PACKAGE;
  const uint64_t aloneFirst = PlayAlone(0);
  const uint64_t aloneSecond = PlayAlone(kLateFrames);
  ASSERT_NE(aloneFirst, 0u);
  ASSERT_NE(aloneFirst, aloneSecond) << "the late script ends elsewhere";

  cDemoTableRun first;
  cDemoTableRun second(kLateFrames);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  while (!first.Done() || !second.Done()) {
    if (!first.Done()) first.Frame();
    if (!second.Done()) second.Frame();
  }
  EXPECT_EQ(first.Hash(), aloneFirst);
  EXPECT_EQ(second.Hash(), aloneSecond);
}

}  // namespace
