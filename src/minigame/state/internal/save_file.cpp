// The save file's part lookup in the front end's car table.
#include "minigame/state/ant_menu.h"

namespace zqv {

CarPartEntry* cMenuSaveFile::findCarPart(const std::string& car, const std::string& part) {
  const auto list = menu_.carTable().carParts.find(car);
  if (list == menu_.carTable().carParts.end()) return nullptr;
  for (CarPartEntry& entry : list->second) {
    if (entry.name == part) return &entry;
  }
  return nullptr;
}

}  // namespace zqv
