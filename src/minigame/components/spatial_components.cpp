#include "minigame/components/spatial_components.h"

#include <cmath>

namespace zqv {

float HeightMap2d::getHeight(float x) const {
  const auto count = static_cast<int32_t>(heights.size());
  // The profile holds two samples or more; a shorter one or a spacing that
  // is not positive has no segment to follow.
  if (count < 2 || !(spacing > 0)) return count > 0 ? heights[0] : 0.0f;
  // Clamped before the conversion: far or broken positions follow the last
  // or the first segment.
  const float cell = std::floor(x / spacing);
  int32_t i = cell < static_cast<float>(count) ? (cell >= 0 ? static_cast<int32_t>(cell) : 0) : count;
  if (i > count - 2) i = count - 2;
  if (i < 1) i = 0;
  const float t = (x - static_cast<float>(i) * spacing) / spacing;
  return heights[static_cast<size_t>(i) + 1] * t + (1 - t) * heights[static_cast<size_t>(i)];
}

}  // namespace zqv
