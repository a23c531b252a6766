// The run reset: front end, scene and player vehicle back to a fresh run.
#include <cstdio>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/arcade_controls.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

namespace {

constexpr const char* kSourceFile = "src/minigame/frontend/run_reset.cpp";

}  // namespace

void antMenu::resetgame(int32_t startArg) {
  std::printf("%s / %s / %d\n", kSourceFile, "antMenu::resetgame", __LINE__);
  Scene* scene = currentScene();
  ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  if (scene != nullptr) scene->runStartArg = startArg;
  // A new run repeats its powerups.
  if (owner != nullptr && owner->editorControl) owner->editorControl->powerupStream = kPowerupStreamStart;
  runValues().arcadeSource.shootLabelState = -1;
  for (float& value : runValues().weaponValueCache) value = -1.0f;
  resetModeScene(scene);
  resetRunSteps(scene);
  resetTimeLimit(scene);
  resetPlayerSoldier(scene, player);
  resetWorldUpkeep(scene);
  resetCardsAndPowerUps(scene, player);
  resetShootButtons(scene);
  resetRunDialogs(scene);
  startRunActors();
  finishRunReset(scene);
}

void antMenu::resetModeScene(Scene* scene) {
  const MinigameModeSettings& settings = modeSettings();
  const int32_t mode = settings.mode;
  if (scene != nullptr) {
    scene->objectSpeedFactor = 1.0f;
    // Every mode's track first; modes 6 and 7 overwrite it with their own.
    scene->generateTrack();
  }
  if (mode == 5) {
    showDialog("ingame_warning_window", false);
    showDialog("ingame_bonustime_window", false);
    if (scene != nullptr) scene->resetMode5();
  }
  if (mode == 6) {
    showDialog("ingame_bonustime_window", false);
    if (scene != nullptr) {
      scene->objectSpeedFactor = 0.6f;
      scene->generateTrackMode6();
      // The first big meteor may come after 5 s.
      scene->bigMeteors = 1;
      scene->meteorClock = 5.0f;
      scene->mode6Value = 3;
    }
  }
  if (scene != nullptr) {
    if (mode == 7) scene->generateTrackMode7();
    if (settings.trailerCargo != 0) scene->setUpTrailer();
    if (mode == 6) scene->setUpMode6();
    scene->boostValue = 1.0f;
    scene->speedFactor = 1.0f;
  }
}

void antMenu::resetRunSteps(Scene* scene) {
  runValues().mode7Relaunch = 0;
  stepHundred = 100;
  renderResetValue = 0;
  renderResetFlag = 1;
  if (scene != nullptr) {
    scene->runTable.clear();
    scene->clearMeteors();
    scene->clearTransientEntities();
  }
  upkeepValue = 0;
  for (int32_t(&record)[2] : stepRecords) record[0] = record[1] = -1;
}

void antMenu::resetTimeLimit(Scene* scene) {
  const int32_t mode = modeSettings().mode;
  baseTime = mode == 2 ? 45.0f : mode == 5 ? 0.0f : 150.0f;
  extratime = baseTime;
  if (modeSettings().timeLimitRule == 0) {
    extratime = 0;
    renderResetValue = 0;
  }
  runValues().touchStartState = 1;
  SetRandomSeed(static_cast<uint32_t>(sellevel2) * 23457u);
  if (scene != nullptr) {
    for (std::vector<Scene::EntityHandle>& cell : scene->cellEntities) cell.clear();
  }
}

void antMenu::resetPlayerSoldier(Scene* scene, ecs::Entity* player) {
  if (extraSoldier* soldier = player != nullptr ? player->getComponent<extraSoldier>() : nullptr) {
    soldier->maxHealth = weaponValue(1);
    soldier->health = soldier->maxHealth;
    soldier->flagA = 0;
    soldier->mode = 0;
    soldier->flagC = 1;
    soldier->value1 = soldier->value2 = soldier->value3 = soldier->value4 = soldier->value5 = 0;
    soldier->factor = 1.0f;
  }
  if (scene != nullptr) scene->runFlag = 1;
  runValues().placementRandomState = 0x34164472;
}

void antMenu::resetWorldUpkeep(Scene* scene) {
  const int32_t mode = modeSettings().mode;
  worldUpkeepFrames = 5;
  // The last run's end timer would keep the upkeep going before this run
  // starts.
  wreckTimer = 0;
  enemyLastX = 0;
  enemySpacingRange = mode == 4 ? 65.0f : 45.0f;
  enemySpacingMin = mode == 4 ? 35.0f : 25.0f;
  enemyCountMin = 3.0f;
  enemyCountRange = 2.0f;
  n_star = 0;
  n_coin = 0;
  boxCount = mode == 4 ? 10 : 0;
  if (scene != nullptr) {
    scene->runValue = 180.0f;
    scene->runCounter = 0;
    scene->runList.clear();
  }
  runValues().hundredMetreTimer = 0;
}

void antMenu::resetCardsAndPowerUps(Scene* scene, ecs::Entity* player) {
  const MinigameModeSettings& settings = modeSettings();
  initCards();
  initCardSlots();
  for (int32_t i = 0; i < 8; ++i) cardTimers[i] = 0;
  if (scene != nullptr && settings.sceneHold == 0) scene->holdFlag = 0;
  if (carFriction* friction = player != nullptr ? player->getComponent<carFriction>() : nullptr) {
    friction->current = friction->base;
  }
  if (scene != nullptr && settings.sceneHold == 0) scene->holdFlag = 0;
  for (int32_t i = 0; i < powerUpSlots.size(); ++i) {
    powerUpSlots[i].duration = 0;
    powerUpSlots[i].barTime = 0;
    powerUpSlots[i].doubled = 0;
  }
}

void antMenu::resetShootButtons(Scene* scene) {
  const int32_t mode = modeSettings().mode;
  if (scene != nullptr) {
    for (int32_t i = 0; i < 8; ++i) scene->shootCooldown[i] = 0;
    for (int32_t& ready : scene->shootReady) ready = 0;
    scene->shootCooldown[4] = 55.0f;
  }
  if (mode == 1 || mode == 5) {
    if (scene != nullptr) {
      scene->shootReady[1] = scene->shootReady[2] = scene->shootReady[3] = 1;
      scene->shootReady[4] = 0;
    }
    for (const char* name : {"alphacut1", "alphacut3", "alphacut2"}) setAlphaCut(name, 1.0f, true);
    setAlphaCut("alphacut4", 0.0f, true);
  } else {
    if (scene != nullptr) {
      for (int32_t slot = 1; slot <= 6; ++slot) scene->shootReady[slot] = 1;
    }
    for (const char* name : {"alphacut1", "alphacut3", "alphacut2", "alphacut4", "alphacut5", "alphacut6"}) {
      setAlphaCut(name, 1.0f, true);
    }
  }
}

void antMenu::resetRunDialogs(Scene* scene) {
  jzvrender* renderer = owner != nullptr ? owner->renderer : nullptr;
  showDialog("100meter_window", false);
  showDialog("ingame_powerapp_bar", false);
  showDialog("gameover_window", false);
  if (scene != nullptr) scene->doubleScore = 0;
  showDialog("levelcompleted_doublescore_button", true);
  showDialog("levelcompleted_doublescore_box", true);
  if (renderer != nullptr) renderer->clearButterflyStates();
  gameOverShown = 0;
  carCondition = 0;
  if (scene != nullptr) {
    scene->endValue = 0;
    scene->turboCharges = n_turbo + n_fixturbo;
  }
  char text[92];
  formatGrouped(text, 0);
  setLabelText("levelcompleted_time_text", text);
  if (isnewlevel != 0) isnewlevel = 0;
  if (giftbox_reached == 2) {
    giftboxdist = giftBoxDistance(n_giftbox);
    giftbox_reached = 0;
  }
}

void antMenu::startRunActors() {
  const MinigameModeSettings& settings = modeSettings();
  if (settings.cardsEnabled != 0) initPlayerDeck();
  if (settings.soldiersEnabled != 0) initSoldiers(1);
  if (owner != nullptr) owner->playSound("tyre", -1, 1, 1, 0.0f);
}

void antMenu::finishRunReset(Scene* scene) {
  FrontEndRunValues& run = runValues();
  const MinigameModeSettings& settings = modeSettings();
  jzvrender* renderer = owner != nullptr ? owner->renderer : nullptr;
  stepRunByte = 0;
  touchStarted = 0;
  NextRandom();
  renderResetPending = 1;
  if (scene != nullptr) sceneCounter = scene->levelCounter;
  std::printf("tracknumber %d,gamemmode %d,tracklength %d,playertrack %d\n", setupValues[0], setupValues[1],
              trackLength, sceneCounter);
  std::printf("selstage,selgamemode ,stagedir :  %d %s %s\n", tierPage, settings.minigameTypeName.c_str(),
              levelGroupName.c_str());
  if (cXClock* clock = GetKernel()->m_clock) {
    clock->SetCountdownValue(16, 0.0f);
    clock->SetCountdownState(16, 2);
  }
  spareNamePair[0] = spareNamePair[1] = "--";
  run.touchStartState = 0;
  run.startPromptState = 1;
  if (settings.mode == 3) mode3TrackLength();
  if (renderer != nullptr) renderer->resetRun();
  if (settings.startWithMaxUpgrades != 0) maxPickupUpgrades();
  if (settings.mode == 7) {
    run.cardCost[0] = 2;
    run.cardCost[3] = 3;
    run.cardCost[5] = 4;
    run.cardCost[1] = 4;
    refreshCardButtons();
  }
}

}  // namespace zqv
