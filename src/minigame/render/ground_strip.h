// A ground strip follows the upper (or lower) envelope of several ground
// profiles: knots every knotStep samples, joined by cosine curves.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zqv {

class GroundStrip {
 public:
  using Knot = std::pair<int32_t, float>;  // sample index, height

  void begin() {}
  // Writes minSize samples into out; without inputs out is left empty.
  void generate(std::vector<float>& out);
  void buildKnots(std::vector<Knot>& knots, int32_t step) const;
  void computeMinSize();
  void destroy() { std::vector<const std::vector<float>*>().swap(inputs); }

  int32_t knotStep = 20;
  float sampleSpacing = 0.5f;  // kept for the callers; the strip works in samples
  float offset = 0.0f;
  int32_t lower = 0;                              // 0 the highest input at each knot, else the lowest
  std::vector<const std::vector<float>*> inputs;  // not owned
  int32_t minSize = 0;
};

}  // namespace zqv
