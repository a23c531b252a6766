// The scene's cars that read only the state: the front end's part levels
// into a car table row and the player's parameters loaded again.
#include "minigame/state/internal/scene_cars.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/car_list.h"
#include "minigame/state/scene.h"

namespace zqv {

void cSceneCars::applyCarDefinition(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= scene_.carDefinitions.size()) {
    std::printf("car table row %d missing\n", slot);
    return;
  }
  CarDefinition& row = scene_.carDefinitions[static_cast<size_t>(slot)];
  const std::vector<FrontEndCar> cars = frontEndCarList();
  const auto car = std::find_if(cars.begin(), cars.end(), [&](const FrontEndCar& c) { return c.name == row.name; });
  if (car == cars.end()) {
    std::printf("car not found %s\n", row.name.c_str());
  } else {
    for (const CarPartRecord& part : car->parts) row.parts[part.name] = CarPart{part.level, part.maxLevel};
  }
  if (scene_.player.get() != nullptr) reloadPlayerParameters();
}

void cSceneCars::reloadPlayerParameters() {
  ecs::Entity* car = scene_.player.get();
  if (CarInfo* info = car != nullptr ? car->getComponent<CarInfo>() : nullptr) info->loadParameters();
}

}  // namespace zqv
