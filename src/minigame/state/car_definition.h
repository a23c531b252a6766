// One row of the scene's car table: the car's two parameter sets (no part
// upgraded, every part at its maximum) read from its settings files, the
// player's part levels, and its body geometry (chassis outline, wheels and
// the points their weight hangs on).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/vector.h"
#include "minigame/components/vehicle_components.h"

namespace tinyxml2 {
class XMLElement;
}

namespace rapidxml {
template <class Ch>
class xml_attribute;
}

namespace zqv {

struct CarPart {
  int32_t level = 0;
  int32_t maxLevel = 0;
};

struct CarDefinition {
  enum class SettingsSet { Min, Max };

  // The loader sets index to the row's position.
  CarDefinition() = default;

  // Reads the set's "carsettings_<set>_<index + 1>.xml" of the mode's level
  // folder, else the shared "carsettings_<set>.xml". False, the set
  // unchanged, when neither has text or the text is no XML document.
  bool loadSettingsFile(SettingsSet set);
  // The min file, then the max file; true when both loaded. The group name
  // does not choose the files.
  bool loadSettings(const std::string& group);
  void loadDefaultSettings() { loadSettings(""); }
  // Both sets, and the parts unless other is this row.
  void cloneSettingsFrom(const CarDefinition& other);
  // level / maxLevel of the part; 1 for a part the row does not hold, 0
  // for a maximum of 0 or less.
  float partFraction(const std::string& part) const;
  int32_t partLevel(const std::string& part) const;
  int32_t partMaxLevel(const std::string& part) const;
  // The outline's bounding box; nothing for an empty outline.
  void computeBounds();

  CarTuning minParameters;
  CarTuning maxParameters;
  std::unordered_map<std::string, CarPart> parts;
  int32_t index = 0;
  std::string name;
  std::vector<VECTOR2> outline;
  float bounds[4] = {-1000, -1000, 1000, 1000};  // min x, min y, max x, max y
  float wheelRadius[4] = {1, 1, 1, 1};
  VECTOR2 wheelOffset[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  VECTOR2 mountPoint[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  float mountMass[4] = {250, 250, 250, 250};
  float extraMass = 0;
  float value4 = 4;
};

// rapidxml attribute readers: the value through "%d", or the text; the
// default for a null attribute or a value that does not convert.
int32_t xmlAttributeInt(const rapidxml::xml_attribute<char>* attribute, int32_t fallback);
std::string xmlAttributeString(const rapidxml::xml_attribute<char>* attribute, const std::string& fallback);

// One "body" element of a car's body file ("<car>_collusion.xml") into the
// row: its outline points and up to four wheels. False when it has no name.
bool readCarBody(const tinyxml2::XMLElement* body, CarDefinition& row);

}  // namespace zqv
