#include "fs/half_float.h"

#include <array>
#include <bit>

namespace zqv {

namespace {

// The five tables, made by the compiler.
struct HalfTables {
  std::array<uint16_t, 512> base{};
  std::array<uint8_t, 512> shift{};
  std::array<uint32_t, 2048> mantissa{};
  std::array<uint32_t, 64> exponent{};
  std::array<uint16_t, 64> offset{};
};

// A subnormal half's mantissa, normalised into a float's bits.
constexpr uint32_t NormaliseMantissa(uint32_t i) {
  uint32_t m = i << 13;
  uint32_t e = 0;
  while ((m & 0x00800000u) == 0) {
    e -= 0x00800000u;
    m <<= 1;
  }
  m &= ~0x00800000u;
  e += 0x38800000u;
  return m | e;
}

constexpr HalfTables MakeTables() {
  HalfTables t;
  for (int i = 0; i < 256; ++i) {
    const int e = i - 127;
    uint16_t base = 0;
    uint8_t shift = 0;
    if (e < -24) {  // too small for a subnormal half: zero
      base = 0x0000;
      shift = 24;
    } else if (e < -14) {  // a subnormal half
      base = static_cast<uint16_t>(0x0400 >> (-e - 14));
      shift = static_cast<uint8_t>(-e - 1);
    } else if (e <= 15) {  // a normal half
      base = static_cast<uint16_t>((e + 15) << 10);
      shift = 13;
    } else if (e < 128) {  // too large: infinity
      base = 0x7C00;
      shift = 24;
    } else {  // infinity and NaN keep their top mantissa bits
      base = 0x7C00;
      shift = 13;
    }
    t.base[i] = base;
    t.base[i | 0x100] = static_cast<uint16_t>(base | 0x8000);
    t.shift[i] = shift;
    t.shift[i | 0x100] = shift;
  }
  t.mantissa[0] = 0;
  for (uint32_t i = 1; i < 1024; ++i) t.mantissa[i] = NormaliseMantissa(i);
  for (uint32_t i = 1024; i < 2048; ++i) t.mantissa[i] = 0x38000000u + ((i - 1024) << 13);
  t.exponent[0] = 0;
  for (uint32_t i = 1; i < 31; ++i) t.exponent[i] = i << 23;
  t.exponent[31] = 0x47800000u;
  t.exponent[32] = 0x80000000u;
  for (uint32_t i = 33; i < 63; ++i) t.exponent[i] = 0x80000000u + ((i - 32) << 23);
  t.exponent[63] = 0xC7800000u;
  for (uint32_t i = 0; i < 64; ++i) t.offset[i] = (i == 0 || i == 32) ? 0 : 1024;
  return t;
}

constexpr HalfTables kTables = MakeTables();

}  // namespace

uint16_t FloatToHalf(float value) {
  const uint32_t f = std::bit_cast<uint32_t>(value);
  const uint32_t index = (f >> 23) & 0x1FF;
  return static_cast<uint16_t>(kTables.base[index] + ((f & 0x007FFFFFu) >> kTables.shift[index]));
}

float HalfToFloat(uint16_t half) {
  const uint32_t e = half >> 10;
  return std::bit_cast<float>(kTables.mantissa[kTables.offset[e] + (half & 0x3FFu)] + kTables.exponent[e]);
}

}  // namespace zqv
