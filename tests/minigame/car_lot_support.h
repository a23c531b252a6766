// A level with the current minigame's front end and the car04 body file of
// the car list, for the tests of the scene's cars.
#pragma once

#include <string>

#include "factory_support.h"
#include "fs/mem_file.h"
#include "minigame/state/car_list.h"
#include "minigame/state/minigame_state.h"
#include "minigame_scope.h"

namespace car_lot_support {

inline constexpr char kBodyFile[] = "object/minigame2/car/car04/car04_collusion.xml";

// A body file and the current minigame's car list for one test; the file
// goes afterwards.
struct CarFiles {
  explicit CarFiles(const std::string& bodies) {
    zqv::cFileMan_MemData::RegisterCopy(kBodyFile, "<root>" + bodies + "</root>");
    zqv::currentMinigame()->frontEndCars = {
        zqv::FrontEndCar{"car04", "buggy", "minigame2", {{"engine", 2, 4}, {"wheel", 1, 3}}}};
  }
  ~CarFiles() { zqv::cFileMan_MemData::Unregister(kBodyFile); }
  CarFiles(const CarFiles&) = delete;
  CarFiles& operator=(const CarFiles&) = delete;
};

inline constexpr char kTwoWheels[] =
    "<body name=\"a\" size=\"2\" dX=\"0.5\"><point x=\"-1\" y=\"0\"/><point x=\"1\" y=\"0\"/>"
    "<point x=\"0\" y=\"1\"/><circle radius=\"0.3\" x=\"1\" y=\"0\"/><circle radius=\"0.3\" x=\"-1\" y=\"0\"/>"
    "</body>";

struct CarLot {
  CarLot() = default;
  CarLot(const CarLot&) = delete;
  CarLot& operator=(const CarLot&) = delete;
  factory_support::Level level;
  factory_support::ModeScope mode{"minigame_HillClimb6"};
  zqv::testsupport::MinigameScope scope{level.scene.get(), &mode.menu};
};

}  // namespace car_lot_support
