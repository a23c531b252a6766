// The front end's car list: per car its name, kind, object folder and the
// player's part records. Until the front end's set-up fills it, the list
// is the selected mode's one car without part records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

struct CarPartRecord {
  std::string name;
  int32_t level = 0;
  int32_t maxLevel = 0;
};

struct FrontEndCar {
  std::string name;
  std::string kind;
  std::string folder;
  std::vector<CarPartRecord> parts;
};

// The current minigame's list (MinigameState::frontEndCars), or the
// selected mode's car while it is empty or no minigame is current.
std::vector<FrontEndCar> frontEndCarList();

}  // namespace zqv
