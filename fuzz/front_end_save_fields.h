// The front-end save harness's table of every field kind and two registry
// cars, one of them with a part list; the seed writer writes its seeds
// through the same table, so they read back whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigame/files/front_end_save.h"

struct FrontEndSaveFields {
  int32_t integers[3] = {};
  float reals[3] = {};
  std::string text;
  int32_t owned[2] = {};
  int32_t places[2] = {};
  std::vector<zqv::CarPartEntry> parts = {{"engine", 3, 5}, {"wheel", 1, 4}};

  std::vector<zqv::SaveField> Fields() {
    using zqv::SaveFieldKind;
    return {
        {"n_coin", SaveFieldKind::Int, &integers[0], nullptr, nullptr},
        {"repairprice", SaveFieldKind::IntReadAsFloat, &integers[1], nullptr, nullptr},
        {"version", SaveFieldKind::Version, nullptr, nullptr, nullptr},
        {"carhealth0", SaveFieldKind::Float, nullptr, &reals[0], nullptr},
        {"giftboxdist", SaveFieldKind::FloatReadAsInt, nullptr, &reals[1], nullptr},
        {"extratime", SaveFieldKind::FloatIgnored, nullptr, &reals[2], nullptr},
        {"lastplayedlevel", SaveFieldKind::String, nullptr, nullptr, &text},
    };
  }
  zqv::SavedCars Cars() {
    return {{"buggy", {&owned[0], &places[0], &parts}}, {"car04", {&owned[1], &places[1], nullptr}}};
  }
};
