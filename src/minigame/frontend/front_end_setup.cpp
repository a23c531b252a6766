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

void cMenuSetUp::setUp() {
  if (menu_.firstSetup != 1) return;
  menu_.firstSetup = 0;
  buildPredefinedRoutes(menu_.routes());
  resetFrontEndState();
  resetLevelChoice();
  setUpModeCar();
  restoreSavedCar();
  loadSetUpShaders();
  menu_.loadTerrainExt();
  menu_.loadCar(menu_.carName, 0);
  menu_.carTable().fillFrontEndCars();
}

void cMenuSetUp::resetFrontEndState() {
  menu_.delayedCalls.clearAll();
  menu_.restartDelay = 0;
  menu_.selectedCar = 0;
  menu_.stageIndex = 0;
  menu_.shaderSet().shadowMaps[0] = menu_.shaderSet().shadowMaps[1] = nullptr;
  for (int32_t source : {1, 4, 8}) menu_.soundSources().reserveSoundSource(source);
  for (uint32_t& stream : menu_.state().randomStreams) stream = randomWord();

  menu_.soldierStep().zombieDiedCC = 0;
  for (float& timer : menu_.cardActions().cardTimers) timer = 0;
  menu_.frameStep().touchStarted = menu_.frameStep().touchInCentre = 0;
  menu_.score = 0;
  menu_.levels().stepRunValue = 0;
  menu_.isnewlevel = 1;
  for (float& factor : menu_.runValues().stepFactors) factor = 1.0f;
  for (int32_t i = 0; i < 7; ++i) {
    menu_.cardData[i].enable = 1;
    menu_.cardData[i].limit = 50;
  }
  SetRandomSeed(55);
}

void cMenuSetUp::resetLevelChoice() {
  FrontEndRunValues& run = menu_.runValues();
  menu_.levelActive = 0;
  run.goFrameCountdown = 0;
  menu_.gfxQuality = 3;
  setupValues[0] = 3;
  setupValues[1] = 1;
  menu_.trackLength = 200;
  menu_.sceneCounter = currentScene() != nullptr ? currentScene()->frontEndValues().levelCounter : 0;
  menu_.levels().loaded_terrain = 0;
  run.levelGroupName = "campaign";
  setupValues[2] = setupValues[3] = -1;
  menu_.selectedCar = 0;
  menu_.tierPage = 0;
  menu_.sellevel2 = 1;
  menu_.segmentLevel = 1;
  menu_.saveFile().clearGameCenterWins();
  for (fixarray<int32_t, 264>& counters : cardCounters) {
    for (int32_t i = 0; i < 64; ++i) counters[i] = 0;
  }
  SetRandomSeed(55);
}

void cMenuSetUp::setUpModeCar() {
  FrontEndRunValues& run = menu_.runValues();
  const int32_t mode = modeSettings().mode;
  const ModeCar& car = kModeCars[mode >= 1 && mode <= 7 ? mode - 1 : 0];
  menu_.carTable().carNames.clear();
  menu_.carTable().carFolders.clear();
  menu_.carTable().carNames.emplace_back(car.name);
  menu_.carTable().carKinds.emplace_back(car.kind);
  menu_.carTable().carFolders.emplace_back(car.folder);
  run.carPrices[car.name] = CarPrices{};
  run.carOwned[menu_.carTable().carNames[0]] = 1;
  menu_.carTable().carList = menu_.carTable().carNames;
  run.carCount = static_cast<int32_t>(menu_.carTable().carList.size());
  menu_.setUpShaders();
  menu_.carName = menu_.carTable().carNames[0];

  loadShader("alpha");
  loadTexture("texture/minigame/", "minigame_cubes");
  loadTexture("texture/minigame/", "timer_gradient");
  if (mode == 1 || mode == 5) loadTexture("object/minigame/car/tank01/", "Tank_Texture_Blue");
  loadTexture("texture/minigame/", "refmap2");
  loadTexture("texture/minigame/", "refmap3");
  run.setupStages |= 1;
  for (const std::string& name : menu_.carTable().carNames) {
    run.carOwned.try_emplace(name, 0);
    menu_.carTable().carParts[name] = menu_.carModels().readCarParts(name);
  }
  for (int32_t& index : run.opponentIndex) index = 0;
  carNameSlots[0] = menu_.carTable().carList[0];
  carNameSlots[1] = menu_.carTable().carList[static_cast<size_t>(run.opponentIndex[2])];
}

void cMenuSetUp::restoreSavedCar() {
  FrontEndRunValues& run = menu_.runValues();
  run.lastselmesh = 0;
  menu_.loadGame();
  menu_.selectedCar = run.lastselmesh;
  const bool known =
      menu_.selectedCar >= 0 && menu_.selectedCar < static_cast<int32_t>(menu_.carTable().carNames.size());
  if (!known || run.carOwned[menu_.carTable().carNames[static_cast<size_t>(menu_.selectedCar)]] == 0)
    menu_.selectedCar = run.lastselmesh = 0;
  run.startCar = menu_.selectedCar;
  menu_.carName = menu_.carTable().carNames[static_cast<size_t>(menu_.selectedCar)];
  menu_.carModels().switchCarMesh();
  run.carOwned[menu_.carTable().carNames[0]] = 1;
  if (menu_.gfxQuality == 3) menu_.gfxQuality = 1;
}

void cMenuSetUp::loadSetUpShaders() {
  setSharedFloat("dcolor", 1.2f);
  setSharedFloat("ambient", 0.1f);
  setSharedFloat("specular", 1.0f);
  setSharedFloat("refmap", 0.4f);
  for (const char* shader : kSetupShaders) loadShader(shader);
  menu_.runValues().setupStages |= 2;
  // The shadow map comes with its own part; until then both entries stay
  // empty, as on a device without shadows.
  menu_.shaderSet().shadowMaps[0] = menu_.shaderSet().shadowMaps[1] = nullptr;
}

}  // namespace zqv
