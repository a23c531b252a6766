#include "minigame/render/ground_strip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zqv {

void GroundStrip::computeMinSize() {
  size_t smallest = inputs.empty() ? 0 : std::numeric_limits<size_t>::max();
  for (const std::vector<float>* input : inputs) smallest = std::min(smallest, input != nullptr ? input->size() : 0);
  minSize = static_cast<int32_t>(std::min<size_t>(smallest, std::numeric_limits<int32_t>::max()));
}

void GroundStrip::buildKnots(std::vector<Knot>& knots, int32_t step) const {
  knots.clear();
  if (minSize <= 0 || inputs.empty()) return;
  step = std::max(step, 1);
  auto pick = [this](float a, float b) { return lower != 0 ? std::min(a, b) : std::max(a, b); };
  const int32_t count = minSize / step;
  for (int32_t i = 0; i < count; ++i) {
    float e = (*inputs.front())[static_cast<size_t>(i * step)];
    for (const std::vector<float>* input : inputs) e = pick(e, (*input)[static_cast<size_t>(i * step)]);
    knots.emplace_back(i * step, offset + e);
  }
  // The final knot reads each input's own last sample, wherever it lies.
  float e = inputs.front()->back();
  for (const std::vector<float>* input : inputs) e = pick(e, input->back());
  knots.emplace_back(minSize - 1, offset + e);
}

void GroundStrip::generate(std::vector<float>& out) {
  computeMinSize();
  if (minSize <= 0) {
    out.clear();
    return;
  }
  std::vector<Knot> knots;
  buildKnots(knots, knotStep);
  out.assign(static_cast<size_t>(minSize), 0.0f);
  for (size_t k = 0; k + 1 < knots.size(); ++k) {
    const auto [xa, ya] = knots[k];
    const auto [xb, yb] = knots[k + 1];
    const int32_t d = xb - xa;
    for (int32_t j = 0; j < d; ++j) {
      const float h = (1.0f - std::cos(static_cast<float>(j) / static_cast<float>(d) * 3.1415927f)) * 0.5f;
      out[static_cast<size_t>(xa + j)] = (1.0f - h) * ya + h * yb;
    }
  }
  // The cosine curves stop one short of the final knot; the strip ends on it
  // rather than dropping to 0.
  out.back() = knots.back().second;
}

}  // namespace zqv
