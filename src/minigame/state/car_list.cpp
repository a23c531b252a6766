#include "minigame/state/car_list.h"

#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"

namespace zqv {

void cMenuCarTable::fillFrontEndCars() {
  std::vector<FrontEndCar>& cars = menu_.state().frontEndCars;
  cars.clear();
  for (size_t i = 0; i < carNames.size(); ++i) {
    FrontEndCar& car = cars.emplace_back();
    car.name = carNames[i];
    if (i < carKinds.size()) car.kind = carKinds[i];
    if (i < carFolders.size()) car.folder = carFolders[i];
    const auto parts = carParts.find(car.name);
    if (parts == carParts.end()) continue;
    for (const CarPartEntry& part : parts->second) car.parts.push_back({part.name, part.actitem, part.maxitem});
  }
}

std::vector<FrontEndCar> frontEndCarList() {
  if (const MinigameState* state = currentMinigame(); state != nullptr && !state->frontEndCars.empty()) {
    return state->frontEndCars;
  }
  // One car per mode: name, kind, object folder.
  static const char* const kModeCars[7][3] = {
      {"tank01", "tank", "minigame"},     {"car04", "buggy", "minigame2"}, {"yeti", "buggy", "minigame3"},
      {"repcsi6", "repcsi", "minigame4"}, {"tank01", "tank", "minigame"},  {"buggy", "buggy", "minigame3"},
      {"tracktor", "buggy", "minigame7"},
  };
  const int32_t mode = modeSettings().mode;
  if (mode < 1 || mode > 7) return {};
  const char* const* car = kModeCars[mode - 1];
  return {FrontEndCar{car[0], car[1], car[2], {}}};
}

}  // namespace zqv
