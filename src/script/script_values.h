// Number conversions the script's commands share.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace zqv {

class cVariable;

// Exact, case-sensitive; null equals nothing.
inline bool TextEquals(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Truncation toward zero, held to the 32-bit range; not a number gives 0.
inline int64_t TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int64_t>(value);
}

// Truncation toward zero, held to the 64-bit range; not a number gives 0.
inline int64_t TruncateToInt64(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18f) return INT64_MAX;
  if (value <= -9.2233720368547758e18f) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// The variable read as an integer, all 64 bits.
int64_t ReadInt64(const cVariable* variable);

// A decimal integer as the script's lists write them: leading white space
// and a sign allowed, anything after the digits ignored. Nothing when there
// is no digit or the number leaves the 32-bit range.
std::optional<int32_t> ParseListInteger(std::string_view text);

}  // namespace zqv
