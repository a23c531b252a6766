// Byte-level helpers of the model file reader and writer: a bounds-checked
// little-endian cursor that reads a file through the file layer in windows,
// and a little-endian byte builder for the writer. Internal to the model area.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zqv {

class cFileMan;

// Reads a whole file front to back through a window of kWindow bytes, so a
// large model never sits in memory twice. Every request is checked against
// the bytes the file has left (its size less what was handed out), so counts
// read from the file are tested before anything is allocated for them. A
// failed read of the file ends it: every later request fails.
class cFileCursor {
 public:
  static constexpr size_t kWindow = 1 << 16;

  // Opens path with read and binary flags.
  explicit cFileCursor(const std::string& path);
  ~cFileCursor();
  cFileCursor(const cFileCursor&) = delete;
  cFileCursor& operator=(const cFileCursor&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // The file delivered fewer bytes than its size.
  bool Failed() const { return m_failed; }
  size_t Left() const { return m_size - m_consumed; }
  bool AtEnd() const { return Left() == 0; }
  // Whether count records of recordSize bytes are left, without overflow.
  bool Fits(uint64_t count, uint64_t recordSize) const { return count <= Left() / recordSize; }

  // Each returns false (null), handing out nothing, when fewer bytes are left.
  bool UInt(uint32_t* out) {
    const uint8_t* at = Need(4);
    if (at == nullptr) return false;
    *out = Load32(at);
    return true;
  }
  bool Int(int32_t* out) {
    uint32_t value = 0;
    if (!UInt(&value)) return false;
    *out = static_cast<int32_t>(value);
    return true;
  }
  bool Floats(float* out, size_t count) {
    const uint8_t* at = Need(4 * count);
    if (at == nullptr) return false;
    for (size_t i = 0; i < count; ++i) out[i] = FloatAt(at + 4 * i);
    return true;
  }
  // count bytes (any number) as a text.
  bool Text(size_t count, std::string* out);
  // The next count bytes, contiguous; count is at most kWindow. The pointer
  // lives until the next request.
  const uint8_t* Need(size_t count) {
    if (m_end - m_begin >= count) {
      const uint8_t* at = m_window.data() + m_begin;
      m_begin += count;
      m_consumed += count;
      return at;
    }
    return Refill(count);
  }
  // count records of recordSize bytes (at most kWindow), handed to
  // each(pointer, records) in runs that fit the window; false when they are
  // not all left.
  template <class Each>
  bool Records(size_t count, size_t recordSize, Each&& each) {
    if (!Fits(count, recordSize)) return false;
    const size_t perRun = kWindow / recordSize;
    while (count > 0) {
      const size_t run = count < perRun ? count : perRun;
      const uint8_t* at = Need(run * recordSize);
      if (at == nullptr) return false;
      each(at, run);
      count -= run;
    }
    return true;
  }

  static uint32_t Load32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
  }
  static float FloatAt(const uint8_t* at) { return std::bit_cast<float>(Load32(at)); }

 private:
  const uint8_t* Refill(size_t count);

  cFileMan* m_file = nullptr;
  size_t m_size = 0;
  size_t m_consumed = 0;
  std::vector<uint8_t> m_window;
  size_t m_begin = 0;  // the unread bytes of the window
  size_t m_end = 0;
  bool m_failed = false;
};

// The bytes of a text up to its first zero byte.
inline std::string TextUpToZero(const uint8_t* bytes, size_t count) {
  const void* zero = count > 0 ? std::memchr(bytes, 0, count) : nullptr;
  const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : count;
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Opens path for writing (write and binary flags) and writes the bytes;
// false when the file does not open or takes fewer bytes.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool* opened);

class cByteWriter {
 public:
  void UInt(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
  }
  void Int(int32_t value) { UInt(static_cast<uint32_t>(value)); }
  void Float(float value) { UInt(std::bit_cast<uint32_t>(value)); }
  void Floats(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) Float(values[i]);
  }
  void Text(const std::string& text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
  // The length of the text up to its first zero byte, then those bytes; a
  // null text is a length of 0.
  void SizedText(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    UInt(static_cast<uint32_t>(length));
    if (length > 0) m_bytes.insert(m_bytes.end(), text, text + length);
  }

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace zqv
