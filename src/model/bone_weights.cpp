#include "model/bone_weights.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zqv {

void sBoneWeights::setVertexIndex(int32_t i, int32_t vertex) {
  if (i < 0 || i >= count) return;
  entries[static_cast<size_t>(i)].first = vertex;
}

void sBoneWeights::setWeight(int32_t i, float weight) {
  if (i < 0 || i >= count) return;
  entries[static_cast<size_t>(i)].second = weight;
}

void sBoneWeights::setOffsetMatrix(const float* values) { std::memcpy(offset.m, values, sizeof(offset.m)); }

void sBoneWeights::cleanUp() {
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  entries.erase(
      std::unique(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      entries.end());
  int32_t now = static_cast<int32_t>(entries.size());
  if (now != count) {
    std::printf("RemoveDuplicateIndices from %d to %d\n", count, now);
    count = now;
  }

  // Compared in double, so a weight of exactly 0.001f (slightly above
  // 0.001) stays.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const auto& e) { return static_cast<double>(e.second) < 0.001; }),
                entries.end());
  now = static_cast<int32_t>(entries.size());
  if (now != count) {
    std::printf("RemoveSmallWeights from %d to %d\n", count, now);
    count = now;
  }
}

}  // namespace zqv
