#include "minigame/render/terrain_shaper.h"

#include <algorithm>

namespace zqv {

void TerrainShaper::generate(float, float, float) {
  if (target == nullptr) return;
  const int64_t count = std::max<int64_t>(int64_t{segmentCount} * segmentLength, 0);
  target->assign(static_cast<size_t>(count), 0.0f);
}

}  // namespace zqv
