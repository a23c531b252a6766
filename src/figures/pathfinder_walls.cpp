// The one step of the grid's build that asks the table's physics world:
// sphere tests over every cell at ten height levels.
#include <algorithm>
#include <cstdint>

#include "figures/pathfinder.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

void cSoldierPathfinder::SampleWalls(int32_t samples) {
  UpdateCellSize();
  const int32_t sizex = walkGrid.sizex;
  const int32_t sizey = walkGrid.sizey;
  const float acrossSamples = static_cast<float>(sizex * samples);
  const float downSamples = static_cast<float>(sizey * samples);
  const float radius = boxExtent.x / acrossSamples;
  const int32_t threshold = samples * samples * 20 / 100;
  constexpr int32_t kLevels = 10;
  for (int32_t y = 0; y < sizey; ++y) {
    for (int32_t x = 0; x < sizex; ++x) {
      int32_t hits[kLevels] = {};
      for (int32_t a = 0; a < samples; ++a) {
        for (int32_t b = 0; b < samples; ++b) {
          const int32_t zi = y * samples + a;
          const int32_t xi = x * samples + b;
          const float px = boxMin.x + boxExtent.x * (static_cast<float>(xi) / acrossSamples) + radius;
          const float pz = boxMin.z + boxExtent.z * (static_cast<float>(zi) / downSamples) + radius;
          float py = boxMax.y + radius + 0.1f;
          for (int32_t k = 0; k < kLevels; ++k) {
            if (world != nullptr && world->findMeshesInSphere(VECTOR3{px, py, pz}, radius) != nullptr) ++hits[k];
            py += 2.0f * radius;
          }
        }
      }
      walkGrid(x, y) =
          std::any_of(hits, hits + kLevels, [&](int32_t n) { return n >= threshold; }) ? PATH_WALL : PATH_FREE;
    }
  }
}

}  // namespace zqv
