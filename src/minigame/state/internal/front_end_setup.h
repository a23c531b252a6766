// The front end's set-up (frontend/front_end_setup.cpp), once per front end,
// in named steps; it keeps no state of its own.
#pragma once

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
};

}  // namespace zqv
