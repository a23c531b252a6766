// The world renderer's tank tracks: the closed path around a tank's four
// wheels and the twenty link matrices drawn along it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldTankTracks {
 public:
  explicit WorldTankTracks(jzvrender& renderer) : r(renderer) {}
  WorldTankTracks(const WorldTankTracks&) = delete;
  WorldTankTracks& operator=(const WorldTankTracks&) = delete;

  VECTOR3 updateTankChain(int32_t carIndex);
  void placeTankChain(int32_t carIndex);

 private:
  jzvrender& r;
  std::vector<VECTOR3> trackPath;  // the tank track's, rebuilt per call
};

}  // namespace zqv
