#include "minigame/antmenu/ant_menu.h"

#include <cstdio>

#include "minigame/kocsi3d/kocsi3d.h"
#include "minigame/scene/scene.h"
#include "minigame/systems/minigame_systems.h"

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

int32_t g_gameRated = 0;

void antMenu::frameUpdate(int32_t, double dt) {
  if (gameOverCountdown <= 0) return;
  gameOverCountdown -= dt;
  if (gameOverCountdown > 0) return;
  gameOverCountdown = 0;
  if (g_kocsi3D != nullptr) g_kocsi3D->stopAllSounds();
  if (g_scene != nullptr) g_scene->restartLevel();
}

void antMenu::gameOverReport(int32_t result, int32_t type) {
  lastResult = result;
  lastType = type;
  if (g_kocsi3D == nullptr) return;
  char text[32];
  std::snprintf(text, sizeof text, "minigame_score_%d", 0);
  g_kocsi3D->SendTo("game", text);
}

void antMenu::selectMinigame(const std::string& typeName) {
  MinigameModeSettings& settings = modeSettings();
  settings.minigameTypeName = typeName;
  // The flying minigame needs the longer physics step.
  physicsTimeStep = typeName == "minigame_FlyRacer" ? 1.0 / 400.0 : 1.0 / 700.0;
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
