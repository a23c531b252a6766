#include "kernel/number_util.h"

#include <cmath>
#include <limits>

namespace zqv {

namespace number_detail {

constexpr uint32_t kMaxPaddedField = 21;
constexpr uint32_t kMaxFloatDecimals = 8;

uint32_t CountDigits(uint64_t x) {
  uint32_t digits = 1;
  while (x >= 10) {
    x /= 10;
    ++digits;
  }
  return digits;
}

// The shared body of the padded writers: `x` right-aligned in at least
// `width` characters of `fill`, the field capped at 21 characters.
void WritePaddedMagnitude(std::string& text, uint64_t x, uint8_t width, char fill) {
  if (x == 0) {
    text.assign(width > 1 ? width : 1, fill);
    text.back() = '0';
    return;
  }
  uint32_t digits = CountDigits(x);
  uint32_t size = digits > width ? digits : width;
  if (size > kMaxPaddedField) size = kMaxPaddedField;
  text.assign(size, fill);
  for (size_t pos = size; x != 0 && pos > 0; x /= 10) text[--pos] = static_cast<char>('0' + x % 10);
}

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

std::string SignedPadded(int64_t value, uint8_t width, char fill) {
  std::string text;
  WritePaddedMagnitude(text, Magnitude(value), width, fill);
  if (value < 0) text.insert(text.begin(), '-');
  return text;
}

// Truncates toward zero, saturating at the 64-bit limits; not-a-number is 0.
template <class Float>
int64_t TruncateToInt64(Float v) {
  if (std::isnan(v)) return 0;
  constexpr Float kLimit = static_cast<Float>(9223372036854775808.0);  // 2^63
  if (v >= kLimit) return std::numeric_limits<int64_t>::max();
  if (v <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// Fixed-point text: the integer part padded, then "." and exactly `decimals`
// digits rounded half up on the next digit. The fraction's digits are written
// plain; the width belongs to the integer part.
template <class Float, class Fraction>
void WriteFixed(std::string& destination, Float v, uint8_t width, char fill, uint32_t decimals) {
  if (decimals > kMaxFloatDecimals) decimals = kMaxFloatDecimals;
  Fraction scale = 10;
  for (uint32_t i = 0; i < decimals; ++i) scale *= 10;
  const Fraction unit = scale / 10;

  const int64_t whole = TruncateToInt64(v);
  Float fractionScaled = 0;
  if (!std::isnan(v)) {
    const Float part = v > 0 ? v - static_cast<Float>(whole) : static_cast<Float>(whole) - v;
    fractionScaled = part * static_cast<Float>(scale);
  }
  // The part lies in [0, 1); guard against rounding pushing it out.
  if (!(fractionScaled >= 0)) fractionScaled = 0;
  Fraction scaled = static_cast<Fraction>(fractionScaled);
  if (scaled >= scale) scaled = scale - 1;

  Fraction digits = scaled / 10 + (scaled % 10 >= 5 ? 1 : 0);
  uint64_t magnitude = Magnitude(whole);
  bool carried = false;
  if (digits == unit) {
    ++magnitude;
    digits = 0;
    carried = true;
  }

  WritePaddedMagnitude(destination, magnitude, width, fill);
  if (v < 0) destination.insert(destination.begin(), '-');
  destination += '.';
  if (digits == 0 || carried) {
    destination.append(decimals, '0');
    return;
  }
  destination.append(decimals - CountDigits(digits), '0');
  std::string fraction;
  WritePaddedMagnitude(fraction, digits, 0, '0');
  destination += fraction;
}

}  // namespace number_detail

float Lerp(float a, float b, float t) { return (b - a) * t + a; }

void WriteIntPadded(std::string& text, int32_t x, uint8_t width, char fill) {
  number_detail::WritePaddedMagnitude(text, number_detail::Magnitude(x), width, fill);
}

void WriteUIntPadded(std::string& text, uint32_t x, uint8_t width, char fill) {
  number_detail::WritePaddedMagnitude(text, x, width, fill);
}

std::string FormatInt(int32_t value, uint8_t width, char fill) {
  return number_detail::SignedPadded(value, width, fill);
}

void IntToStringPadded(std::string& destination, int32_t value, uint8_t width, char fill) {
  destination = FormatInt(value, width, fill);
}

std::string FormatInt64(int64_t value, uint8_t width, char fill) {
  return number_detail::SignedPadded(value, width, fill);
}

void FloatToStringPadded(std::string& destination, float v, uint8_t width, char fill, uint32_t decimals) {
  number_detail::WriteFixed<float, uint32_t>(destination, v, width, fill, decimals);
}

std::string FormatFloat(float v, uint8_t width, char fill, uint32_t decimals) {
  std::string text;
  FloatToStringPadded(text, v, width, fill, decimals);
  return text;
}

void FloatToStringFixed(std::string& destination, double v, uint8_t width, char fill, uint32_t decimals) {
  number_detail::WriteFixed<double, uint64_t>(destination, v, width, fill, decimals);
}

std::string FormatNumberGrouped(int64_t v, int32_t width, const std::string& separator) {
  if (separator.empty() && width >= 1 && width <= 10) {
    int64_t divisor = 1;
    for (int32_t i = 0; i < width; ++i) divisor *= 10;
    v %= divisor;
  }
  std::string text = v < 0 ? "-" + std::to_string(number_detail::Magnitude(v)) : std::to_string(v);
  // Stream-style padding: the zeros go in front of the sign too.
  const size_t minimum = width > 0 ? static_cast<size_t>(width) : 0;
  if (text.size() < minimum) text.insert(0, minimum - text.size(), '0');
  if (separator.empty()) return text;

  // Group the trailing run of digits, keeping at least one digit in front of
  // every separator.
  size_t runStart = text.size();
  while (runStart > 0 && text[runStart - 1] >= '0' && text[runStart - 1] <= '9') --runStart;
  for (size_t pos = text.size(); pos >= runStart + 4; pos -= 3) text.insert(pos - 3, separator);
  return text;
}

}  // namespace zqv
