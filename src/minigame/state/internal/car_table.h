// The front end's car tables (state/car_list.cpp): the cars' names, kinds,
// object folders and part lists, and the scene's car list made of them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "minigame/files/front_end_save.h"

namespace zqv {

class antMenu;

class cMenuCarTable {
 public:
  explicit cMenuCarTable(antMenu& menu) : menu_(menu) {}
  cMenuCarTable(const cMenuCarTable&) = delete;
  cMenuCarTable& operator=(const cMenuCarTable&) = delete;

  // The scene's car list (MinigameState::frontEndCars) from carNames, their
  // kinds, folders and carParts, in order.
  void fillFrontEndCars();

  std::map<std::string, std::vector<CarPartEntry>> carParts;
  std::vector<std::string> carNames;
  std::vector<std::string> carKinds;
  std::vector<std::string> carList;
  std::vector<std::string> carFolders;

 private:
  antMenu& menu_;
};

}  // namespace zqv
