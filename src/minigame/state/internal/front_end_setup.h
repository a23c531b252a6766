// The front end's set-up (frontend/front_end_setup.cpp), once per front end,
// in named steps, with the set-up's working values and card counters.
#pragma once

#include <cstdint>
#include <string>

#include "util/guarded_arrays.h"

namespace zqv {

class antMenu;

class cMenuSetUp {
 public:
  explicit cMenuSetUp(antMenu& menu) : menu_(menu) {}
  cMenuSetUp(const cMenuSetUp&) = delete;
  cMenuSetUp& operator=(const cMenuSetUp&) = delete;

  // Runs while firstSetup is 1: the routes, the delayed calls, the random
  // streams, the counters, the mode's car table, textures and shaders, the
  // saved car, the terrain extension.
  void setUp();

  int32_t setupValues[4] = {0, 0, 0, 0};

 private:
  // Delayed calls, sound sources, random streams, counters and card data.
  void resetFrontEndState();
  // The first tier and level, the quality, the card counters.
  void resetLevelChoice();
  // The mode's car as the only one, its textures and part list.
  void setUpModeCar();
  // The saved car, when the player still owns it.
  void restoreSavedCar();
  // The shared shader values and the set-up shaders.
  void loadSetUpShaders();

  antMenu& menu_;
  std::string carNameSlots[2];
  fixarray<int32_t, 264> cardCounters[2];
};

}  // namespace zqv
