// MD5 digests (RFC 1321) of texts and buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace zqv {

class cMD5 {
 public:
  cMD5();
  // Digest of the text at once.
  explicit cMD5(const std::string& text);

  void Reset();
  void Update(const void* bytes, size_t length);
  void Update(const void* bytes, int32_t length);
  // Pads, stores the digest and seals; a second call does nothing.
  void Finalize();
  // 32 lower-case hex digits once finalised, empty before.
  std::string HexDigest() const;
  const uint8_t* Digest() const { return m_digest; }

 private:
  void Transform(const uint8_t block[64]);

  bool m_finalized = false;
  uint8_t m_buffer[64] = {};
  uint32_t m_count[2] = {0, 0};  // bit length, low word first
  uint32_t m_state[4] = {};
  uint8_t m_digest[16] = {};
};

std::ostream& operator<<(std::ostream& out, const cMD5& md5);

std::string MD5String(const std::string& text);

}  // namespace zqv
