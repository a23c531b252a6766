// The minigame front end's save file reader: the bytes are the file's text,
// read into a table of every field kind and two registry cars, one of them
// with a part list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "minigame/frontend/front_end_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zqv::SaveFieldKind;
  int32_t integers[3] = {};
  float reals[3] = {};
  std::string text;
  const std::vector<zqv::SaveField> fields = {
      {"n_coin", SaveFieldKind::Int, &integers[0], nullptr, nullptr},
      {"repairprice", SaveFieldKind::IntReadAsFloat, &integers[1], nullptr, nullptr},
      {"version", SaveFieldKind::Version, nullptr, nullptr, nullptr},
      {"carhealth0", SaveFieldKind::Float, nullptr, &reals[0], nullptr},
      {"giftboxdist", SaveFieldKind::FloatReadAsInt, nullptr, &reals[1], nullptr},
      {"extratime", SaveFieldKind::FloatIgnored, nullptr, &reals[2], nullptr},
      {"lastplayedlevel", SaveFieldKind::String, nullptr, nullptr, &text},
  };
  int32_t owned[2] = {};
  int32_t places[2] = {};
  std::vector<zqv::CarPartEntry> parts = {{"engine", 3, 5}, {"wheel", 1, 4}};
  const zqv::SavedCars cars = {{"buggy", {&owned[0], &places[0], &parts}}, {"car04", {&owned[1], &places[1], nullptr}}};
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zqv::readFrontEndSaveText(bytes.c_str(), bytes.size(), fields, cars);
  return 0;
}
