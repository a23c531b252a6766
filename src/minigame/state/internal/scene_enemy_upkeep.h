// What the enemies and the world upkeep keep on the scene: the spawn points
// the soldier step releases enemies from, the flying game's gun cooldown and
// pivot, the extra rider switch and the level's end flags.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"

namespace zqv {

// Where enemies of one group wait to be released along the track.
struct SoldierSpawnPoint {
  float x = 0;        // along the track
  float spread = 0;   // half width of the range an enemy is placed in
  int32_t count = 0;  // enemies still to release here
  int32_t group = 0;  // the spawnGroup of the records it releases
};

class cSceneEnemyUpkeep {
 public:
  cSceneEnemyUpkeep() = default;
  cSceneEnemyUpkeep(const cSceneEnemyUpkeep&) = delete;
  cSceneEnemyUpkeep& operator=(const cSceneEnemyUpkeep&) = delete;

  // Filled by the soldier setup, emptied by the soldier step's releases.
  std::vector<SoldierSpawnPoint> spawnPoints;
  float gunFireTimer = 0;  // the flying game's gun cooldown
  VECTOR3 gunPivot{0, 0, 0};
  uint8_t extraRider = 0;  // asks for the extra rider record
  // Set by the finish power-up: the level is over and lost.
  uint8_t levelOver = 0;
  uint8_t levelWon = 0;
};

}  // namespace zqv
