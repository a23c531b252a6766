// libFuzzer over the physics record a network game streams and a
// downloaded replay: the first byte picks. Even: the bytes are a received
// in-game chunk message after its type, read and installed in a ring that
// has taken some whole chunks (the second byte says how many), which
// restores the chunk's frames from its packed bytes. Odd: the bytes are a
// replay file the ring's file reader takes, its frames then played through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fs/data_stream.h"
#include "fs/mem_file.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/record_chunk.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  cPhysicsRecord ring;
  ring.setMode(REWIND_PLAYBACK);
  ring.clear();
  if ((data[0] & 1) == 0) {
    ring.highestFrame = (data[1] % 4) * ring.getFramesPerChunk();
    ring.resizeFrames(ring.highestFrame + 1);
    ring.resizeChunks(ring.highestFrame / ring.getFramesPerChunk() + 1);
    DataStream message;
    message.writeBytes(data + 2, static_cast<int32_t>(size - 2));
    sRecordChunk chunk;
    std::string why;
    if (ReadRecordChunk(message, chunk, &why)) InstallRecordChunk(ring, chunk, &why);
  } else {
    cFileMan_MemData::Register("fuzz_replay", data + 1, static_cast<uint32_t>(size - 1));
    ring.loadFromFile("fuzz_replay");
    cFileMan_MemData::Unregister("fuzz_replay");
  }
  // Play whatever the ring now holds, as the table would.
  // At most a few chunks: long recordings only repeat the same steps.
  for (int32_t f = 0; f < ring.highestFrame && f < ring.getFrameCount() && f < 600; ++f) {
    ring.currentFrame = f;
    ring.update();
    ring.getCurrentEntry();
  }
  return 0;
}
