#include "minigame/antmenu/ant_menu.h"

namespace zqv {

const char* const kMinigameTypeNames[7] = {
    "minigame_TankvsZombie", "minigame_HillClimb6", "minigame_TuningMasters", "minigame_FlyRacer",
    "minigame_MoonPatrol",   "minigame_carTrailer", "minigame_uphillTractor",
};

MinigameModeSettings& modeSettings() {
  static MinigameModeSettings settings;
  return settings;
}

namespace {

// One column of the mode table.
struct ModeColumn {
  int32_t jumpStyle;
  int32_t sceneOptionFly;
  int32_t autoOrientation;
  int32_t cardsEnabled;
  int32_t fuelConsumption;
  int32_t timeLimitRule;
  int32_t soldierDeathNotFatal;
  int32_t trailerCargo;
  const char* levelFolder;
};

constexpr ModeColumn kModes[7] = {
    {1, 0, 0, 1, 0, 1, 0, 0, "script/minigame/level/"},   {1, 0, 0, 0, 0, 1, 0, 0, "script/minigame2/level2/"},
    {1, 0, 0, 0, 1, 1, 0, 0, "script/minigame3/level3/"}, {1, 1, 0, 0, 1, 0, 0, 0, "script/minigame4/level4/"},
    {2, 0, 1, 1, 0, 2, 1, 0, "script/minigame5/level5/"}, {1, 0, 0, 0, 1, 1, 0, 1, "script/minigame6/level6/"},
    {3, 0, 0, 0, 1, 0, 0, 0, "script/minigame7/level7/"},
};

}  // namespace

antMenu* g_antMenu = nullptr;

antMenu::antMenu() { g_antMenu = this; }

antMenu::~antMenu() {
  if (g_antMenu == this) g_antMenu = nullptr;
}

void SaveMinigameProgress(bool) {}

void antMenu::selectMinigame(const std::string& typeName) {
  MinigameModeSettings& settings = modeSettings();
  settings.minigameTypeName = typeName;
  for (int32_t i = 0; i < 7; ++i) {
    if (typeName != kMinigameTypeNames[i]) continue;
    const ModeColumn& column = kModes[i];
    settings.mode = i + 1;
    settings.jumpStyle = column.jumpStyle;
    settings.sceneOptionFly = column.sceneOptionFly;
    settings.autoOrientation = column.autoOrientation;
    settings.cardsEnabled = column.cardsEnabled;
    settings.fuelConsumption = column.fuelConsumption;
    settings.timeLimitRule = column.timeLimitRule;
    settings.soldierDeathNotFatal = column.soldierDeathNotFatal;
    settings.trailerCargo = column.trailerCargo;
    settings.levelFolder = column.levelFolder;
  }
}

}  // namespace zqv
