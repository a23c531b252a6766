// What the rules read of the front end's choices: kept by the game object,
// which outlives its front ends, or by the scene while there is none.
#pragma once

#include <cstdint>

namespace zqv {

struct RuleFrontEndValues {
  int32_t coinMultiplier = 1;
  int32_t selectedGround = 2;    // index into the scene's playable grounds
  int32_t coins = 0;             // the coin total while there is no front end
  int32_t difficulty = 0;        // 0 to 3: the meteors' spawn interval
  int32_t opponentCarIndex = 0;  // the car table row the normal rule gives the opponent
};

}  // namespace zqv
