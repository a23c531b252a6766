// The scene's terrain profiles: the base terrain and the road heights the
// front end's terrain variant loads, and the terrain generators' profile.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"

namespace zqv {

// The terrain generators' profile.
struct TerrainProfile {
  float factor = 0;
  int32_t length = 0;
  int32_t knots = 0;
  std::vector<VECTOR2> gainPoints;
  std::vector<VECTOR2> mixPoints;
};

class cSceneTerrain {
 public:
  cSceneTerrain() = default;
  cSceneTerrain(const cSceneTerrain&) = delete;
  cSceneTerrain& operator=(const cSceneTerrain&) = delete;

  // The front end's variant picks "terrain_base<N>.txt" and "@road<N>.txt"
  // (the base file again when there is no road file).
  void loadBaseTerrain();

  TerrainProfile terrainProfile;
  std::vector<float> roadHeights;
  std::vector<float> baseHeights;  // the base terrain, two samples a unit
};

}  // namespace zqv
