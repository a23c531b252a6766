#include "minigame/render/height_map_tool.h"

#include <algorithm>
#include <cmath>

namespace zqv {

namespace {

// Truncates toward zero and keeps the index inside 0 .. n - 1 (0 for an
// empty array), without converting an out-of-range float.
int32_t clampIndex(double v, size_t n) {
  const double top = n == 0 ? 0.0 : static_cast<double>(n - 1);
  if (!(v > 0.0)) return 0;
  if (v >= top) return static_cast<int32_t>(top);
  return static_cast<int32_t>(v);
}

}  // namespace

std::pair<int32_t, int32_t> brushSampleRange(size_t n, float s, float centre, float radius) {
  const double first = static_cast<double>((centre - radius) / s) - 0.5;
  const double last = static_cast<double>((centre + radius) / s) + 0.5;
  return {clampIndex(std::trunc(first), n), clampIndex(std::trunc(last), n)};
}

float brushWeight(int32_t i, float s, float centre, float radius) {
  const float u = (static_cast<float>(i) * s - centre) / radius;
  if (!(u > -1.0f && u < 1.0f)) return 0.0f;
  const float c = std::cos(u * 1.5707964f);
  return c * c;
}

void HeightMapTool::raise(float amount, float centre, float radius) {
  std::vector<float>& h = *target;
  const auto [first, last] = brushRange(h, centre, radius);
  if (last - first < 1) return;
  for (int32_t i = first; i <= last; ++i) h[i] += brushWeight(i, spacing, centre, radius) * amount;
}

void HeightMapTool::flattenArray(std::vector<float>& array, float centre, float radius) const {
  const auto [first, last] = brushRange(array, centre, radius);
  if (last - first < 1) return;
  float sum = 0.0f;
  for (int32_t i = first; i <= last; ++i) sum += array[i];
  const float level = sum / static_cast<float>(last - first + 1);
  for (int32_t i = first; i <= last; ++i) {
    const float w = brushWeight(i, spacing, centre, radius);
    array[i] = (1.0f - w) * array[i] + w * level;
  }
}

void HeightMapTool::smooth(float centre, float radius, int32_t halfWindow) {
  std::vector<float>& h = *target;
  const auto [first, last] = brushRange(h, centre, radius);
  if (last - first < 1 || halfWindow < 0) return;
  const auto n = static_cast<int64_t>(h.size());
  std::vector<float> copy = h;
  for (int32_t i = first; i <= last; ++i) {
    float sum = 0.0f;
    for (int64_t k = int64_t{i} - halfWindow; k <= int64_t{i} + halfWindow; ++k)
      sum += h[static_cast<size_t>(std::clamp<int64_t>(k, 0, n - 1))];
    copy[i] = sum / static_cast<float>(2 * halfWindow + 1);
  }
  h = std::move(copy);
}

void HeightMapTool::resample(float factor) {
  std::vector<float>& h = *target;
  const float f = std::max(factor, 0.01f);
  const size_t n = h.size();
  // An editor factor, not file input; the cap only keeps the cast defined.
  const double wanted = std::floor(static_cast<double>(n) * f + 0.5);
  const auto m = static_cast<size_t>(std::clamp(wanted, 0.0, double{1 << 26}));
  std::vector<float> out(m, 0.0f);
  for (size_t i = 0; i < m; ++i) {
    if (n == 1) {
      out[i] = h[0];
    } else if (n >= 2) {
      // x / s in samples: the spacing cancels.
      const float x = static_cast<float>(i) / f;
      const int32_t k = clampIndex(std::floor(static_cast<double>(x)), n - 1);
      const float t = x - static_cast<float>(k);
      out[i] = h[k + 1] * t + (1.0f - t) * h[k];
    }
  }
  h = std::move(out);
}

void HeightMapTool::reverse() { std::reverse(target->begin(), target->end()); }

void HeightMapTool::scale(float factor) {
  for (float& v : *target) v *= factor;
}

}  // namespace zqv
