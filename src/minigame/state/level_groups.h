// Levels and their groups: every minigame level belongs to a named group; the
// game object keeps one list of LevelRecord and one LevelGroupRecord per
// group, and reads each group's "difficulty.txt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/files/difficulty_file.h"
#include "minigame/framework/util/functor.h"

namespace zqv {

class GameRule;
class Scene;

// Makes the game rule of a level for a scene.
using RuleFactory = util::Functor<GameRule*(Scene*)>;

// One recorded sample of a ghost run.
struct GhostSample {
  VECTOR4 values[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  int32_t stamp = 0;
};

struct LevelRecord {
  float timeLimit = -1.0f;   // 0 or less: the scene's time limit applies
  float recordTime = -1.0f;  // above 0 once the level has a recorded time
  float value = 0;
  uint8_t locked = 1;
  uint8_t mark = 0;
  int32_t extra = 0;
  int32_t seed = 127;
  RuleFactory ruleFactory;  // each record owns its copy
  std::vector<GhostSample> ghost;
  int32_t itemIndex = -1;
  std::vector<int32_t> items;
};

}  // namespace zqv
