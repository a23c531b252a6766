#include "tablephy/record_chunk.h"

#include <algorithm>

#include "fs/data_stream.h"
#include "tablephy/rewind_ring.h"

namespace zqv {

namespace {

bool Refuse(std::string* why, const char* text) {
  if (why != nullptr) *why = text;
  return false;
}

}  // namespace

bool ReadRecordChunk(DataStream& message, sRecordChunk& out, std::string* why) {
  out = sRecordChunk();
  if (message.remaining() < 8) return Refuse(why, "cut short before its byte count");
  int32_t length = -1;
  message.readInt32(out.chunk);
  message.readInt32(length);
  if (length < 0) return Refuse(why, "a negative byte count");
  // The frame count follows the bytes.
  if (static_cast<uint64_t>(length) + 4 > message.remaining()) return Refuse(why, "more bytes than the message holds");
  out.bytes.resize(static_cast<size_t>(length));
  message.readBytes(out.bytes.data(), length);
  message.readInt32(out.frames);
  return true;
}

bool InstallRecordChunk(ReWindRing& ring, sRecordChunk& chunk, std::string* why) {
  const int32_t n = ring.getFramesPerChunk();
  const int32_t expected = ring.highestFrame / n;
  if (chunk.chunk < 0 || chunk.chunk > expected) return Refuse(why, "not the chunk the record expects");
  if (chunk.frames < 0 || chunk.frames > n) return Refuse(why, "a frame count outside a chunk");
  // A partial chunk ended the turn's record: nothing follows it.
  if (ring.highestFrame % n != 0) return Refuse(why, "the record ends in a partial chunk");
  const int32_t frames = (chunk.chunk + 1) * n;
  if (ring.getFrameCount() < frames) ring.resizeFrames(frames);
  if (ring.getChunkCount() < chunk.chunk + 2) ring.resizeChunks(chunk.chunk + 2);
  ring.currentFrame = std::min(ring.currentFrame, frames);
  DataStream* target = ring.getChunk(chunk.chunk);
  target->releaseRaw();
  target->releasePacked();
  target->takePacked(chunk.bytes);
  ring.highestFrame += chunk.frames;
  ring.loadChunk(chunk.chunk);
  return true;
}

}  // namespace zqv
