// The shape files' text into samples: apart from the file layer, so its
// fuzz target builds from this source alone.
#include <algorithm>
#include <sstream>

#include "minigame/levelgen/shape_library.h"

namespace zqv {

std::vector<float> parseShape(const std::string& text) {
  std::istringstream in(text);
  std::vector<float> samples;
  float value = 0.0f;
  while (in >> value) samples.push_back(value);
  if (samples.size() < 4) return {};
  // The closing sample: what the failed read left, 0.
  samples.push_back(0.0f);
  const size_t n = samples.size();
  for (size_t k = 0; k < std::min<size_t>(5, n); ++k) samples[k] *= 0.2f * static_cast<float>(k);
  for (size_t k = 0; k < std::min<size_t>(5, n); ++k) samples[n - 1 - k] *= 0.2f * static_cast<float>(k);
  return samples;
}

}  // namespace zqv
