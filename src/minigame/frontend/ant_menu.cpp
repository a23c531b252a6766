#include "minigame/state/ant_menu.h"

#include <cstdio>
#include <string>

#include "effects/particle_world.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "minigame/render/shadow_map.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"
#include "online/video_ads.h"

namespace zqv {

const char* const kMinigameTypeNames[7] = {
    "minigame_TankvsZombie", "minigame_HillClimb6", "minigame_TuningMasters", "minigame_FlyRacer",
    "minigame_MoonPatrol",   "minigame_carTrailer", "minigame_uphillTractor",
};

namespace {

// One row of the mode table: a setting and its value in modes 1 to 7.
struct ModeRow {
  int32_t MinigameModeSettings::*setting;
  int32_t values[7];
};

using S = MinigameModeSettings;
constexpr ModeRow kModeTable[] = {
    {&S::tankVehicle, {1, 0, 0, 0, 1, 0, 0}},
    {&S::carExtraStep, {1, 0, 0, 1, 1, 0, 0}},
    {&S::upgradeSlotCount, {6, 6, 10, 10, 6, 10, 10}},
    {&S::timeLimitRule, {1, 1, 1, 0, 2, 1, 0}},
    {&S::soldierDeathNotFatal, {0, 0, 0, 0, 1, 0, 0}},
    {&S::soldiersEnabled, {1, 0, 0, 1, 1, 0, 0}},
    {&S::soldiersAlongTrack, {1, 0, 0, 1, 0, 0, 0}},
    {&S::weaponEffects, {1, 0, 0, 1, 1, 0, 0}},
    {&S::soldierVariantsAir, {0, 0, 0, 1, 0, 0, 0}},
    {&S::zombies, {1, 0, 0, 0, 0, 0, 0}},
    {&S::startWithMaxUpgrades, {0, 0, 1, 1, 1, 1, 1}},
    {&S::cardsEnabled, {1, 0, 0, 0, 1, 0, 0}},
    {&S::actionSequences, {1, 0, 0, 1, 1, 0, 0}},
    {&S::pickupBoxes, {1, 0, 1, 1, 0, 0, 0}},
    {&S::segmentPlacementB, {0, 1, 1, 1, 0, 0, 0}},
    {&S::terrainToolVariant, {0, 1, 0, 0, 0, 0, 0}},
    {&S::factoryExtraLink, {0, 1, 1, 1, 0, 0, 1}},
    {&S::fuelConsumption, {0, 0, 1, 1, 0, 1, 1}},
    {&S::fuelStations, {0, 0, 1, 0, 0, 1, 1}},
    {&S::segmentObjects4, {0, 0, 0, 0, 1, 0, 0}},
    {&S::segmentObjects2, {0, 0, 0, 0, 1, 0, 0}},
    {&S::segmentObjects8, {0, 0, 0, 0, 1, 0, 0}},
    {&S::segmentObjects16, {0, 0, 0, 0, 1, 0, 0}},
    {&S::sceneOptionFly, {0, 0, 0, 1, 0, 0, 0}},
    {&S::soldierOptionTank, {1, 0, 0, 0, 0, 0, 0}},
    {&S::soldierCountText, {0, 0, 0, 1, 0, 0, 0}},
    {&S::sceneHold, {0, 0, 0, 0, 1, 0, 0}},
    {&S::aiOptionPatrol, {0, 0, 0, 0, 1, 0, 0}},
    {&S::aiVariant, {1, 1, 1, 1, 2, 1, 3}},
    {&S::actorOptionPatrol, {0, 0, 0, 0, 1, 0, 0}},
    {&S::trailerCargo, {0, 0, 0, 0, 0, 1, 0}},
    {&S::smoothTerrainJoins, {0, 0, 0, 0, 0, 0, 1}},
    {&S::autoOrientation, {0, 0, 0, 0, 1, 0, 0}},
};

constexpr const char* kLevelFolders[7] = {
    "script/minigame/level/",   "script/minigame2/level2/", "script/minigame3/level3/", "script/minigame4/level4/",
    "script/minigame5/level5/", "script/minigame6/level6/", "script/minigame7/level7/",
};

}  // namespace

namespace {

// Devices too weak for the world shadow map.
bool lacksShadowSupport(int32_t device) {
  switch (device) {
    case CXD3D_DEVICEID_IPAD:
    case CXD3D_DEVICEID_IPHONE3GS:
    case CXD3D_DEVICEID_IPHONE4:
    case CXD3D_DEVICEID_IPOD3:
    case CXD3D_DEVICEID_IPOD4: return true;
    default: return false;
  }
}

}  // namespace

antMenu::antMenu(Kocsi3D* ownerObject) : owner(ownerObject) {
  if (owner == nullptr) ownState = std::make_unique<MinigameState>();
  state().frontEnd = this;
  FrontEndRunValues& run = runValues();
  run.shadowsSupported = 1;
  if (owner != nullptr && !owner->videoAds) owner->videoAds = std::make_unique<cUnityADS>();
  cXKernel* kernel = GetKernel();
  if (kernel->m_d3d != nullptr && lacksShadowSupport(kernel->m_d3d->GetDeviceId())) run.shadowsSupported = 0;
  // The mode is selected only afterwards: this is still the previous
  // minigame's.
  trackStart = modeSettings().mode == 3 ? 2300 : 0;
  giftboxdist = kGiftBoxDistances[0];
  dustParticles = std::make_unique<cParticleWorld>();
  dustParticles->Init(400);
  if (kernel->m_manTexture != nullptr) {
    dustParticles->m_textures[0] = kernel->m_manTexture->Get("texture/minigame/", "particle_dust", 0, 1, false);
  }
  if (kernel->m_manShader != nullptr) {
    dustParticles->m_shader = kernel->m_manShader->GetShader("shader/minigame/", "pointspritemini", 0);
  }
}

antMenu::~antMenu() {
  {
    cXScopedLock guard(lock);
    delayedCalls.clearAll();
    for (int32_t source : {1, 4, 8}) soundSources_.releaseSoundSource(source);
    unloadCar(carName);
    runValues().shaderSetupPending = 1;
    shaderSet_.releaseShaders();
    if (owner != nullptr && owner->renderer != nullptr) owner->renderer->resetWorldValues();
    // The car's meshes and the minigame shaders and textures are released
    // by the car models and the shader set-up, when they come.
    if (shaderSet_.shadowMaps[0] != nullptr) shaderSet_.shadowMaps[0]->release();
    delete shaderSet_.shadowMaps[0];
    shaderSet_.shadowMaps[0] = nullptr;
    runValues() = FrontEndRunValues{};
    carTable_.carParts.clear();
    shaderSet_.releaseTextures();
    if (dustParticles) dustParticles->Destroy();
    dustParticles.reset();
  }
  if (state().frontEnd == this) state().frontEnd = nullptr;
}

void antMenu::outGameMenu(const char* dialog, const char* control) {
  const std::string shownDialog = dialog != nullptr ? dialog : "";
  const std::string pressed = control != nullptr ? control : "";
  std::printf("outGameMenu(%s,%s)\n", shownDialog.c_str(), pressed.c_str());
  Kocsi3D* game = currentGame();
  if (game != nullptr && game->outGameChoice) game->outGameChoice(shownDialog, pressed);
}

void antMenu::frameUpdate(int32_t inGame, double dt) { updateInGame(inGame, static_cast<float>(dt)); }

void antMenu::gameOverReport(int32_t result, int32_t type) {
  lastResult = result;
  lastType = type;
  gameOver(result, type);
}

void antMenu::selectMinigame(const std::string& typeName) {
  MinigameModeSettings& settings = modeSettings();
  settings.minigameTypeName = typeName;
  const bool flying = typeName == kMinigameTypeNames[3];
  settings.worldDetailPercent = 100;
  settings.worldDetailMode = 0;
  settings.carModelScale = modelUnitScale * 1.1f * 0.5f * (flying ? 0.5f : 1.0f);
  state().physicsTimeStep = flying ? 0.0025 : MinigameState::kDefaultPhysicsTimeStep;
  for (int32_t i = 0; i < 7; ++i) {
    if (typeName != kMinigameTypeNames[i]) continue;
    settings.mode = i + 1;
    for (const ModeRow& row : kModeTable) settings.*row.setting = row.values[i];
    settings.levelFolder = kLevelFolders[i];
  }
}

}  // namespace zqv
