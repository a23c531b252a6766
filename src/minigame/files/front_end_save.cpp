#include "minigame/files/front_end_save.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zqv {

namespace {

int32_t clampToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);  // truncates toward zero
}

void readField(const SaveField& field, const char* value) {
  switch (field.kind) {
    case SaveFieldKind::Int:
      if (field.integer != nullptr) *field.integer = parseSaveInt(value);
      break;
    case SaveFieldKind::Float: {
      const float read = std::strtof(value, nullptr);
      // A damaged value keeps the field's own.
      if (field.real != nullptr && std::isfinite(read)) *field.real = read;
      break;
    }
    case SaveFieldKind::FloatReadAsInt:
      if (field.real != nullptr) *field.real = static_cast<float>(parseSaveInt(value));
      break;
    case SaveFieldKind::IntReadAsFloat:
      if (field.integer != nullptr) *field.integer = clampToInt32(std::strtod(value, nullptr));
      break;
    case SaveFieldKind::String:
      if (field.text != nullptr) *field.text = value;
      break;
    case SaveFieldKind::FloatIgnored:
    case SaveFieldKind::Version: break;
  }
}

}  // namespace

int32_t parseSaveInt(const char* text) {
  if (text == nullptr) return 0;
  const long long value = std::strtoll(text, nullptr, 10);
  return clampToInt32(static_cast<double>(value));
}

bool readFrontEndSaveText(const char* text, size_t size, const std::vector<SaveField>& fields, const SavedCars& cars) {
  if (text == nullptr) return false;
  tinyxml2::XMLDocument document;
  // A parse error leaves an empty document.
  if (document.Parse(text, strnlen(text, size)) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  // "tiers" and "lvllocked" carry nothing the game keeps.
  const tinyxml2::XMLElement* saved = root->FirstChildElement("cars");
  if (saved == nullptr) return true;
  for (const SaveField& field : fields) {
    if (const char* value = saved->Attribute(field.name.c_str())) readField(field, value);
  }
  for (const tinyxml2::XMLElement* car = saved->FirstChildElement("car"); car != nullptr;
       car = car->NextSiblingElement("car")) {
    const char* name = car->Attribute("name");
    const auto known = name != nullptr ? cars.find(name) : cars.end();
    if (known == cars.end()) continue;
    const SavedCar& record = known->second;
    if (const char* owned = car->Attribute("is_owned"); owned != nullptr && record.isOwned != nullptr) {
      *record.isOwned = parseSaveInt(owned);
    }
    if (const char* place = car->Attribute("scrollerindex0"); place != nullptr && record.scrollerIndex != nullptr) {
      const int32_t index = parseSaveInt(place);
      *record.scrollerIndex = index < 0 || index > 30 ? 0 : index;
    }
    if (record.parts == nullptr) continue;
    for (const tinyxml2::XMLElement* upgrade = car->FirstChildElement("upgrade"); upgrade != nullptr;
         upgrade = upgrade->NextSiblingElement("upgrade")) {
      const char* part = upgrade->Attribute("name");
      if (part == nullptr) continue;
      // In-game upgrades last one run: a saved part comes back at level 0.
      for (CarPartEntry& entry : *record.parts) {
        if (entry.name != part) continue;
        entry.actitem = 0;
        break;
      }
    }
  }
  return true;
}

}  // namespace zqv
