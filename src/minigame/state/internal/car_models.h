// The front end's car models (world/car_models.cpp): a car loaded with its
// property file, scale, engine sounds and reflection texture, the tank's
// two track models turned into links, the unloading, the default part rows
// and the statistics dump; it keeps no state of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigame/files/front_end_save.h"

namespace zqv {

class antMenu;

class cMenuCarModels {
 public:
  explicit cMenuCarModels(antMenu& menu) : menu_(menu) {}
  cMenuCarModels(const cMenuCarModels&) = delete;
  cMenuCarModels& operator=(const cMenuCarModels&) = delete;

  // Loads the car once by name from "object/<folder>/car/<name>/": the
  // model, its properties, the scale, the engine loops, the reflection
  // texture and, for a tank, the two track models as twenty links each.
  void loadCar(const std::string& name, int32_t folderIndex);
  // The engine loops, the model's texture slots 1-3, the model and both
  // track models.
  void unloadCar(const std::string& name);
  static void fillDefaultCarParts(std::vector<CarPartEntry>& parts);
  void logCarMeshStats(const std::string& name);
  void onCarChanged(int32_t unused = 0);
  // A car's part list: the default rows.
  std::vector<CarPartEntry> readCarParts(const std::string&) {
    std::vector<CarPartEntry> parts;
    fillDefaultCarParts(parts);
    return parts;
  }
  void switchCarMesh() {}

 private:
  void buildTankChainLinks(const std::string& name);

  antMenu& menu_;
};

}  // namespace zqv
