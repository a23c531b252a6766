#include "figures/figures_config.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "figures/mode_variables.h"
#include "fs/xml_helpers.h"
#include "kernel/text_util.h"

namespace zqv {

namespace {

using Element = tinyxml2::XMLElement;

// A missing attribute reads as the empty text.
std::string Text(const Element* element, const char* name) {
  const char* text = element->Attribute(name);
  return text != nullptr ? text : std::string();
}

// The attribute as a float; the default when it is missing or empty.
float Float(const Element* element, const char* name, float fallback) {
  const std::string text = Text(element, name);
  return text.empty() ? fallback : std::strtof(text.c_str(), nullptr);
}

AssetEntry Asset(const Element* element) {
  return AssetEntry{Text(element, "path"), Text(element, "file"), Text(element, "script")};
}

int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ReadEnemies(const Element* element, sFiguresConfig* config) {
  config->normalScale = Float(element, "normalScale", 0.7f);
  config->bossScale = Float(element, "bossScale", 0.9f);
  for (const Element* enemy = element->FirstChildElement(); enemy != nullptr; enemy = enemy->NextSiblingElement()) {
    if (std::string(enemy->Name()) != "figure_enemy") continue;
    const int32_t index = static_cast<int32_t>(config->enemyObjects.size());
    std::string type = Text(enemy, "type");
    if (type.empty()) type = "standard|boss";
    for (const std::string& part : SplitString(type, "|", false)) {
      if (part == "standard") config->standardModels.push_back(index);
      if (part == "boss") config->bossModels.push_back(index);
      if (part == "gun") config->gunModels.push_back(index);
    }
    config->enemyObjects.push_back(Text(enemy, "file"));
    config->assets.push_back(Asset(enemy));
  }
}

void ReadTowers(const Element* element, sFiguresConfig* config) {
  for (const Element* entry = element->FirstChildElement(); entry != nullptr; entry = entry->NextSiblingElement()) {
    if (std::string(entry->Name()) != "figure_tower") continue;
    TowerRecord tower;
    const float wait = 3.0f + ModeRandom(4.0f);
    tower.state.act_state.name = "start";
    tower.state.act_state.timer = wait;
    tower.state.act_state.duration = wait;
    tower.objectName = Text(entry, "file");
    tower.linkPosition = Text(entry, "linkPosition");
    config->towers.push_back(std::move(tower));
    config->assets.push_back(Asset(entry));
  }
}

void ReadParticle(const Element* element, sFiguresConfig* config) {
  for (const Element* entry = element->FirstChildElement(); entry != nullptr; entry = entry->NextSiblingElement()) {
    const std::string name = entry->Name();
    if (name == "texture") {
      config->textures.push_back(AssetEntry{Text(entry, "path"), Text(entry, "file"), std::string()});
      config->particleTexture = Text(entry, "file");
    } else if (name == "color") {
      config->particleColors.push_back(ParseColor(Text(entry, "value")));
    } else if (name == "size") {
      config->particleSize = Float(entry, "value", 1.0f);
    }
  }
}

}  // namespace

uint32_t ParseColor(const std::string& text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return 0;
  uint32_t channels[4] = {0, 0, 0, 255};
  for (size_t pair = 0; pair * 2 + 1 < text.size(); ++pair) {
    uint32_t value = 0;
    for (size_t i = 1 + pair * 2; i < 3 + pair * 2; ++i) {
      const int32_t digit = HexDigit(text[i]);
      if (digit < 0) break;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    channels[pair] = value;
  }
  return channels[0] | channels[1] << 8 | channels[2] << 16 | channels[3] << 24;
}

void ReadFiguresConfig(const Element* root, sFiguresConfig* config) {
  if (root == nullptr) return;
  for (const Element* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string name = element->Name();
    if (name == "figure_enemies") {
      ReadEnemies(element, config);
    } else if (name == "figure_towers") {
      ReadTowers(element, config);
    } else if (name == "freeze") {
      AssetEntry ice = Asset(element);
      config->assets.push_back(ice);
      if (ice.script.empty()) ice.script = ice.file;
      config->assets.push_back(AssetEntry{ice.path, ice.file + "_static", ice.script});
      config->freezeObjects.push_back(ice.file);
    } else if (name == "rocket") {
      config->assets.push_back(Asset(element));
      config->enableExplosion = Text(element, "explosion") == "false" ? 0 : 1;
    } else if (name == "shadow" || name == "tornado") {
      config->assets.push_back(Asset(element));
    } else if (name == "lightning") {
      config->assets.push_back(Asset(element));
      for (const Element* texture = element->FirstChildElement("texture"); texture != nullptr;
           texture = texture->NextSiblingElement("texture")) {
        config->textures.push_back(AssetEntry{Text(texture, "path"), Text(texture, "file"), std::string()});
        config->lightningTextures.push_back(Text(texture, "file"));
      }
    } else if (name == "HUDs") {
      for (const Element* hud = element->FirstChildElement("hud"); hud != nullptr;
           hud = hud->NextSiblingElement("hud")) {
        config->textures.push_back(AssetEntry{Text(hud, "path"), Text(hud, "file"), std::string()});
      }
    } else if (name == "particle") {
      ReadParticle(element, config);
    }
  }
}

bool ReadFiguresConfigFile(const std::string& name, sFiguresConfig* config) {
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(name, nullptr, false));
  if (document == nullptr) return false;
  ReadFiguresConfig(document->RootElement(), config);
  return true;
}

}  // namespace zqv
