// The front end's run values. FrontEndRunValues lives in the minigame's
// state, which the game object owns and which outlives its front ends; a
// destroyed front end puts it back to its start values, so every minigame
// starts alike. The mode settings are the kernel's.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "minigame/state/arcade_controls.h"

namespace zqv {

// Distance to the next gift box by the number of gift boxes opened; a larger
// count reads the last entry.
inline constexpr float kGiftBoxDistances[7] = {1000, 2500, 5000, 10000, 20000, 50000, 50000};
float giftBoxDistance(int32_t giftBoxes);

// The car tables' per-car values the set-up and the shop share.
struct CarPrices {
  int32_t values[4] = {};
};

struct FrontEndRunValues {
  int32_t shadowsSupported = 0;    // 1 when the device can draw the world shadow map
  int32_t shaderSetupPending = 1;  // the minigame shader set-up runs while it is 1

  // The in-game step.
  int32_t goFrameCountdown = 0;  // frames until the go step; 0 idle
  int32_t inGameLastFrame = 0;
  int32_t setupStages = 0;  // bit 1 textures loaded, bit 2 shaders loaded
  int32_t startPromptState = 0;
  float runClock = 0;
  int32_t touchStartState = 1;
  float stepFactors[5] = {0, 0, 0, 0, 0};  // set to 1 by the set-up
  ArcadeInput input;                       // this frame's arcade controls
  ArcadeSource arcadeSource;               // the device kind used last and its labels

  // Saved by the front-end save file.
  int32_t lastselmesh = 0;
  int32_t resetroad_update = 0;
  int32_t needroadreset = 0;
  int32_t repairprice = 1000;
  int32_t n_win = 0;
  int32_t game_rated = 0;

  // The car tables of the set-up.
  std::map<std::string, int32_t> carOwned;          // the car registry's owned flags
  std::map<std::string, int32_t> carScrollerIndex;  // each car's place in the garage scroller
  std::map<std::string, CarPrices> carPrices;
  int32_t carCount = 0;
  int32_t opponentIndex[3] = {0, 0, 0};
  int32_t startCar = 0;
  std::string levelGroupName;  // "campaign" after the set-up, "lvl_1" from a level start

  // The run reset's values.
  float weaponValueCache[16] = {};
  float hundredMetreTimer = 0;  // the 100-metre notice
  int32_t mode7Relaunch = 0;
  int32_t cardCost[8] = {};
  int32_t placementRandomState = 0;  // the level generator's placement stream
};

// A fuel zone of the mode-3 terrain extension.
struct FuelZone {
  float x = 0, y = 0, width = 0, height = 0, maxValue = 0;
};

// The random streams (MinigameState::randomStreams) are sixteen independent
// 32-bit states, each advanced by the integer hash; the set-up seeds them
// with randomWord.
// Four NextRandom values mod 255, the first drawn the most significant byte.
uint32_t randomWord();
// The integer hash the streams and the world's effects step with.
uint32_t hashStep(uint32_t state);

}  // namespace zqv
