#include "minigame/levelgen/shape_library.h"

#include "minigame/files/level_files.h"

namespace zqv {

std::string shapeFileName(int32_t set, int32_t index) {
  std::string folder;
  if (set >= 1 && set <= 5) folder = "0" + std::to_string(set) + "/";
  return folder + "terrain_" + std::to_string(index) + ".txt";
}

std::string readShapeFile(const std::string& name) {
  std::string text;
  readPlainFile("level/shape/" + name, text);
  return text;
}

}  // namespace zqv
