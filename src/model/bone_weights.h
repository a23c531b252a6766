// The skin weights of one bone for one mesh: which vertices the bone moves,
// how strongly, and the bone's offset matrix. The mesh's map owns them; the
// animation reader fills them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/matrix.h"

namespace zqv {

struct sBoneWeights {
  std::vector<std::pair<int32_t, float>> entries;  // (vertex index, weight)
  int32_t count = 0;                               // kept equal to entries.size()
  MATRIX4 offset{};                                // all zero until the reader sets it

  // count pairs (0, 0.0).
  explicit sBoneWeights(int32_t weightCount)
      : entries(weightCount > 0 ? static_cast<size_t>(weightCount) : 0, {0, 0.0f}),
        count(weightCount > 0 ? weightCount : 0) {}
};

}  // namespace zqv
