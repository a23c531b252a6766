#include "fs/data_stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "fs/half_float.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t FromLittleEndian(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}

}  // namespace

DataStream& DataStream::writeInt16(uint16_t value) {
  AppendLittleEndian(m_raw, value, 2);
  return *this;
}

DataStream& DataStream::writeInt32(uint32_t value) {
  AppendLittleEndian(m_raw, value, 4);
  return *this;
}

DataStream& DataStream::writeInt64(uint64_t value) {
  AppendLittleEndian(m_raw, static_cast<uint32_t>(value), 4);
  AppendLittleEndian(m_raw, static_cast<uint32_t>(value >> 32), 4);
  return *this;
}

DataStream& DataStream::writeString(const std::string& text) {
  const uint16_t length = static_cast<uint16_t>(text.size());
  writeInt16(length);
  if (static_cast<int16_t>(length) > 0) writeBytes(text.data(), static_cast<int16_t>(length));
  return *this;
}

DataStream& DataStream::writeFloat(float value) {
  if (halfFloats != 0) return writeInt16(FloatToHalf(value));
  return writeInt32(std::bit_cast<uint32_t>(value));
}

DataStream& DataStream::writeBytes(const void* data, int32_t length) {
  if (length > 0 && data != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_raw.insert(m_raw.end(), bytes, bytes + length);
  }
  return *this;
}

uint32_t DataStream::remaining() const {
  return m_cursor < m_raw.size() ? static_cast<uint32_t>(m_raw.size() - m_cursor) : 0;
}

bool DataStream::take(void* data, uint32_t length) {
  const bool whole = static_cast<uint64_t>(m_cursor) + length <= m_raw.size();
  if (whole && length > 0) std::memcpy(data, m_raw.data() + m_cursor, length);
  // The cursor stops at the top instead of wrapping round to readable bytes.
  const uint64_t moved = static_cast<uint64_t>(m_cursor) + length;
  m_cursor = static_cast<uint32_t>(std::min<uint64_t>(moved, std::numeric_limits<uint32_t>::max()));
  return whole;
}

void DataStream::readInt16(uint16_t& value) {
  uint8_t bytes[2];
  if (take(bytes, 2)) value = static_cast<uint16_t>(FromLittleEndian(bytes, 2));
}

void DataStream::readInt16(int16_t& value) {
  uint16_t bits = static_cast<uint16_t>(value);
  readInt16(bits);
  value = static_cast<int16_t>(bits);
}

void DataStream::readInt32(uint32_t& value) {
  uint8_t bytes[4];
  if (take(bytes, 4)) value = FromLittleEndian(bytes, 4);
}

void DataStream::readInt32(int32_t& value) {
  uint32_t bits = static_cast<uint32_t>(value);
  readInt32(bits);
  value = static_cast<int32_t>(bits);
}

void DataStream::readInt64(uint64_t& value) {
  uint8_t bytes[8];
  if (take(bytes, 8)) {
    value = static_cast<uint64_t>(FromLittleEndian(bytes, 4)) | static_cast<uint64_t>(FromLittleEndian(bytes + 4, 4))
                                                                    << 32;
  }
}

void DataStream::readInt64(int64_t& value) {
  uint64_t bits = static_cast<uint64_t>(value);
  readInt64(bits);
  value = static_cast<int64_t>(bits);
}

void DataStream::readString(std::string& text) {
  int16_t length = 0;
  readInt16(length);
  text.clear();
  if (length <= 0) return;
  std::string bytes(static_cast<size_t>(length), '\0');
  // A text cut short by the end of the stream reads as empty.
  if (!take(bytes.data(), static_cast<uint32_t>(length))) return;
  text.assign(bytes.c_str());
}

void DataStream::readFloat(float& value) {
  if (halfFloats != 0) {
    uint16_t half = 0;
    readInt16(half);
    value = HalfToFloat(half);
    return;
  }
  uint32_t bits = std::bit_cast<uint32_t>(value);
  readInt32(bits);
  value = std::bit_cast<float>(bits);
}

void DataStream::readBytes(void* data, int32_t length) {
  // A negative length never moves the cursor back over bytes already read.
  if (length <= 0) return;
  take(data, static_cast<uint32_t>(length));
}

int32_t DataStream::compress() {
  if (m_raw.empty()) return 0;
  // Twice the input is the whole budget: short streams lose their checksum
  // to it, and a raw array of 1 or 2 bytes its content too (a rewind entry
  // is at least 6).
  m_packed.assign(m_raw.size() * 2, 0);
  z_stream z{};
  deflateInit(&z, 9);
  z.next_in = m_raw.data();
  z.avail_in = static_cast<uInt>(m_raw.size());
  z.next_out = m_packed.data();
  z.avail_out = static_cast<uInt>(m_packed.size());
  deflate(&z, Z_FINISH);
  const size_t produced = z.total_out;
  deflateEnd(&z);
  m_packed.resize(produced + 4);
  m_packed.shrink_to_fit();
  const uint32_t length = static_cast<uint32_t>(m_raw.size());
  for (int i = 0; i < 4; ++i) m_packed[produced + i] = static_cast<uint8_t>(length >> (8 * i));
  return static_cast<int32_t>(m_packed.size());
}

void DataStream::uncompress() {
  if (m_packed.size() <= 4) return;
  const size_t streamLength = m_packed.size() - 4;
  const uint32_t length = FromLittleEndian(m_packed.data() + streamLength, 4);
  // A trailer no deflate stream of this size can fill comes from a damaged
  // or hostile block: it must not size the allocation.
  if (length > kMaxInflateRatio * streamLength) {
    XLog(LOG_WARNING, "DataStream", "Packed length %u beyond what %u bytes inflate to, refused", length,
         static_cast<uint32_t>(streamLength));
    m_raw.clear();
    m_raw.shrink_to_fit();
    return;
  }
  m_raw.resize(length);
  if (length == 0) return;
  z_stream z{};
  inflateInit(&z);
  z.next_in = m_packed.data();
  z.avail_in = static_cast<uInt>(streamLength);
  z.next_out = m_raw.data();
  z.avail_out = length;
  // The result is not examined: a stream cut short at its checksum still
  // inflates whole.
  inflate(&z, Z_NO_FLUSH);
  inflateEnd(&z);
}

void DataStream::releaseRaw() {
  std::vector<uint8_t>().swap(m_raw);
  m_cursor = 0;
}

void DataStream::releasePacked() { std::vector<uint8_t>().swap(m_packed); }

void DataStream::takePacked(std::vector<uint8_t>& packed) {
  releaseRaw();
  releasePacked();
  m_packed.swap(packed);
}

}  // namespace zqv
