#include "minigame/state/mode_files.h"

#include "minigame/files/level_files.h"
#include "minigame/state/ant_menu.h"

namespace zqv {

void readModeLevelFile(const std::string& name, std::string& text) {
  readPlainFile(modeSettings().levelFolder + name, text);
}

}  // namespace zqv
