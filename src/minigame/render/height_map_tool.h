// The level editor's brushes on a track profile: raise or lower, flatten,
// smooth, resample, reverse and scale. A brush covers the samples of
// [centre - radius, centre + radius] with a cos² weight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zqv {

// The samples a brush covers on an array of n samples at spacing s, both
// ends kept inside the array; a brush acts only when last - first >= 1.
std::pair<int32_t, int32_t> brushSampleRange(size_t n, float s, float centre, float radius);
// cos² of the distance in radii, 0 from one radius on.
float brushWeight(int32_t i, float s, float centre, float radius);

class HeightMapTool {
 public:
  HeightMapTool(std::vector<float>& samples, float step) : samples(&samples), target(&samples), spacing(step) {}

  void raise(float amount, float centre, float radius);
  void flatten(float centre, float radius) { flattenArray(*target, centre, radius); }
  void flattenArray(std::vector<float>& array, float centre, float radius) const;
  void smooth(float centre, float radius, int32_t halfWindow);
  // Stretches the profile by the factor (at least 0.01).
  void resample(float factor);
  void reverse();
  void scale(float factor);
  std::pair<int32_t, int32_t> brushRange(const std::vector<float>& array, float centre, float radius) const {
    return brushSampleRange(array.size(), spacing, centre, radius);
  }

  std::vector<float>* samples;  // not owned
  std::vector<float>* target;   // the array the brushes edit, not owned
  float spacing;
};

}  // namespace zqv
