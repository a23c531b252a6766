// The front end's save file "carmenusavenew.dat": the counters, the card
// data, the graphics quality, the last level and pages, and per car its
// owned flag, scroller place and part list, as XML inside the save
// container. The text's reader and writer work over a table of named fields
// (the front end binds its members to it), so the reader fuzzes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zqv {

// One entry of a car's part list: its current and its maximum level.
struct CarPartEntry {
  std::string name;
  int32_t actitem = 0;
  int32_t maxitem = 0;
};

enum class SaveFieldKind : uint8_t {
  Int,             // decimal
  Float,           // four decimals, read as a float
  FloatReadAsInt,  // four decimals, read as an integer: the fraction is lost
  IntReadAsFloat,  // decimal, read as a float and truncated
  FloatIgnored,    // four decimals, parsed and ignored
  Version,         // always 2, parsed and ignored
  String,
};

// A "cars" attribute and the member it is written from and read into.
struct SaveField {
  std::string name;
  SaveFieldKind kind = SaveFieldKind::Int;
  int32_t* integer = nullptr;
  float* real = nullptr;
  std::string* text = nullptr;
};

// One car of the registry: its owned flag, scroller place and part list
// (null: the car has none).
struct SavedCar {
  int32_t* isOwned = nullptr;
  int32_t* scrollerIndex = nullptr;
  std::vector<CarPartEntry>* parts = nullptr;
};
using SavedCars = std::map<std::string, SavedCar>;

// A plain decimal conversion: optional blanks and sign, then leading digits;
// 0 when there are none, clamped to the 32-bit range.
int32_t parseSaveInt(const char* text);

// Reads the text (up to its first zero byte) into the fields and cars it
// names; absent attributes leave their fields alone, unknown cars and parts
// are skipped, a saved part comes back at level 0 and a scroller place
// outside 0..30 reads 0. False when no document element could be read
// (text that is not XML included), with nothing changed.
bool readFrontEndSaveText(const char* text, size_t size, const std::vector<SaveField>& fields, const SavedCars& cars);

// tinyxml2's indented print of the tree: "root" > "tiers" (two "tier"),
// "cars" with the fields in order, a "car" per registry entry in key order
// and an "upgrade" per part. Without the terminating zero.
std::string writeFrontEndSaveText(const std::vector<SaveField>& fields, const SavedCars& cars);

}  // namespace zqv
