// Numbers that come from outside (data files, curve files, a polygon's
// scale) brought into range before any cast: a value its field cannot hold
// is clamped, NaN reads as 0, never undefined behaviour.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zqv {

inline float ClampToFloat(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

inline int32_t TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(
      std::trunc(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX))));
}

// Colours are stored signed; unsigned texts up to 0xFFFFFFFF read the same.
inline uint32_t TruncToColor(double value) {
  if (std::isnan(value)) return 0;
  const double clamped = std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(UINT32_MAX));
  return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(clamped)));
}

// The text-to-integer conversion with the 32-bit wrap of the C library's,
// without its overflow.
inline int32_t ReadWrapped(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

// A curve coordinate: the C decimal text, kept within what the contour
// union's integer grid and the meshes' floats hold.
inline constexpr double kMaxCurveCoordinate = 1e15;
inline float ReadCoordinate(const std::string& text) {
  const double value = std::strtod(text.c_str(), nullptr);
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -kMaxCurveCoordinate, kMaxCurveCoordinate));
}

}  // namespace zqv
