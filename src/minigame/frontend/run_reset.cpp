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

void cMenuRunReset::resetgame(int32_t startArg) {
  std::printf("%s / %s / %d\n", kSourceFile, "antMenu::resetgame", __LINE__);
  Scene* scene = currentScene();
  ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  if (scene != nullptr) scene->frontEndValues().runStartArg = startArg;
  // A new run repeats its powerups.
  if (menu_.owner != nullptr && menu_.owner->editorControl)
    menu_.owner->editorControl->powerupStream = kPowerupStreamStart;
  menu_.runValues().arcadeSource.shootLabelState = -1;
  for (float& value : menu_.runValues().weaponValueCache) value = -1.0f;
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

void cMenuRunReset::resetModeScene(Scene* scene) {
  const MinigameModeSettings& settings = modeSettings();
  const int32_t mode = settings.mode;
  if (scene != nullptr) {
    scene->frontEndValues().objectSpeedFactor = 1.0f;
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
      scene->frontEndValues().objectSpeedFactor = 0.6f;
      scene->generateTrackMode6();
      // The first big meteor may come after 5 s.
      scene->meteorsPart().bigMeteors = 1;
      scene->meteorsPart().meteorClock = 5.0f;
      scene->frontEndValues().mode6Value = 3;
    }
  }
  if (scene != nullptr) {
    if (mode == 7) scene->generateTrackMode7();
    if (settings.trailerCargo != 0) scene->setUpTrailer();
    if (mode == 6) scene->setUpMode6();
    scene->frontEndValues().boostValue = 1.0f;
    scene->frontEndValues().speedFactor = 1.0f;
  }
}

void cMenuRunReset::resetRunSteps(Scene* scene) {
  menu_.runValues().mode7Relaunch = 0;
  stepHundred = 100;
  renderResetValue = 0;
  renderResetFlag = 1;
  if (scene != nullptr) {
    scene->frontEndValues().runTable.clear();
    scene->clearMeteors();
    scene->clearTransientEntities();
  }
  upkeepValue = 0;
  for (int32_t(&record)[2] : stepRecords) record[0] = record[1] = -1;
}

void cMenuRunReset::resetTimeLimit(Scene* scene) {
  const int32_t mode = modeSettings().mode;
  menu_.baseTime = mode == 2 ? 45.0f : mode == 5 ? 0.0f : 150.0f;
  menu_.extratime = menu_.baseTime;
  if (modeSettings().timeLimitRule == 0) {
    menu_.extratime = 0;
    renderResetValue = 0;
  }
  menu_.runValues().touchStartState = 1;
  SetRandomSeed(static_cast<uint32_t>(menu_.sellevel2) * 23457u);
  if (scene != nullptr) {
    for (std::vector<Scene::EntityHandle>& cell : scene->levelGen().cellEntities) cell.clear();
  }
}

void cMenuRunReset::resetPlayerSoldier(Scene* scene, ecs::Entity* player) {
  if (extraSoldier* soldier = player != nullptr ? player->getComponent<extraSoldier>() : nullptr) {
    soldier->maxHealth = menu_.weaponValue(1);
    soldier->health = soldier->maxHealth;
    soldier->flagA = 0;
    soldier->mode = 0;
    soldier->flagC = 1;
    soldier->value1 = soldier->value2 = soldier->value3 = soldier->value4 = soldier->value5 = 0;
    soldier->factor = 1.0f;
  }
  if (scene != nullptr) scene->frontEndValues().runFlag = 1;
  menu_.runValues().placementRandomState = 0x34164472;
}

void cMenuRunReset::resetWorldUpkeep(Scene* scene) {
  const int32_t mode = modeSettings().mode;
  menu_.worldUpkeep().worldUpkeepFrames = 5;
  // The last run's end timer would keep the upkeep going before this run
  // starts.
  menu_.worldValues().wreckTimer = 0;
  menu_.soldierSetup().resetSpawning(mode == 4);
  menu_.n_star = 0;
  menu_.n_coin = 0;
  menu_.frameStep().boxCount = mode == 4 ? 10 : 0;
  if (scene != nullptr) {
    scene->frontEndValues().runValue = 180.0f;
    scene->frontEndValues().runCounter = 0;
    scene->frontEndValues().runList.clear();
  }
  menu_.runValues().hundredMetreTimer = 0;
}

void cMenuRunReset::resetCardsAndPowerUps(Scene* scene, ecs::Entity* player) {
  const MinigameModeSettings& settings = modeSettings();
  menu_.playerDeck().initCards();
  menu_.playerDeck().initCardSlots();
  for (int32_t i = 0; i < 8; ++i) menu_.cardActions().cardTimers[i] = 0;
  if (scene != nullptr && settings.sceneHold == 0) scene->frontEndValues().holdFlag = 0;
  if (carFriction* friction = player != nullptr ? player->getComponent<carFriction>() : nullptr) {
    friction->current = friction->base;
  }
  if (scene != nullptr && settings.sceneHold == 0) scene->frontEndValues().holdFlag = 0;
  for (int32_t i = 0; i < menu_.powerUpSlots.size(); ++i) {
    menu_.powerUpSlots[i].duration = 0;
    menu_.powerUpSlots[i].barTime = 0;
    menu_.powerUpSlots[i].doubled = 0;
  }
}

void cMenuRunReset::resetShootButtons(Scene* scene) {
  const int32_t mode = modeSettings().mode;
  if (scene != nullptr) {
    for (int32_t i = 0; i < 8; ++i) scene->frontEndValues().shootCooldown[i] = 0;
    for (int32_t& ready : scene->frontEndValues().shootReady) ready = 0;
    scene->frontEndValues().shootCooldown[4] = 55.0f;
  }
  if (mode == 1 || mode == 5) {
    if (scene != nullptr) {
      scene->frontEndValues().shootReady[1] = scene->frontEndValues().shootReady[2] =
          scene->frontEndValues().shootReady[3] = 1;
      scene->frontEndValues().shootReady[4] = 0;
    }
    for (const char* name : {"alphacut1", "alphacut3", "alphacut2"}) menu_.setAlphaCut(name, 1.0f, true);
    menu_.setAlphaCut("alphacut4", 0.0f, true);
  } else {
    if (scene != nullptr) {
      for (int32_t slot = 1; slot <= 6; ++slot) scene->frontEndValues().shootReady[slot] = 1;
    }
    for (const char* name : {"alphacut1", "alphacut3", "alphacut2", "alphacut4", "alphacut5", "alphacut6"}) {
      menu_.setAlphaCut(name, 1.0f, true);
    }
  }
}

void cMenuRunReset::resetRunDialogs(Scene* scene) {
  jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  showDialog("100meter_window", false);
  showDialog("ingame_powerapp_bar", false);
  showDialog("gameover_window", false);
  if (scene != nullptr) scene->frontEndValues().doubleScore = 0;
  showDialog("levelcompleted_doublescore_button", true);
  showDialog("levelcompleted_doublescore_box", true);
  if (renderer != nullptr) renderer->clearButterflyStates();
  menu_.gameOverShown = 0;
  menu_.carCondition = 0;
  if (scene != nullptr) {
    scene->frontEndValues().endValue = 0;
    scene->frontEndValues().turboCharges = menu_.n_turbo + menu_.saveFile().fixedTurbos();
  }
  char text[92];
  formatGrouped(text, 0);
  setLabelText("levelcompleted_time_text", text);
  if (menu_.isnewlevel != 0) menu_.isnewlevel = 0;
  if (menu_.giftbox_reached == 2) {
    menu_.giftboxdist = giftBoxDistance(menu_.n_giftbox);
    menu_.giftbox_reached = 0;
  }
}

void cMenuRunReset::startRunActors() {
  const MinigameModeSettings& settings = modeSettings();
  if (settings.cardsEnabled != 0) menu_.playerDeck().initPlayerDeck();
  if (settings.soldiersEnabled != 0) menu_.initSoldiers(1);
  if (menu_.owner != nullptr) menu_.owner->playSound("tyre", -1, 1, 1, 0.0f);
}

void cMenuRunReset::finishRunReset(Scene* scene) {
  FrontEndRunValues& run = menu_.runValues();
  const MinigameModeSettings& settings = modeSettings();
  jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  stepRunByte = 0;
  menu_.frameStep().touchStarted = 0;
  NextRandom();
  menu_.worldValues().renderResetPending = 1;
  if (scene != nullptr) menu_.sceneCounter = scene->frontEndValues().levelCounter;
  std::printf("tracknumber %d,gamemmode %d,tracklength %d,playertrack %d\n", menu_.setUpPart().setupValues[0],
              menu_.setUpPart().setupValues[1], menu_.trackLength, menu_.sceneCounter);
  std::printf("selstage,selgamemode ,stagedir :  %d %s %s\n", menu_.tierPage, settings.minigameTypeName.c_str(),
              menu_.levelGroupName.c_str());
  if (cXClock* clock = GetKernel()->m_clock) {
    clock->SetCountdownValue(16, 0.0f);
    clock->SetCountdownState(16, 2);
  }
  spareNamePair[0] = spareNamePair[1] = "--";
  run.touchStartState = 0;
  run.startPromptState = 1;
  if (settings.mode == 3) menu_.mode3TrackLength();
  if (renderer != nullptr) renderer->resetRun();
  if (settings.startWithMaxUpgrades != 0) menu_.maxPickupUpgrades();
  if (settings.mode == 7) {
    run.cardCost[0] = 2;
    run.cardCost[3] = 3;
    run.cardCost[5] = 4;
    run.cardCost[1] = 4;
    menu_.refreshCardButtons();
  }
}

}  // namespace zqv
