// Shapes a ground's height samples from the level's shaping values. So far
// it lays a flat ground of one segment; the track profiles replace it.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv {

class TerrainShaper {
 public:
  TerrainShaper(float factor, int32_t segmentCount, int32_t segmentLength, int32_t blendWidth)
      : factor(factor), segmentCount(segmentCount), segmentLength(segmentLength), blendWidth(blendWidth) {}

  void begin(std::vector<float>* samples) { target = samples; }
  // Replaces the samples: segmentCount x segmentLength of them.
  void generate(float a, float b, float c);
  void end() { target = nullptr; }

  float factor;
  int32_t segmentCount;
  int32_t segmentLength;
  int32_t blendWidth;
  std::vector<float>* target = nullptr;  // not owned
};

}  // namespace zqv
