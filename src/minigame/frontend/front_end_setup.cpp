// The front-end set-up, once per minigame start.
#include <cstdio>

#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "minigame/gameplay/predefined_routes.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

struct ModeCar {
  const char* name;
  const char* kind;
  const char* folder;
};

constexpr ModeCar kModeCars[7] = {
    {"tank01", "tank", "minigame"},     {"car04", "buggy", "minigame2"}, {"yeti", "buggy", "minigame3"},
    {"repcsi6", "repcsi", "minigame4"}, {"tank01", "tank", "minigame"},  {"buggy", "buggy", "minigame3"},
    {"tracktor", "buggy", "minigame7"},
};

constexpr const char* kSetupShaders[] = {
    "depth",           "depth_alpha",    "shadowmap",        "shadowmap4", "shadowmap5", "shadowmap52",
    "shadowmap5grass", "shadowmap5wood", "shadowmap5flower", "diffuse",    "roaddeform"};

void loadTexture(const char* folder, const char* name) {
  if (cManTexture* textures = GetKernel()->m_manTexture) textures->Get(folder, name);
}

void loadShader(const char* name) {
  if (cManShader* shaders = GetKernel()->m_manShader) shaders->GetShader("shader/minigame/", name, 0);
}

void setSharedFloat(const char* name, float value) {
  if (cVariableTable* variables = GetKernel()->m_variableTable) variables->GetCopy(name)->SetFloat(value);
}

}  // namespace

void antMenu::setUp() {
  if (firstSetup != 1) return;
  firstSetup = 0;
  buildPredefinedRoutes(routes());
  resetFrontEndState();
  resetLevelChoice();
  setUpModeCar();
  restoreSavedCar();
  loadSetUpShaders();
  loadTerrainExt();
  loadCar(carName, 0);
  fillFrontEndCars();
}

void antMenu::resetFrontEndState() {
  delayedCalls.clearAll();
  restartDelay = 0;
  selectedCar = 0;
  stageIndex = 0;
  shadowMaps[0] = shadowMaps[1] = nullptr;
  for (int32_t source : {1, 4, 8}) reserveSoundSource(source);
  for (uint32_t& stream : state().randomStreams) stream = randomWord();

  zombieDiedCC = 0;
  for (float& timer : cardTimers) timer = 0;
  touchStarted = touchInCentre = 0;
  score = 0;
  stepRunValue = 0;
  isnewlevel = 1;
  for (float& factor : runValues().stepFactors) factor = 1.0f;
  for (int32_t i = 0; i < 7; ++i) {
    cardData[i].enable = 1;
    cardData[i].limit = 50;
  }
  SetRandomSeed(55);
}

void antMenu::resetLevelChoice() {
  FrontEndRunValues& run = runValues();
  levelActive = 0;
  run.goFrameCountdown = 0;
  gfxQuality = 3;
  setupValues[0] = 3;
  setupValues[1] = 1;
  trackLength = 200;
  sceneCounter = currentScene() != nullptr ? currentScene()->levelCounter : 0;
  loaded_terrain = 0;
  run.levelGroupName = "campaign";
  setupValues[2] = setupValues[3] = -1;
  selectedCar = 0;
  tierPage = 0;
  sellevel2 = 1;
  segmentLevel = 1;
  gamecenter_win = 0;
  for (fixarray<int32_t, 264>& counters : cardCounters) {
    for (int32_t i = 0; i < 64; ++i) counters[i] = 0;
  }
  SetRandomSeed(55);
}

void antMenu::setUpModeCar() {
  FrontEndRunValues& run = runValues();
  const int32_t mode = modeSettings().mode;
  const ModeCar& car = kModeCars[mode >= 1 && mode <= 7 ? mode - 1 : 0];
  carNames.clear();
  carFolders.clear();
  carNames.emplace_back(car.name);
  carKinds.emplace_back(car.kind);
  carFolders.emplace_back(car.folder);
  run.carPrices[car.name] = CarPrices{};
  run.carOwned[carNames[0]] = 1;
  carList = carNames;
  run.carCount = static_cast<int32_t>(carList.size());
  setUpShaders();
  carName = carNames[0];

  loadShader("alpha");
  loadTexture("texture/minigame/", "minigame_cubes");
  loadTexture("texture/minigame/", "timer_gradient");
  if (mode == 1 || mode == 5) loadTexture("object/minigame/car/tank01/", "Tank_Texture_Blue");
  loadTexture("texture/minigame/", "refmap2");
  loadTexture("texture/minigame/", "refmap3");
  run.setupStages |= 1;
  for (const std::string& name : carNames) {
    run.carOwned.try_emplace(name, 0);
    carParts[name] = readCarParts(name);
  }
  for (int32_t& index : run.opponentIndex) index = 0;
  carNameSlots[0] = carList[0];
  carNameSlots[1] = carList[static_cast<size_t>(run.opponentIndex[2])];
}

void antMenu::restoreSavedCar() {
  FrontEndRunValues& run = runValues();
  run.lastselmesh = 0;
  loadGame();
  selectedCar = run.lastselmesh;
  const bool known = selectedCar >= 0 && selectedCar < static_cast<int32_t>(carNames.size());
  if (!known || run.carOwned[carNames[static_cast<size_t>(selectedCar)]] == 0) selectedCar = run.lastselmesh = 0;
  run.startCar = selectedCar;
  carName = carNames[static_cast<size_t>(selectedCar)];
  switchCarMesh();
  run.carOwned[carNames[0]] = 1;
  if (gfxQuality == 3) gfxQuality = 1;
}

void antMenu::loadSetUpShaders() {
  setSharedFloat("dcolor", 1.2f);
  setSharedFloat("ambient", 0.1f);
  setSharedFloat("specular", 1.0f);
  setSharedFloat("refmap", 0.4f);
  for (const char* shader : kSetupShaders) loadShader(shader);
  runValues().setupStages |= 2;
  // The shadow map comes with its own part; until then both entries stay
  // empty, as on a device without shadows.
  shadowMaps[0] = shadowMaps[1] = nullptr;
}

}  // namespace zqv
