#include "minigame/scene/car_settings_reader.h"

#include <cstdio>
#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "minigame/files/xml_text.h"

namespace zqv {

namespace {

struct SettingsKey {
  const char* key;
  float CarTuning::*field;
};

// The settings files' keys, in reading order.
constexpr SettingsKey kSettingsKeys[] = {
    {"chassisMass", &CarTuning::chassisMass},
    {"wheelMass", &CarTuning::wheelMass},
    {"topSpeed", &CarTuning::topSpeed},
    {"torque", &CarTuning::torque},
    {"torqueRatio", &CarTuning::torqueRatio},
    {"frequencyHz", &CarTuning::frequencyHz},
    {"dampingRatio", &CarTuning::dampingRatio},
    {"friction", &CarTuning::friction},
    {"fuelCapacity", &CarTuning::fuelCapacity},
    {"nitroCapacity", &CarTuning::nitroCapacity},
    {"mechanics", &CarTuning::mechanics},
    {"tank", &CarTuning::tank},
    {"fat", &CarTuning::fat},
    {"rocketPower", &CarTuning::rocketPower},
    {"chip", &CarTuning::chip},
    {"nitroCharger", &CarTuning::nitroCharger},
    {"extraSpeed", &CarTuning::extraSpeed},
};

// Fills what the document names; false when the text is no XML document.
}  // namespace

bool readCarSettings(std::string text, CarTuning& into) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  const XmlText xml(text, "carsettings");
  if (xml.document() == nullptr) return false;
  if (const rapidxml::xml_node<char>* root = xml.document()->first_node()) {
    for (const SettingsKey& key : kSettingsKeys) {
      const rapidxml::xml_node<char>* element = root->first_node(key.key, 0, false);
      if (element == nullptr || element->first_node() == nullptr) continue;
      double value = 0;
      if (std::sscanf(element->first_node()->value(), "%lf", &value) == 1) into.*key.field = static_cast<float>(value);
    }
  }
  return true;
}

}  // namespace zqv
