// The front end's save file (frontend/front_end_save_io.cpp; the part
// lookup in save_file.cpp): the field table over the front end's members,
// the save through the container and the load, with the values only the
// file keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigame/files/front_end_save.h"

namespace zqv {

class antMenu;

class cMenuSaveFile {
 public:
  explicit cMenuSaveFile(antMenu& menu) : menu_(menu) {}
  cMenuSaveFile(const cMenuSaveFile&) = delete;
  cMenuSaveFile& operator=(const cMenuSaveFile&) = delete;

  // Writes "carmenusavenew.dat" through the save container; counted in
  // saves. A text equal to the last one written is not written again.
  bool saveGame();
  // Reads it (an older plain "@carmenusave.dat" is taken over first); false
  // when no document element could be read, the fields keeping their
  // values. Removes the four old road files once.
  bool loadGame();
  // The first entry of the car's part list with the name; null when none.
  CarPartEntry* findCarPart(const std::string& car, const std::string& part);

  int32_t saves() const { return saveCount; }
  // Seconds of play.
  float gameTime() const { return gametimefull; }
  // Body (0) and wheels (1-4) at the last game over.
  float carHealth(int32_t part) const { return carHealthSaved[part]; }
  void keepCarHealth(int32_t part, float value) { carHealthSaved[part] = value; }
  // The turbo charges every run starts with on top of the bought ones.
  int32_t fixedTurbos() const { return n_fixturbo; }
  void clearGameCenterWins() { gamecenter_win = 0; }

 private:
  // The "cars" attributes in file order, bound to the members they keep.
  std::vector<SaveField> saveFields();
  // The car registry (the owned flags) with each car's scroller place and
  // part list.
  SavedCars savedCars();

  antMenu& menu_;
  int32_t saveCount = 0;      // save requests
  std::string lastSavedText;  // the text the last save wrote
  float carHealthSaved[5] = {1, 1, 1, 1, 1};
  float gametimefull = 0;
  int32_t laststagepage0 = 0;
  int32_t scrollerindex6 = 0;  // the garage's chosen car
  int32_t scrollerindex7 = 0;
  int32_t n_point = 0;
  int32_t n_boss = 0;
  int32_t n_boss2 = 0;
  int32_t fulluserlength = 0;
  int32_t mystbonus = 25000;
  int32_t n_fixturbo = 0;
  int32_t n_cups = 0;
  int32_t n_bulldozer = 0;
  int32_t gamecenter_win = 0;
};

}  // namespace zqv
