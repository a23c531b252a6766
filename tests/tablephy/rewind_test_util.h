// Helpers of the rewind tests: an entry's bytes, an entry read from bytes
// and a fresh folder for recording files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/data_stream.h"
#include "fs/fs_test_support.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/rewind_ring.h"

namespace rewind_test {

using namespace zqv;
using Bytes = std::vector<uint8_t>;

inline Bytes Saved(BPhysis_ReWind& entry) {
  DataStream stream;
  entry.save(stream);
  return stream.getRaw();
}

inline std::unique_ptr<BPhysis_ReWind> Loaded(const Bytes& bytes) {
  DataStream stream;
  stream.writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  auto entry = std::make_unique<BPhysis_ReWind>();
  entry->load(stream);
  return entry;
}

// What the table does after capturing a recorded frame: grow the tables
// ten frames ahead of the current one, advance, file what is complete.
inline void AdvanceRecording(ReWindRing& ring) {
  if (ring.mode == REWIND_RECORD && ring.currentFrame + 1 >= ring.getFrameCount()) {
    const int32_t count = ring.getFrameCount();
    ring.resizeFrames(count + 10);
    ring.resizeChunks((count + 10) / ring.getFramesPerChunk() + 1);
  }
  if (ring.currentFrame < ring.getFrameCount()) ++ring.currentFrame;
  ring.update();
}

struct sRingShape {
  int32_t mode, framesPerChunk, frames, chunks, current, highest;
};

inline ::testing::AssertionResult RingIs(const ReWindRing& ring, const sRingShape& want) {
  const sRingShape got{ring.mode,         ring.getFramesPerChunk(), ring.getFrameCount(), ring.getChunkCount(),
                       ring.currentFrame, ring.highestFrame};
  if (got.mode == want.mode && got.framesPerChunk == want.framesPerChunk && got.frames == want.frames &&
      got.chunks == want.chunks && got.current == want.current && got.highest == want.highest) {
    return ::testing::AssertionSuccess();
  }
  auto text = [](const sRingShape& s) {
    return "mode " + std::to_string(s.mode) + ", N " + std::to_string(s.framesPerChunk) + ", " +
           std::to_string(s.frames) + " frames, " + std::to_string(s.chunks) + " chunks, current " +
           std::to_string(s.current) + ", highest " + std::to_string(s.highest);
  };
  return ::testing::AssertionFailure() << "ring has " << text(got) << "; want " << text(want);
}

// Recordings go to the save folder ("@"), a fresh one for every test.
class TempFolder {
 public:
  std::string Handle(const std::string& name) const { return "@" + name; }
  std::string Path(const std::string& name) const { return home.Save(name); }
  void Write(const std::string& name, const Bytes& bytes) const {
    fstest::WriteDiskFile(Path(name), std::string(bytes.begin(), bytes.end()));
  }
  Bytes Read(const std::string& name) const {
    const std::string bytes = fstest::ReadDiskFile(Path(name));
    return Bytes(bytes.begin(), bytes.end());
  }

  fstest::TempHome home;
};

}  // namespace rewind_test
