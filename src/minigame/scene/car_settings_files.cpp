// The car table's settings files (the mode's "carsettings_" XML) and the
// attribute readers of its collision file.
#include <cstdio>
#include <rapidxml/rapidxml.hpp>
#include <string>

#include "minigame/scene/car_settings_reader.h"
#include "minigame/state/car_definition.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/mode_files.h"

namespace zqv {

bool CarDefinition::loadSettingsFile(SettingsSet set) {
  const char* kind = set == SettingsSet::Min ? "min" : "max";
  std::string file = std::string("carsettings_") + kind + "_" + std::to_string(index + 1) + ".xml";
  std::string text;
  readModeLevelFile(file, text);
  std::printf("loading carsettings(%d) : %s\n", index, file.c_str());
  if (text.empty()) {
    file = std::string("carsettings_") + kind + ".xml";
    readModeLevelFile(file, text);
    std::printf("loading carsettings(%d) : %s\n", index, file.c_str());
    if (text.empty()) return false;
  }
  return readCarSettings(text, set == SettingsSet::Min ? minParameters : maxParameters);
}

bool CarDefinition::loadSettings(const std::string&) {
  const bool min = loadSettingsFile(SettingsSet::Min);
  const bool max = loadSettingsFile(SettingsSet::Max);
  return min && max;
}

int32_t xmlAttributeInt(const rapidxml::xml_attribute<char>* attribute, int32_t fallback) {
  int value = 0;
  if (attribute == nullptr || std::sscanf(attribute->value(), "%d", &value) != 1) return fallback;
  return value;
}

std::string xmlAttributeString(const rapidxml::xml_attribute<char>* attribute, const std::string& fallback) {
  return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : fallback;
}

}  // namespace zqv
