// Tiers and levels: the difficulty of a level, the mode-3 terrain
// extension and the level start.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "fs/xml_helpers.h"
#include "kernel/random.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

// A missing attribute keeps the value it had.
void readAttribute(const tinyxml2::XMLElement* element, const char* name, float& value) {
  element->QueryFloatAttribute(name, &value);
}

}  // namespace

float cMenuLevels::difficultyFactor() {
  const int32_t mode = modeSettings().mode;
  const int32_t tier = menu_.currentTier();
  if (mode == 3) return 0.5f;
  if (mode == 7) {
    double s = tier * 0.03 / 10;
    if (tier == 2 || tier == 3) s *= 0.6;
    if (currentScene() != nullptr) currentScene()->frontEndValues().mode7Factor = static_cast<float>(s + 0.12);
    return static_cast<float>(tier * 0.9 / 10 + 0.5);
  }
  const double tenth = static_cast<double>(0.1f);
  const double d = std::clamp(menu_.sellevel2 * 0.9 / 300 + tenth, 0.0, 1.0);
  if (tier <= 6) return static_cast<float>(2 * d + tier * 0.06);
  const double e = std::clamp(menu_.sellevel2 * 0.5 * 1.5 / 300 + tenth, 0.0, 1.0);
  return static_cast<float>(tier * 0.03 * 1.5 + e);
}

void cMenuLevels::loadTerrainExt() {
  char path[92];
  if (loaded_terrain == 0) {
    std::snprintf(path, sizeof path, "script/minigame3/level3/terrain_base_ext.xml");
  } else {
    std::snprintf(path, sizeof path, "script/minigame3/level3/terrain_base_ext%d.xml", loaded_terrain + 1);
  }
  std::printf("?               TERRAINBASEEXT %s \n", path);
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(path, nullptr, false));
  const tinyxml2::XMLElement* root = document ? document->RootElement() : nullptr;
  if (root == nullptr) return;
  tierStarts.clear();
  tierEnds.clear();
  menu_.state().fuelZones.clear();
  std::set<float> starts;
  FuelZone zone;  // the first zone's missing attributes read 0
  for (const tinyxml2::XMLElement* element = root->FirstChildElement("Collectable"); element != nullptr;
       element = element->NextSiblingElement()) {
    if (const tinyxml2::XMLElement* spawn = element->FirstChildElement("SpawnPoint")) {
      starts.insert(spawn->FloatAttribute("x"));
    }
    if (const tinyxml2::XMLElement* fuel = element->FirstChildElement("Fuel")) {
      readAttribute(fuel, "x", zone.x);
      readAttribute(fuel, "y", zone.y);
      readAttribute(fuel, "width", zone.width);
      readAttribute(fuel, "height", zone.height);
      readAttribute(fuel, "maxValue", zone.maxValue);
      menu_.state().fuelZones.push_back(zone);
    }
  }
  tierStarts.assign(starts.begin(), starts.end());
  for (size_t i = 0; i < tierStarts.size(); ++i)
    tierEnds.push_back(tierStarts[0] + 400.0f + 60.0f * static_cast<float>(i));
}

void cMenuLevels::startNewGame(int32_t, const char* text, int32_t) {
  if (text == nullptr || std::strcmp(text, "startgamenew") != 0) return;
  Scene* scene = currentScene();
  FrontEndRunValues& run = menu_.runValues();
  menu_.state().levelStarted = 0;
  if (scene != nullptr) scene->frontEndValues().levelNumber = menu_.sellevel2;
  computeTrackLength();
  levelStartState = 3;
  run.levelGroupName = "lvl_1";
  menu_.levelGroupName = "lvl_1";
  if (scene != nullptr) scene->levelFlow().levelGroup = "lvl_1";
  menu_.outGameMenu(text, "tier_select_dialog2");
  menu_.trackStart = 0;
  menu_.refreshStatusTexts();
  std::printf("SELLEVEL ,sl,maxlvl:  %d %d   \n", menu_.sellevel2, menu_.trackLength);
  updateLevelSeed();
  SetRandomSeed(static_cast<uint32_t>(menu_.levelSeed));
  menu_.environment = environmentForLevel(-1);
  menu_.tierButtonNames[menu_.tierPage] = text;
  if (loaded_terrain != loadedTerrainShown) {
    loadTerrainExt();
    if (scene != nullptr) scene->loadBaseTerrain();
    loadedTerrainShown = loaded_terrain;
  }
  if (scene != nullptr) menu_.sceneCounter = scene->frontEndValues().levelCounter;
  menu_.resetgame(0);
  if (scene != nullptr) {
    scene->frontEndValues().levelFlag = 0;
    scene->startLevel();
  }
  if (menu_.owner != nullptr) menu_.owner->playSound("start", -1, 0, 0, 1.0f);
  if (scene != nullptr) scene->currentCar = menu_.selectedCar;
  menu_.levelActive = 1;
  stepRunValue = 0;
  run.goFrameCountdown = scene != nullptr && scene->frontEndValues().quickStart == 1 ? 1 : 30;
}

}  // namespace zqv
