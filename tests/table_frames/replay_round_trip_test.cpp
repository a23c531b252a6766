// A live demo game recorded from its start, as a tournament game records
// it, written out and played back as a downloaded replay is: the record
// holds the game's frames, and the playback walks them frame by frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "demo_table_run.h"
#include "fs/mem_file.h"
#include "tablephy/physics_rewind.h"

using namespace zqv;
using namespace zqv::framestest;

namespace {

constexpr int32_t kRecordedFrames = 300;  // five seconds of play

TEST(DemoReplay, ALiveRecordingIsFilledAndPlaysBackWithItsCurrentFrameAdvancing) {
  sDemoContent content;
  ASSERT_TRUE(content.package.present) << ZQV_CONTENT_PACKAGE;
  std::vector<uint8_t> bytes;
  int32_t recorded = 0;
  {
    cDemoTableRun live;
    ASSERT_TRUE(live.Start());
    ASSERT_NE(live.table->replayRing, nullptr);
    live.table->onAction(65, 0);  // live play, recorded from a cleared record
    while (live.frame < kRecordedFrames) live.Frame();
    live.table->waitPhysicsIdle();
    recorded = live.table->getInfo(67);
    // Thirty record frames a second of play.
    EXPECT_GE(recorded, kRecordedFrames / 2 - 2) << "the live game's frames are in its record";
    live.table->onAction(64, 0);  // the game's end: the open chunk is filed
    live.table->replayRing->serialize(bytes);
  }
  ASSERT_FALSE(bytes.empty());

  cFileMan_MemData::Unregister("replay");
  cFileMan_MemData::RegisterCopy("replay", bytes);
  cDemoTableRun watched;
  ASSERT_TRUE(watched.Start());
  watched.table->onAction(63, 0);  // plays the replay
  EXPECT_EQ(watched.table->getInfo(67), recorded);
  const int32_t first = watched.table->getInfo(68);
  int32_t last = first;
  for (int32_t i = 0; i < 60; ++i) {
    watched.Frame();
    const int32_t now = watched.table->getInfo(68);
    EXPECT_GE(now, last) << "frame " << i;
    last = now;
  }
  // A second of playback at normal speed walks about thirty record frames.
  EXPECT_GE(last - first, 25);
  EXPECT_LE(last, recorded);
  cFileMan_MemData::Unregister("replay");
}

}  // namespace
