#include "minigame/levelgen/shape_library.h"

#include <algorithm>
#include <sstream>

#include "minigame/kocsi3d/level_files.h"

namespace zqv {

std::string shapeFileName(int32_t set, int32_t index) {
  std::string folder;
  if (set >= 1 && set <= 5) folder = "0" + std::to_string(set) + "/";
  return folder + "terrain_" + std::to_string(index) + ".txt";
}

std::string readShapeFile(const std::string& name) {
  std::string text;
  readPlainFile("level/shape/" + name, text);
  return text;
}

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
