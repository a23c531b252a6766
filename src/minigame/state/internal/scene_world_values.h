// What the world renderer keeps on the scene: the placed models'
// descriptions and the level's name the object pass reads, the vehicle
// posing's points, the gun smoke and game state, the ground smoothing lock,
// the ramps the stage pass met and what the track segments write.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "math/vector.h"

namespace zqv {

// A level object model's description; the level object pass scales by size.
struct ObjectDescription {
  std::string text;
  float size = 1.0f;
};

class cSceneWorldValues {
 public:
  cSceneWorldValues() = default;
  cSceneWorldValues(const cSceneWorldValues&) = delete;
  cSceneWorldValues& operator=(const cSceneWorldValues&) = delete;

  // A name not yet described gets a description of size 1.
  ObjectDescription& objectDescription(const std::string& name) { return objectDescriptions[name]; }

  // The level objects' placement: the current level's name (lava bursts fly
  // in "special" levels) and the placed models' descriptions by name.
  std::string levelName;
  std::map<std::string, ObjectDescription> objectDescriptions;
  // The vehicle posing's: where the player's gun, shots and plane are
  // (read by the emitters, actors and soldier drawing), the gun smoke time
  // and the game state (4 once the last life is gone).
  VECTOR3 effectPoints[32] = {};
  float gunSmokeTime = 0;
  int32_t gameState = 0;
  // The renderer's ground tools and effects read these.
  uint8_t smoothingLock = 0;        // set: the ground is not smoothed
  VECTOR3 gunMuzzle{0, 0, 0};       // where the gun smoke comes out
  std::set<std::string> rampNames;  // the ramp models the stage pass met
  // What the track segments write.
  float segmentEndX = 0;
  int32_t segmentEndFlag = 0;
  int32_t stageValue = 0;  // mode 6: the segment reached, 1 to 3
  float bonusFactor = 1;   // mode 6's entry bonus
  int32_t levelValue = 0;
};

}  // namespace zqv
