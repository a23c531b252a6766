// What the rules keep on the scene: the run's time limit, the score scale,
// the reward the finish paid, the cargo left on the trailer and the fuel
// pick-ups' refill rate.
#pragma once

#include <cstdint>

namespace zqv {

class cSceneRuleValues {
 public:
  cSceneRuleValues() = default;
  cSceneRuleValues(const cSceneRuleValues&) = delete;
  cSceneRuleValues& operator=(const cSceneRuleValues&) = delete;

  // The seconds the run may take; the front end, the level start and the
  // track segments set it, the rules and the HUD read it.
  double timeLimit = 0;
  float scoreScale = 0;   // rateScore's factor
  int32_t reward = 0;     // cleared by a finish, paid by a won one
  int32_t cargoLeft = 3;  // the trailer's boxes not fallen at the finish
  double fuelPickup = 0;  // the refill rate, times the car's tank
};

}  // namespace zqv
