// One chunk of a physics record streamed from the current player's machine
// to the others in a network game: its index, its packed bytes and its
// frame count, read from a lobby member's message and installed in the
// receiving ring, which plays it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class DataStream;
class ReWindRing;

struct sRecordChunk {
  int32_t chunk = -1;
  std::vector<uint8_t> bytes;
  int32_t frames = -1;
};

// Reads the chunk index, the byte count n, n bytes and the frame count
// from the message's cursor. False, with why, when n is negative or more
// than the bytes left, or a field is missing; nothing is sized from n
// before it is checked against the message.
bool ReadRecordChunk(DataStream& message, sRecordChunk& out, std::string* why);

// Installs the chunk while the ring holds whole chunks only: the frame and
// chunk tables grown to hold it, the current frame kept within it, its
// bytes as the chunk's packed data, its frames added to the frame count and
// its entries restored. False, with why, when the ring ignores it: a chunk
// other than the next one it expects, a frame count outside 0..N, or a
// ring whose frame count is not whole chunks.
bool InstallRecordChunk(ReWindRing& ring, sRecordChunk& chunk, std::string* why);

}  // namespace zqv
