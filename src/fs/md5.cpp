#include "fs/md5.h"

#include <cstdio>
#include <cstring>
#include <ostream>

namespace zqv {

namespace {

inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadLE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreLE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Sine-derived constants, one per step.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

cMD5::cMD5() { Reset(); }

cMD5::cMD5(const std::string& text) {
  Reset();
  Update(text.data(), text.size());
  Finalize();
}

void cMD5::Reset() {
  m_finalized = false;
  m_count[0] = m_count[1] = 0;
  m_state[0] = 0x67452301;
  m_state[1] = 0xefcdab89;
  m_state[2] = 0x98badcfe;
  m_state[3] = 0x10325476;
}

// The four rounds written out: a loop with a branch per step runs about a
// third slower.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  a += f(b, c, d) + (x) + (t);           \
  a = RotateLeft(a, s) + b;
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

void cMD5::Transform(const uint8_t block[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLE(block + 4 * i);
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  const uint32_t* k = kSine;
  for (int i = 0; i < 16; i += 4) {
    MD5_STEP(MD5_F, a, b, c, d, m[i + 0], k[i + 0], 7)
    MD5_STEP(MD5_F, d, a, b, c, m[i + 1], k[i + 1], 12)
    MD5_STEP(MD5_F, c, d, a, b, m[i + 2], k[i + 2], 17)
    MD5_STEP(MD5_F, b, c, d, a, m[i + 3], k[i + 3], 22)
  }
  for (int i = 16; i < 32; i += 4) {
    MD5_STEP(MD5_G, a, b, c, d, m[(5 * i + 1) & 15], k[i + 0], 5)
    MD5_STEP(MD5_G, d, a, b, c, m[(5 * i + 6) & 15], k[i + 1], 9)
    MD5_STEP(MD5_G, c, d, a, b, m[(5 * i + 11) & 15], k[i + 2], 14)
    MD5_STEP(MD5_G, b, c, d, a, m[(5 * i + 16) & 15], k[i + 3], 20)
  }
  for (int i = 32; i < 48; i += 4) {
    MD5_STEP(MD5_H, a, b, c, d, m[(3 * i + 5) & 15], k[i + 0], 4)
    MD5_STEP(MD5_H, d, a, b, c, m[(3 * i + 8) & 15], k[i + 1], 11)
    MD5_STEP(MD5_H, c, d, a, b, m[(3 * i + 11) & 15], k[i + 2], 16)
    MD5_STEP(MD5_H, b, c, d, a, m[(3 * i + 14) & 15], k[i + 3], 23)
  }
  for (int i = 48; i < 64; i += 4) {
    MD5_STEP(MD5_I, a, b, c, d, m[(7 * i) & 15], k[i + 0], 6)
    MD5_STEP(MD5_I, d, a, b, c, m[(7 * i + 7) & 15], k[i + 1], 10)
    MD5_STEP(MD5_I, c, d, a, b, m[(7 * i + 14) & 15], k[i + 2], 15)
    MD5_STEP(MD5_I, b, c, d, a, m[(7 * i + 21) & 15], k[i + 3], 21)
  }
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

void cMD5::Update(const void* bytes, size_t length) {
  const uint8_t* input = static_cast<const uint8_t*>(bytes);
  size_t index = (m_count[0] >> 3) & 63;
  uint64_t bits = (static_cast<uint64_t>(m_count[1]) << 32 | m_count[0]) + (static_cast<uint64_t>(length) << 3);
  m_count[0] = static_cast<uint32_t>(bits);
  m_count[1] = static_cast<uint32_t>(bits >> 32);
  size_t room = 64 - index;
  size_t i = 0;
  if (length >= room) {
    std::memcpy(m_buffer + index, input, room);
    Transform(m_buffer);
    for (i = room; i + 63 < length; i += 64) Transform(input + i);
    index = 0;
  }
  if (length > i) std::memcpy(m_buffer + index, input + i, length - i);
}

void cMD5::Update(const void* bytes, int32_t length) {
  if (length > 0) Update(bytes, static_cast<size_t>(length));
}

void cMD5::Finalize() {
  if (m_finalized) return;
  uint8_t bits[8];
  StoreLE(bits, m_count[0]);
  StoreLE(bits + 4, m_count[1]);
  size_t index = (m_count[0] >> 3) & 63;
  size_t padding = index < 56 ? 56 - index : 120 - index;
  static const uint8_t kPadding[64] = {0x80};
  Update(kPadding, padding);
  Update(bits, sizeof(bits));
  for (int i = 0; i < 4; ++i) StoreLE(m_digest + 4 * i, m_state[i]);
  std::memset(m_buffer, 0, sizeof(m_buffer));
  m_count[0] = m_count[1] = 0;
  m_finalized = true;
}

std::string cMD5::HexDigest() const {
  if (!m_finalized) return {};
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", m_digest[i]);
  return std::string(text, 32);
}

std::ostream& operator<<(std::ostream& out, const cMD5& md5) { return out << md5.HexDigest(); }

std::string MD5String(const std::string& text) { return cMD5(text).HexDigest(); }

}  // namespace zqv
