// Reading the value a SetProperty call passes, by its kind (see
// DIALOG_PROPERTY_KIND): numbers and vectors as floats, texts as C strings.
#pragma once

#include <cmath>
#include <cstdint>

#include "ui/dialog_geometry.h"

namespace zqv {

inline const char* PropertyText(const void* value) { return value != nullptr ? static_cast<const char*>(value) : ""; }
inline float PropertyNumber(const void* value) { return value != nullptr ? *static_cast<const float*>(value) : 0.0f; }
// Truncated toward zero; out of range values are pinned and not-a-number
// gives 0 (a float beyond the integers must not be converted as it is).
inline int32_t SaturatingInt(float number) {
  if (std::isnan(number)) return 0;
  if (number >= 2147483647.0f) return INT32_MAX;
  if (number <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(number);
}
inline int32_t PropertyInt(const void* value) { return SaturatingInt(PropertyNumber(value)); }
// Null when no value was passed.
inline const float* PropertyVector(const void* value) { return static_cast<const float*>(value); }
inline sDialogColor PropertyColor(const float* v) { return sDialogColor{v[0], v[1], v[2], v[3]}; }

}  // namespace zqv
