#include "platform/store_protocol.h"

#include <cstring>

namespace zqv::platform::store::wire {

Writer::Writer(Kind kind) {
  m_bytes.assign(4, 0);
  m_bytes.push_back(static_cast<uint8_t>(kind));
}

Writer& Writer::U8(uint8_t value) {
  m_bytes.push_back(value);
  return *this;
}

Writer& Writer::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return *this;
}

Writer& Writer::U64(uint64_t value) {
  U32(static_cast<uint32_t>(value));
  return U32(static_cast<uint32_t>(value >> 32));
}

Writer& Writer::Bytes(const void* data, size_t size) {
  U32(static_cast<uint32_t>(size));
  if (size > 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  }
  return *this;
}

std::vector<uint8_t> Writer::Finish() {
  const uint32_t length = static_cast<uint32_t>(m_bytes.size() - 4);
  for (int i = 0; i < 4; ++i) m_bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  return std::move(m_bytes);
}

bool Reader::Take(void* out, size_t size) {
  if (!m_ok || m_size - m_position < size) {
    m_ok = false;
    return false;
  }
  std::memcpy(out, m_data + m_position, size);
  m_position += size;
  return true;
}

uint8_t Reader::U8() {
  uint8_t value = 0;
  return Take(&value, 1) ? value : 0;
}

uint32_t Reader::U32() {
  uint8_t bytes[4];
  if (!Take(bytes, 4)) return 0;
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}

uint64_t Reader::U64() {
  const uint64_t low = U32();
  const uint64_t high = U32();
  return m_ok ? (low | high << 32) : 0;
}

std::vector<uint8_t> Reader::Bytes(uint32_t limit) {
  const uint32_t size = U32();
  // The length is checked against the limit and what is left before any
  // allocation.
  if (!m_ok || size > limit || size > m_size - m_position) {
    m_ok = false;
    return {};
  }
  std::vector<uint8_t> bytes(m_data + m_position, m_data + m_position + size);
  m_position += size;
  return bytes;
}

std::string Reader::Text(uint32_t limit) {
  const std::vector<uint8_t> bytes = Bytes(limit);
  return std::string(bytes.begin(), bytes.end());
}

bool FrameBuffer::Append(const uint8_t* data, size_t size) {
  if (m_broken) return false;
  // Consumed frames are dropped before the buffer grows.
  if (m_start > 0) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
  }
  m_bytes.insert(m_bytes.end(), data, data + size);
  // Every announced length is checked as soon as it is whole, so the buffer
  // never holds more than one frame's limit beyond what was handed out.
  size_t at = 0;
  while (m_bytes.size() - at >= 4) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(m_bytes[at + static_cast<size_t>(i)]) << (8 * i);
    if (length == 0 || length > m_limit) {
      m_broken = true;
      return false;
    }
    if (m_bytes.size() - at - 4 < length) break;
    at += 4 + length;
  }
  return true;
}

bool FrameBuffer::Next(std::vector<uint8_t>* frame) {
  if (m_broken || m_bytes.size() - m_start < 4) return false;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(m_bytes[m_start + static_cast<size_t>(i)]) << (8 * i);
  if (m_bytes.size() - m_start - 4 < length) return false;
  const auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(m_start + 4);
  frame->assign(first, first + length);
  m_start += 4 + length;
  return true;
}

std::vector<uint8_t> MakeAvatar(uint64_t userId) {
  // Two colours from the id's bits, in an 8 x 8 checker whose squares the
  // id's low 64 bits switch on and off.
  uint64_t mix = userId * 0x9E3779B97F4A7C15ull;
  mix ^= mix >> 29;
  const uint8_t a[3] = {static_cast<uint8_t>(mix), static_cast<uint8_t>(mix >> 8), static_cast<uint8_t>(mix >> 16)};
  const uint8_t b[3] = {static_cast<uint8_t>(255 - a[0]), static_cast<uint8_t>(255 - a[1]),
                        static_cast<uint8_t>(255 - a[2])};
  std::vector<uint8_t> pixels(static_cast<size_t>(kAvatarEdge * kAvatarEdge * 4));
  for (int32_t y = 0; y < kAvatarEdge; ++y) {
    for (int32_t x = 0; x < kAvatarEdge; ++x) {
      const int32_t square = (y / 8) * 8 + x / 8;
      const uint8_t* colour = ((userId >> square) & 1) != 0 ? a : b;
      uint8_t* pixel = &pixels[static_cast<size_t>((y * kAvatarEdge + x) * 4)];
      pixel[0] = colour[0];
      pixel[1] = colour[1];
      pixel[2] = colour[2];
      pixel[3] = 255;
    }
  }
  return pixels;
}

}  // namespace zqv::platform::store::wire
