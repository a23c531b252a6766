// The byte stream that rewind chunks and the network messages are written
// into: little-endian values appended to a raw array, read back
// from a cursor, and the whole raw array packed with zlib into a second
// array. No header, no tags: writer and reader agree on the order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class DataStream {
 public:
  DataStream() = default;

  // Writes append to raw and never move the cursor.
  DataStream& writeInt16(uint16_t value);
  DataStream& writeInt32(uint32_t value);
  // Store user ids travel this way.
  DataStream& writeInt64(uint64_t value);
  // 4 bytes, or 2 (a half float) while halfFloats is set.
  DataStream& writeFloat(float value);
  // The bytes as they are; the length is not written.
  DataStream& writeBytes(const void* data, int32_t length);
  // A 16-bit length (the byte length modulo 65,536), then the bytes; a
  // length that is 0 or less as a signed 16-bit number goes alone.
  DataStream& writeString(const std::string& text);

  // A read copies its bytes only when all of them remain, and moves the
  // cursor by its full width in any case, so that every later read fails
  // too. readFloat in half mode stores 0 when its 2 bytes are missing.
  void readInt16(uint16_t& value);
  void readInt16(int16_t& value);
  void readInt32(uint32_t& value);
  void readInt32(int32_t& value);
  void readInt64(uint64_t& value);
  void readInt64(int64_t& value);
  void readFloat(float& value);
  // Nothing for a length of 0 or less (the cursor moves by it all the same).
  void readBytes(void* data, int32_t length);
  // Empty for a length of 0 or less, or when the text's bytes are not all
  // there (the cursor still moves past them); else cut at its first zero byte.
  void readString(std::string& text);

  // Packs raw at deflate level 9 into an output of twice raw's length
  // (which may cut off the stream's checksum) and appends raw's length as
  // a 4-byte trailer. Returns the packed length; 0 for an empty raw, which
  // leaves packed as it was.
  int32_t compress();
  // Unpacks packed into raw by the trailer. Nothing when 4 bytes or fewer
  // are packed; a trailer beyond what deflate can make of the packed bytes
  // is refused (raw left empty). The cursor does not move.
  void uncompress();

  // Frees raw (the cursor goes to 0) / frees packed.
  void releaseRaw();
  void releasePacked();

  const std::vector<uint8_t>& getRaw() const { return m_raw; }
  const std::vector<uint8_t>& getPacked() const { return m_packed; }
  // Releases raw and packed, then takes the bytes over as the packed form
  // (the vector is left empty).
  void takePacked(std::vector<uint8_t>& packed);
  uint32_t getCursor() const { return m_cursor; }
  void setCursor(uint32_t cursor) { m_cursor = cursor; }
  // Bytes between the cursor and the end of raw (0 once the cursor is past it).
  uint32_t remaining() const;

  // Set and cleared by the writer and the reader between fields.
  uint8_t halfFloats = 0;

  // deflate's best case: 1032 bytes out of one byte in.
  static constexpr uint64_t kMaxInflateRatio = 1032;

 private:
  // Copies length bytes from the cursor when they remain; moves the cursor on.
  bool take(void* data, uint32_t length);

  std::vector<uint8_t> m_raw;
  std::vector<uint8_t> m_packed;
  uint32_t m_cursor = 0;
};

}  // namespace zqv
