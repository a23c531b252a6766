#include "tablephy/rewind_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/data_stream.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "platform/platform.h"
#include "rewind_test_util.h"
#include "support/recording_screen.h"

using namespace zqv;

namespace {

using rewind_test::AdvanceRecording;
using rewind_test::RingIs;

// One frame's mark: 8 bytes, -1 when empty.
class MarkEntry : public ReWindEntryBase {
 public:
  void save(DataStream& stream) override { stream.writeInt32(static_cast<uint32_t>(mark)).writeInt32(0xF00Du); }
  void load(DataStream& stream) override {
    uint32_t tail = 0;
    stream.readInt32(mark);
    stream.readInt32(tail);
  }
  void reset() override { mark = -1; }
  int32_t mark = -1;
};

using MarkRing = ReWindBase<MarkEntry, 15>;

std::vector<int32_t> Marks(const MarkRing& ring, int32_t from, int32_t to) {
  std::vector<int32_t> marks;
  for (int32_t f = from; f < to; ++f) marks.push_back(ring.getEntry(f)->mark);
  return marks;
}

std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (int32_t f = from; f < to; ++f) out.push_back(f);
  return out;
}

const std::vector<int32_t> kEmpty15(15, -1);

void RecordFrame(MarkRing& ring) {
  ring.getCurrentEntry()->mark = ring.currentFrame;
  AdvanceRecording(ring);
}

// The chunk's entries as its packed stream holds them.
std::vector<int32_t> PackedMarks(const MarkRing& ring, int32_t chunk) {
  DataStream copy;
  std::vector<uint8_t> packed = ring.getChunk(chunk)->getPacked();
  copy.takePacked(packed);
  copy.uncompress();
  std::vector<int32_t> marks;
  while (copy.remaining() >= 8) {
    MarkEntry e;
    e.load(copy);
    marks.push_back(e.mark);
  }
  return marks;
}

TEST(ReWindRing, StartsRecordingWithFourFramesAndOneChunk) {
  MarkRing ring;
  EXPECT_TRUE(RingIs(ring, {REWIND_RECORD, 15, 4, 1, 0, 0}));
  EXPECT_TRUE(ring.getChunk(0)->getPacked().empty()) << "filing no frames packs nothing";
}

TEST(ReWindRing, RecordFilePlayBackAndReinitialise) {
  MarkRing ring;
  while (ring.currentFrame < 15) RecordFrame(ring);
  // Reaching frame 15 filed chunk 0: frames 0 to 14, now empty.
  EXPECT_EQ(Marks(ring, 0, 15), kEmpty15);
  EXPECT_EQ(PackedMarks(ring, 0), Range(0, 15));
  EXPECT_TRUE(ring.getChunk(0)->getRaw().empty()) << "only the packed form stays";
  EXPECT_EQ(ring.highestFrame, 15);

  while (ring.currentFrame < 20) RecordFrame(ring);
  ring.getCurrentEntry()->mark = 20;
  EXPECT_EQ(ring.highestFrame, 20);
  EXPECT_TRUE(ring.getChunk(1)->getPacked().empty());
  ring.setMode(REWIND_PLAYBACK);
  // Leaving record mode filed chunk 1 up to, not with, the highest frame.
  EXPECT_EQ(PackedMarks(ring, 1), Range(15, 20));
  EXPECT_EQ(Marks(ring, 15, 20), std::vector<int32_t>(5, -1));
  EXPECT_EQ(ring.getEntry(20)->mark, 20);

  ring.setFrame(0);
  EXPECT_EQ(Marks(ring, 0, 15), Range(0, 15)) << "frame 0 loads chunk 0";
  EXPECT_EQ(Marks(ring, 15, 20), std::vector<int32_t>(5, -1));
  ring.getEntry(3)->mark = 999;
  ring.setFrame(7);
  EXPECT_EQ(ring.getEntry(3)->mark, 999) << "frame 7 is inside a chunk: nothing loads";
  while (ring.currentFrame < 15) {
    ++ring.currentFrame;
    ring.update();
  }
  EXPECT_EQ(Marks(ring, 15, 20), Range(15, 20)) << "frame 15 loads chunk 1";
  EXPECT_EQ(ring.getEntry(3)->mark, 999);
  ring.setFrame(100);
  EXPECT_EQ(ring.currentFrame, ring.getFrameCount() - 1) << "set frames stay in the table";

  ring.mode = REWIND_IDLE;
  ring.getEntry(0)->mark = 555;
  ring.setFrame(0);
  EXPECT_EQ(ring.getEntry(0)->mark, 555) << "an idle ring loads nothing";

  ring.init(300);
  EXPECT_TRUE(RingIs(ring, {REWIND_IDLE, 300, 1, 1, 0, 0}));
  EXPECT_EQ(ring.getEntry(0)->mark, -1);
}

TEST(ReWindRing, ClearKeepsModeAndChunkSize) {
  MarkRing ring;
  for (int i = 0; i < 40; ++i) RecordFrame(ring);
  ring.setMode(REWIND_PLAYBACK);
  ring.clear();
  EXPECT_TRUE(RingIs(ring, {REWIND_PLAYBACK, 15, 1, 1, 0, 0}));
  ring.setFrame(0);
  EXPECT_EQ(ring.getEntry(0)->mark, -1) << "nothing below the highest frame: nothing loads";
}

TEST(ReWindRing, ACurrentFramePastTheTableShowsTheBoxAndAnswersFrameZero) {
  std::vector<std::string> log;
  GetKernel()->m_eventControl = new cXEventControl(GetKernel());
  GetKernel()->m_eventControl->AddEntry(new RecordingScreen("game", &log));
  platform::SetMessageBoxAnswer(platform::MessageBoxResult::Ok);

  MarkRing ring;
  ring.getEntry(0)->mark = 10;
  ring.currentFrame = ring.getFrameCount();
  testing::internal::CaptureStderr();
  MarkEntry* entry = ring.getCurrentEntry();
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(entry, ring.getEntry(0));
  EXPECT_NE(shown.find("Title: getFrame"), std::string::npos) << shown;
  EXPECT_EQ(log, std::vector<std::string>{"game.msg:OK_MESSAGE"});

  ring.currentFrame = 2;
  log.clear();
  EXPECT_EQ(ring.getCurrentEntry(), ring.getEntry(2));
  EXPECT_TRUE(log.empty());

  platform::ClearMessageBoxAnswer();
  delete GetKernel()->m_eventControl;
  GetKernel()->m_eventControl = nullptr;
}

}  // namespace
