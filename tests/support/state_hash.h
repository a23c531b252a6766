// 64-bit FNV-1a over the bytes of what a test feeds it: the number the
// golden runs and the two-in-one-process runs compare.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace zqv::testsupport {

class StateHash {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) m_value = (m_value ^ p[i]) * 0x100000001B3ull;
  }
  template <class T>
  void Value(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    Bytes(bytes, sizeof(T));
  }
  void Text(const std::string& text) {
    Value(text.size());
    Bytes(text.data(), text.size());
  }
  template <class V>
  void Vector(const V& v) {
    for (float f : {v.x, v.y, v.z}) Value(f);
  }
  uint64_t Get() const { return m_value; }

 private:
  uint64_t m_value = 0xCBF29CE484222325ull;
};

}  // namespace zqv::testsupport
