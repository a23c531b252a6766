// The skin weights of one bone for one mesh: which vertices the bone moves,
// how strongly, and the bone's offset matrix. The mesh's map owns them; the
// animation reader fills them (count, vertex indices, weights, offset, then
// cleanUp) and the skinning code only reads them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/matrix.h"

namespace zqv {

struct sBoneWeights {
  std::vector<std::pair<int32_t, float>> entries;  // (vertex index, weight)
  int32_t count = 0;                               // kept equal to entries.size()
  MATRIX4 offset{};                                // mesh space -> bone space; all zero until set

  // count pairs (0, 0.0).
  explicit sBoneWeights(int32_t weightCount)
      : entries(weightCount > 0 ? static_cast<size_t>(weightCount) : 0, {0, 0.0f}),
        count(weightCount > 0 ? weightCount : 0) {}

  // Both ignore an entry outside 0 to count - 1.
  void setVertexIndex(int32_t i, int32_t vertex);
  void setWeight(int32_t i, float weight);
  // Sixteen floats, row by row.
  void setOffsetMatrix(const float* values);

  // Sorts by vertex index, keeps one entry per vertex (one of the weights,
  // never their sum) and drops weights below 0.001. Each step that changes
  // the count prints a line to standard output ("RemoveDuplicateIndices from
  // %d to %d", "RemoveSmallWeights from %d to %d").
  void cleanUp();
};

}  // namespace zqv
