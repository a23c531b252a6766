// The figures configuration file ("script/" + id + "/" + id +
// "_soldier.xml"), read into plain lists before the manager applies them:
// the reading touches no engine state, so outside bytes meet only this
// code and tinyxml2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "figures/mode_records.h"

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

struct sFiguresConfig {
  std::optional<float> normalScale;  // from the last "figure_enemies"
  std::optional<float> bossScale;
  std::vector<std::string> enemyObjects;  // "file" of each enemy, in file order
  std::vector<int32_t> standardModels;    // indices into enemyObjects
  std::vector<int32_t> bossModels;
  std::vector<int32_t> gunModels;
  std::vector<TowerRecord> towers;
  std::vector<std::string> freezeObjects;
  std::vector<std::string> lightningTextures;
  std::vector<AssetEntry> assets;          // objects to load, in file order
  std::vector<AssetEntry> textures;        // path and file of textures to load
  std::optional<int32_t> enableExplosion;  // the last "rocket" element's
  std::optional<std::string> particleTexture;
  std::vector<uint32_t> particleColors;
  std::optional<float> particleSize;
};

// "#RRGGBB" or "#RRGGBBAA" to 0xAABBGGRR (alpha 255 when absent); each pair
// is read up to its first character that is not a hexadecimal digit. Any
// other length or a first character other than '#' gives 0.
uint32_t ParseColor(const std::string& text);

// The root's children in document order, each matched by its exact name.
void ReadFiguresConfig(const tinyxml2::XMLElement* root, sFiguresConfig* config);
// The file through the file layer; false (config untouched) when it does
// not load or parse.
bool ReadFiguresConfigFile(const std::string& name, sFiguresConfig* config);

}  // namespace zqv
