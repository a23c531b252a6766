// Decimal texts of integers and floats with a minimum width, a fill
// character and a fixed number of decimals, and a float blend.
//
// Widths count only their low 8 bits. A '-' goes in front of the field, not
// inside it: FormatInt(-5, 3, '0') is "-005".
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

// (b - a) * t + a
float Lerp(float a, float b, float t);

// The digits right-aligned in a field of at least `width` characters filled
// with `fill` (at most 21 characters once x is not 0).
void WriteIntPadded(std::string& text, int32_t x, uint8_t width, char fill);
void WriteUIntPadded(std::string& text, uint32_t x, uint8_t width, char fill);

std::string FormatInt(int32_t value, uint8_t width, char fill);
// Writes FormatInt(value, width, fill) into `destination`.
void IntToStringPadded(std::string& destination, int32_t value, uint8_t width, char fill);
std::string FormatInt64(int64_t value, uint8_t width, char fill);

// Fixed-point text with 0 to 8 decimals, rounded half up on the next digit;
// the point is always written (2.5 with 0 decimals is "3."). |v| must be
// below 2^31.
void FloatToStringPadded(std::string& destination, float v, uint8_t width, char fill, uint32_t decimals);
std::string FormatFloat(float v, uint8_t width, char fill, uint32_t decimals);
// The same in 64-bit precision.
void FloatToStringFixed(std::string& destination, double v, uint8_t width, char fill, uint32_t decimals);

// The one score formatter. Without a separator: v modulo 10^width (widths 1
// to 10), zero-padded to `width`. With one: zero-padded to `width`, then the
// separator before every group of three digits from the right, leading zeros
// grouped too ("000.042"). Padding goes in front of the sign:
// FormatNumberGrouped(-42, 5, "") is "00-42"; a negative width counts as 0.
std::string FormatNumberGrouped(int64_t v, int32_t width, const std::string& separator);

}  // namespace zqv
