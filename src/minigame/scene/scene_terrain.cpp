// The base terrain and road profiles of the front end's terrain variant.
#include "minigame/state/internal/scene_terrain.h"

#include <cstdio>
#include <string>

#include "fs/file_man.h"
#include "minigame/files/level_files.h"
#include "minigame/scene/number_reader.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/mode_files.h"

namespace zqv {

void cSceneTerrain::loadBaseTerrain() {
  const int32_t variant = currentFrontEnd() != nullptr ? currentFrontEnd()->terrainVariant : 0;
  const std::string number = variant != 0 ? std::to_string(int64_t{variant} + 1) : std::string();
  const std::string baseName = "terrain_base" + number + ".txt";
  std::printf("?              SCENE::INIT %s \n", baseName.c_str());
  std::string text;
  readModeLevelFile(baseName, text);
  baseHeights.clear();
  readNumbers(text, baseHeights);

  std::printf("?              SCENE::INIT2 %s \n", baseName.c_str());
  const std::string roadName = "@road" + number + ".txt";
  text.clear();
  if (cFileMan(roadName, FILEMAN_READ | FILEMAN_BINARY).IsOpen()) {
    readPlainFile(roadName, text);
  } else {
    readModeLevelFile(baseName, text);
  }
  roadHeights.clear();
  readNumbers(text, roadHeights);
}

}  // namespace zqv
