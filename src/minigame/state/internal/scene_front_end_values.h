// The run values the front end keeps on the scene: what its level start
// and run reset write, what its frame step writes, the shoot slots, the
// zombie alarm and the terrain extension's fuel zones. The world renderer, the card and
// power-up actions and the editor read some of them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zqv {

class cSceneFrontEndValues {
 public:
  cSceneFrontEndValues() = default;
  cSceneFrontEndValues(const cSceneFrontEndValues&) = delete;
  cSceneFrontEndValues& operator=(const cSceneFrontEndValues&) = delete;

  // What the front end's level start and run reset write.
  int32_t levelNumber = 0;  // the front end's sellevel2
  int32_t quickStart = 0;   // 1: the go step follows the start dialog at once
  float mode7Factor = 0;
  int32_t levelCounter = 0;  // copied into the front end's sceneCounter
  int32_t levelFlag = 0;     // cleared by the level start
  int32_t runStartArg = 0;
  float objectSpeedFactor = 1;
  float speedFactor = 1;
  float boostValue = 1;
  float secondBoostValue = 1;  // mode 7's relaunch sets it back to 1
  int32_t cardZeroEnded = 0;   // raised when a nitro card's time ran out
  int32_t holdFlag = 0;
  int32_t doubleScore = 0;
  int32_t turboCharges = 0;
  int32_t runFlag = 0;
  float runValue = 0;  // 180 at a run start
  int32_t runCounter = 0;
  float endValue = 0;
  std::vector<int32_t> runList;
  std::map<int32_t, int32_t> runTable;
  int32_t mode6Value = 0;  // 3 at a mode-6 run start
  // What the front end's frame step writes.
  double levelClockB = 0;
  int32_t oneFrameFlag = 0;  // raised for one frame by others, cleared by the step
  float garageView[4] = {0, 0, 0, 0};
  int32_t startFlag = 0;
  int32_t secondRunning = 0;
  // The shoot slots the run reset clears.
  int32_t shootReady[8] = {};  // shoot slots 1 to 6 ready
  float shootCooldown[8] = {};
  // The zombie alarm: armed by the level, fired once the player is within
  // 100 of its trigger x.
  int32_t zombieAlarmArmed = 0;
  float zombieAlarmX = 0;
  // The terrain extension's fuel zones, five floats each: x, y, width,
  // height, maxValue (copied by the front end once).
  std::vector<float> terrainExtension;
};

}  // namespace zqv
