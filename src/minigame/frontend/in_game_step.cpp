// The front end's frame step: start dialog, go countdown, press-start
// prompt, 3-2-1 countdown, the running HUD, game over and restart; out of
// the game the garage.
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/gameplay/hud_actions.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/arcade_controls.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"
#include "sound/sound_manager.h"
#include "ui/controls/dialog_button.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {

namespace {

constexpr float kPulsePi = 3.14159265f;
constexpr float kRaceDriveValue = 0.1f;  // the scene's fuel use factor from the race start on

// The ground's height at x between its samples (clamped to the profile).
float groundHeight(const HeightMap2d& map, float x) {
  const int32_t samples = static_cast<int32_t>(map.heights.size());
  if (samples < 2 || !(map.spacing > 0)) return samples > 0 ? map.heights[0] : 0.0f;
  const int32_t cell = std::clamp(static_cast<int32_t>(std::floor(x / map.spacing)), 0, samples - 2);
  const float t = (x - static_cast<float>(cell) * map.spacing) / map.spacing;
  return (1 - t) * map.heights[static_cast<size_t>(cell)] + t * map.heights[static_cast<size_t>(cell) + 1];
}

int32_t launchScreenShown(const jzvrender* renderer) { return renderer != nullptr ? renderer->launchScreenShown : 0; }

float wheelRadius(const b2Body* body) {
  for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
    if (fixture->GetType() == b2Shape::e_circle) return fixture->GetShape()->m_radius;
  }
  return 0;
}

// The ground's height less its dents at x (the same interpolation).
float dentedHeight(const HeightMap2d& map, float x) {
  HeightMap2d dented;
  dented.spacing = map.spacing;
  dented.heights = map.heights;
  for (size_t i = 0; i < dented.heights.size() && i < map.deformation.size(); ++i) {
    dented.heights[i] -= map.deformation[i];
  }
  return groundHeight(dented, x);
}

// A wheel sunk into the ground goes back on top of it. With a soldier (the
// mode-5 player), a wheel below the dented ground costs it its energy.
void rescueWheels(ecs::Entity* vehicle, const HeightMap2d& map, extraSoldier* soldier) {
  DualWheels* wheels = vehicle != nullptr ? vehicle->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return;
  for (WheelSet& set : wheels->sets) {
    for (int32_t i = 0; i < std::min(set.count, WheelSet::kSlots); ++i) {
      b2Body* body = set.bodies[i];
      if (body == nullptr) continue;
      const float radius = wheelRadius(body);
      const b2Vec2 position = body->GetPosition();
      const float h = groundHeight(map, position.x);
      if (position.y - radius < h) body->SetTransform(b2Vec2(position.x, h + radius + 0.01f), body->GetAngle());
      if (soldier == nullptr || body->GetPosition().y + radius >= dentedHeight(map, position.x)) continue;
      soldier->health -= 10000.0f;
      soldier->value1 -= 10000.0f;
      soldier->health = std::clamp(soldier->health, 0.0f, std::max(soldier->maxHealth, 0.0f));
    }
  }
}

void showOnly(const char* shown) {
  static constexpr const char* kPrompts[5] = {"pressstart_0", "pressstart_1", "pressstart_2", "pressstart_3",
                                              "pressstart_4"};
  for (const char* name : kPrompts) showDialog(name, shown != nullptr && std::string(name) == shown);
}

bool anyInput(const ArcadeInput& in) {
  return (in.inputLeft | in.inputRight | in.inputUpHeld | in.inputDownHeld | in.inputAction1 | in.inputAction2 |
          in.inputAction3 | in.inputAction4) != 0;
}

}  // namespace

void cMenuFrameStep::updateInGame(int32_t inGame, float dt) {
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  FrontEndRunValues& run = menu_.runValues();
  if (!scene->isPaused() && run.runClock > 0) run.runClock += dt;
  countDownRestart(*scene, dt);
  startPendingNewGame();
  prepareReadyLevel();
  menu_.pollArcadeInput();
  if (countDownGoFrames(*scene)) inGame = 1;
  if (menu_.state().levelStarted == 0) return;

  scene->updatePauseCountdown(dt);
  if (scene->player.get() != nullptr) scene->updateMeteors(dt);
  if (inGame != run.inGameLastFrame) switchInGame(inGame);
  scene->frontEndValues().oneFrameFlag = 0;
  ecs::Entity* player = scene->player.get();
  if (inGame == 0) {
    prepareGarageView(*scene);
  } else {
    stepVehiclesInGame(*scene, player, dt);
  }
  refreshOnFirstFrame();
  if (inGame == 0) {
    toggleRenderStateKey();
  } else {
    updateRunningFrame(player, dt);
  }

  const bool pausedOrOver = scene->isPaused() || menu_.gameOverShown != 0;
  if (run.startPromptState == 5) countDownToStart(*scene);
  actions_.updateShadowExtent(inGame);
  if (run.inGameLastFrame == 0) pulseLevelButtons();
  // Every frame, in game too: the floating collectables bob by it.
  pulseClock += dt;
  if (inGame != 0 && nitroSoundFrames > 0) playNitroFrame();
  logTouchState(inGame != 0 && !pausedOrOver);
  const bool touching = trackTouchToStart(pausedOrOver);
  advanceStartPrompt();
  updateStartClock(*scene, pausedOrOver);
  if (inGame != 0) return;
  updateGarage(*scene, touching, dt);
}

void cMenuFrameStep::countDownRestart(Scene& scene, float dt) {
  if (menu_.restartDelay > 0) {
    menu_.restartDelay -= dt;
    if (menu_.restartDelay < 0) restartFromFirstLevel(scene);
  }
}

void cMenuFrameStep::restartFromFirstLevel(Scene& scene) {
  menu_.restartDelay = 0;
  if (menu_.owner != nullptr) menu_.owner->stopAllSounds();
  menu_.showStartDialogPending = 1;
  menu_.sellevel2 = 1;
  menu_.stageIndex = 0;
  menu_.extratime = menu_.baseTime;
  menu_.score = 0;
  scene.run.raceTime = 0;
  scene.run.bonusTime = 0;
  scene.frontEndValues().levelClockB = 0;
  levelRebuildPending = 1;
}

void cMenuFrameStep::startPendingNewGame() {
  FrontEndRunValues& run = menu_.runValues();
  if (menu_.showStartDialogPending != 1 || run.setupStages != 3) return;
  menu_.resetPickupUpgrades();
  menu_.showStartDialogPending = 0;
  menu_.startNewGame(0, "startgamenew", 1);
  run.inGameLastFrame = 0;
  menu_.startNewGame(0, "", 0);
}

void cMenuFrameStep::prepareReadyLevel() {
  jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  if (renderer == nullptr || renderer->readiness != 1) return;
  renderer->readiness = 5;
  renderer->prepareLevel();
}

bool cMenuFrameStep::countDownGoFrames(Scene& scene) {
  FrontEndRunValues& run = menu_.runValues();
  if (run.goFrameCountdown <= 0) return false;
  --run.goFrameCountdown;
  if (run.goFrameCountdown != 0) return false;
  scene.levelFlow().levelGroup = menu_.levelGroupName;
  char group[92];
  char button[92];
  std::snprintf(group, sizeof group, "__level_select%d", menu_.tierPage);
  std::snprintf(button, sizeof button, "button%d_%03d", menu_.tierPage, menu_.sellevel2 - 1);
  menu_.outGameMenu(group, button);
  menu_.state().levelStarted = 1;
  std::printf("gooooooooo\n");
  return true;
}

void cMenuFrameStep::switchInGame(int32_t inGame) {
  for (int32_t i = 0; i <= 30; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "soldierScore%d", i);
    if (cDialogBase* label = FindDialogText(name)) label->SetVisible(false, false);
  }
  if (inGame == 0) {
    if (cManSound* sound = GetKernel()->m_manSound) {
      for (int32_t i = 0; i < sound->GetEffectSourceCount(); ++i) sound->StopSource(i);
    }
  }
  menu_.runValues().inGameLastFrame = inGame;
}

void cMenuFrameStep::prepareGarageView(Scene& scene) {
  scene.frontEndValues().garageView[0] = 0.5f;
  scene.frontEndValues().garageView[1] = 0.5f;
  scene.frontEndValues().garageView[2] = 0.0f;
  scene.frontEndValues().garageView[3] = 0.1f;
  actions_.copyTerrainExtension();
}

void cMenuFrameStep::stepAirplane(const Scene& scene, airplane1& plane, float dt) {
  const std::vector<TrackRecord>* tracks = nullptr;
  if (menu_.owner != nullptr) {
    const auto found = menu_.owner->trackTable.find(scene.stagedir);
    if (found != menu_.owner->trackTable.end()) tracks = &found->second;
  }
  const TrackRecord none;
  const bool known =
      tracks != nullptr && scene.trackIndex >= 0 && static_cast<size_t>(scene.trackIndex) < tracks->size();
  airplaneStep(plane, dt, known ? (*tracks)[static_cast<size_t>(scene.trackIndex)] : none);
}

void cMenuFrameStep::stepVehiclesInGame(Scene& scene, ecs::Entity* player, float dt) {
  const int32_t mode = modeSettings().mode;
  if (airplane1* plane = mode == 4 && player != nullptr ? player->getComponent<airplane1>() : nullptr) {
    stepAirplane(scene, *plane, dt);
  }
  menu_.updateCardTimers();
  const ecs::Entity* ground = scene.getGround(scene.groundsPart().currentGround).get();
  if (const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr) {
    extraSoldier* soldier = mode == 5 && player != nullptr ? player->getComponent<extraSoldier>() : nullptr;
    rescueWheels(player, *map, soldier);
    rescueWheels(scene.secondActor.get(), *map, nullptr);
  }
  if (!scene.isPaused() && scene.run.running) menu_.pullNearbyBodies();
}

void cMenuFrameStep::refreshOnFirstFrame() {
  if (firstFrameDone) return;
  firstFrameDone = 1;
  menu_.refreshUpgradeShop();
  menu_.refreshStatusTexts();
}

void cMenuFrameStep::toggleRenderStateKey() {
  cXKernel* kernel = GetKernel();
  cXControll* controls = kernel->m_controll;
  if (controls != nullptr && controls->GetKeyState(66) == 3 && kernel->m_d3d != nullptr) {
    if (kernel->m_d3d->GetRenderState(25) == 0) {
      kernel->m_d3d->SetRenderState(25, 1);
    } else {
      kernel->m_d3d->UnsetRenderState(25, 0);
    }
  }
}

void cMenuFrameStep::updateRunningFrame(ecs::Entity* player, float dt) {
  const jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  cXKernel* kernel = GetKernel();
  menu_.updateWorld(dt);
  menu_.updateCounters(dt);
  if (currentScene()->run.running && launchScreenShown(renderer) == 0) fireActions(menu_.runValues().input);
  if (kernel->m_manCamera != nullptr) kernel->m_manCamera->SetUp(VECTOR3{0, 1, 0});
  setShaderFloat("tree_lomb", "treeampscale", 0.5f);
  setShaderFloat("tree_torzs", "treeampscale", 0.5f);
  updateCarCondition(player);
  updateHudTexts(player);
}

void cMenuFrameStep::countDownToStart(Scene& scene) {
  FrontEndRunValues& run = menu_.runValues();
  const int32_t step = static_cast<int32_t>(run.runClock * 1.2f);
  bool ended = false;
  if (modeSettings().mode == 5) {
    if (step == 1) {
      showOnly(nullptr);
      ended = true;
    }
  } else if (step >= 1 && step <= 4) {
    static constexpr const char* kDigits[4] = {"pressstart_3", "pressstart_2", "pressstart_1", "pressstart_0"};
    showOnly(kDigits[step - 1]);
    ended = step == 4;
  } else {
    showOnly(nullptr);
  }
  // The count goes on after "GO" so that its next step hides it (also over
  // a game over); the run starts once, and a run ended meanwhile stays over.
  if (!ended || scene.run.running || scene.run.finished) return;
  startStep = 2;
  if (modeSettings().startWithMaxUpgrades != 0) menu_.maxPickupUpgrades();
  scene.frontEndValues().startFlag = 1;
  scene.run.running = true;
  scene.frontEndValues().secondRunning = 1;
  // The race start gives the fuel use its factor.
  scene.driveValues().driveValue = kRaceDriveValue;
  menuTime = 0;
}

void cMenuFrameStep::pulseLevelButtons() {
  const float scale = (std::sin(pulseClock * kPulsePi) * 0.04f + 0.96f) * 0.4f;
  if (!menu_.lastplayedlevel.empty()) {
    if (cDialogBase* button = FindDialogButton(menu_.lastplayedlevel.c_str())) button->SetScale(scale);
  }
  if (menu_.tierPage != -1 && !menu_.tierButtonNames[menu_.tierPage].empty()) {
    if (cDialogBase* button = FindDialogButton(menu_.tierButtonNames[menu_.tierPage].c_str())) button->SetScale(scale);
  }
}

void cMenuFrameStep::playNitroFrame() {
  if (menu_.owner != nullptr && !nitroSoundOn) menu_.owner->playSound("nitro", -1, 1, 0, 1.0f);
  nitroSoundOn = 1;
  if (--nitroSoundFrames == 0) {
    if (menu_.owner != nullptr) menu_.owner->stopSound("nitro");
    nitroSoundOn = 0;
  }
}

void cMenuFrameStep::logTouchState(bool inRunningGame) {
  const FrontEndRunValues& run = menu_.runValues();
  if (inRunningGame) {
    if (run.touchStartState != loggedTouchState) std::printf("touchtostart: %d \n", run.touchStartState);
    loggedTouchState = run.touchStartState;
  } else {
    loggedTouchState = -1;
  }
}

bool cMenuFrameStep::trackTouchToStart(bool pausedOrOver) {
  FrontEndRunValues& run = menu_.runValues();
  bool captured = false;
  bool touching = false;
  touchInCentre = 0;
  if (cXControll* controls = GetKernel()->m_controll) {
    for (int32_t i = 0; i < 25; ++i) {
      if (IsDialogPointerCaptured(i, true)) captured = true;
      float x = 0;
      float y = 0;
      if ((controls->GetTouchState(i) & 1) == 0 || !controls->GetTouchPosition(i, &x, &y)) continue;
      touching = true;
      if (!pausedOrOver && x >= 0.1f && x <= 0.9f && y >= 0.2f && y <= 0.7f) touchInCentre = 1;
    }
  }
  if (!captured) {
    if (run.touchStartState == 1 && !touching) {
      run.touchStartState = 2;
    } else if (run.touchStartState == 2 && touching) {
      run.touchStartState = 3;
    } else if (run.touchStartState == 3 && !touching) {
      run.touchStartState = 0;
    }
  }
  return touching;
}

void cMenuFrameStep::advanceStartPrompt() {
  FrontEndRunValues& run = menu_.runValues();
  const jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  if (run.startPromptState == 1 && launchScreenShown(renderer) == 0) {
    run.startPromptState = 2;
  } else if (run.startPromptState == 2) {
    run.startPromptState = 3;
    showOnly("pressstart_4");
    if (cDialogBase* prompt = FindDialog("pressstart_4")) DialogEffects().AddPulse(prompt, 3.0f, 3.05f, false);
  } else if (run.startPromptState == 3 && anyInput(run.input)) {
    run.startPromptState = 5;
    run.runClock = 0;
  }
}

void cMenuFrameStep::updateStartClock(const Scene& scene, bool pausedOrOver) {
  FrontEndRunValues& run = menu_.runValues();
  cXClock* clock = GetKernel()->m_clock;
  if (!pausedOrOver && run.touchStartState == 0) {
    touchStarted = 1;
    if (clock != nullptr) clock->SetCountdownState(11, 3);
    if (run.runClock == 0) run.runClock = 0.01f;
  } else if (clock != nullptr) {
    clock->SetCountdownState(11, 2);
  }
  if (scene.isPaused() && clock != nullptr) clock->SetCountdownState(11, 2);
}

void cMenuFrameStep::updateGarage(Scene& scene, bool touching, float dt) {
  if (carChangePending != 0) {
    if (chosenCar != menu_.selectedCar && chosenCar >= 0 &&
        chosenCar < static_cast<int32_t>(menu_.carTable().carNames.size())) {
      menu_.selectedCar = chosenCar;
      menu_.carName = menu_.carTable().carNames[static_cast<size_t>(chosenCar)];
      menu_.runValues().lastselmesh = chosenCar;
      menu_.saveGame();
      menu_.onCarChanged();
      scene.currentCar = chosenCar;
    }
    carChangePending = 0;
  }
  menuTime += dt;
  if (!touching) menu_.saveGame();
  if (menu_.gfxQuality != lastGfxQuality) {
    lastGfxQuality = menu_.gfxQuality;
    menu_.loadShaders();
  }
  actions_.updateGarageShadow();
  spriteManagerValue = 0;
}

void cMenuFrameStep::updateCarCondition(ecs::Entity* player) {
  if (player == nullptr) return;
  CarInfo* info = player->getComponent<CarInfo>();
  DualWheels* wheels = player->getComponent<DualWheels>();
  if (info == nullptr || wheels == nullptr) return;
  float* values[5] = {&info->condition, &wheels->sets[0].wheelState[0], &wheels->sets[0].wheelState[1],
                      &wheels->sets[1].wheelState[0], &wheels->sets[1].wheelState[1]};
  float lowest = *values[0];
  for (float* value : values) lowest = std::min(lowest, *value);
  menu_.carCondition = std::floor(lowest * 100);
  for (float* value : values) *value = std::max(*value, 0.2f);
}

void cMenuFrameStep::updateHudTexts(ecs::Entity* player) {
  Scene* scene = currentScene();
  const int32_t mode = modeSettings().mode;
  char text[92];
  if (mode != 4 && mode != 7) {
    const double left = std::max(0.0, scene->ruleValues().timeLimit - scene->run.raceTime);
    if (left == 0) {
      std::snprintf(text, sizeof text, "--:--");
    } else {
      const int32_t whole = static_cast<int32_t>(left);
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole / 60, whole % 60,
                    static_cast<int32_t>(left * 100) % 100);
    }
    setLabelText("ingame_time_level_text", text);
  }
  const int32_t points = static_cast<int32_t>(menu_.score);
  std::snprintf(text, sizeof text, "YOUR SCORE\n%d", points);
  setLabelText("ingame_score_level_text", text);
  if (cVariableTable* variables = GetKernel()->m_variableTable) {
    variables->Get("miniGameModeScore")->SetInt(points);
    variables->Get("miniGameID")->SetInt(mode);
  }
  if (mode == 2 || mode == 3) {
    std::snprintf(text, sizeof text, "YOUR STAR\n%d", menu_.n_star);
    setLabelText("ingame_coin_level_text", text);
    if (mode == 3) {
      std::snprintf(text, sizeof text, "YOUR BOX\n%d", boxCount);
      setLabelText("ingame_pbox_level_text", text);
    }
    updateCardCounts();
  }
  if (mode == 4) {
    setLabelNumber("shoot1_text1", boxCount);
    const extraSoldier* soldier = player != nullptr ? player->getComponent<extraSoldier>() : nullptr;
    std::snprintf(text, sizeof text, "ENERGY\n%d", soldier != nullptr ? static_cast<int32_t>(soldier->health) : 0);
    setLabelText("ingame_time_level_text", text);
  }
  const jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  // The stage is the last entered track segment, from its entry to its exit.
  float start = 0.0f;
  float end = 0.0f;
  if (renderer != nullptr) renderer->segmentEntryExit(&start, &end);
  int32_t length = static_cast<int32_t>(end - start);
  if (length == 0) length = 1;
  const RigidBody* body = player != nullptr ? player->getComponent<RigidBody>() : nullptr;
  const float x =
      body != nullptr && !body->bodies.empty() && body->bodies[0] != nullptr ? body->bodies[0]->GetPosition().x : 0;
  stageProgress = (x - start) / static_cast<float>(length);
  // Past the exit (or before the segments know it) the next stage is here,
  // not a negative distance away.
  std::snprintf(text, sizeof text, "STAGE: %d | NEXT STAGE: %d M", menu_.stageIndex + 1,
                std::max(0, length - static_cast<int32_t>(x - start)));
  setLabelText("chkpnt_txt", text);
}

void cMenuFrameStep::updateCardCounts() {
  const int32_t s = menu_.stageIndex;
  int32_t costs[6];
  if (modeSettings().mode == 2) {
    costs[0] = 50 * s + 500;
    costs[1] = s == 0 ? 10 : 50 * s + 50;
    costs[2] = costs[3] = costs[4] = 50 * s + 100;
    costs[5] = 50 * s + 200;
  } else {
    costs[0] = 200 * s + 500;
    costs[1] = s == 0 ? 10 : 0;
    costs[2] = costs[4] = 200 * s + 100;
    costs[3] = 0;
    costs[5] = 200 * s + 1000;
  }
  bool changed = false;
  for (int32_t k = 0; k < 6; ++k) {
    menu_.runValues().cardCost[k] = costs[k];
    if (costs[k] != 0) menu_.cardActions().cardCounts[k] = menu_.n_star / costs[k];
    if (menu_.cardActions().cardCounts[k] != lastCardCounts[k]) changed = true;
    lastCardCounts[k] = menu_.cardActions().cardCounts[k];
  }
  if (changed) menu_.refreshCardButtons();
}

void cMenuFrameStep::fireActions(const ArcadeInput& input) {
  Scene* scene = currentScene();
  switch (modeSettings().mode) {
    case 1:
      if (input.inputAction1 && scene->frontEndValues().shootReady[4]) menu_.fireShootButton("shoot4_button");
      if (input.inputAction2 && scene->frontEndValues().shootReady[1]) menu_.fireShootButton("shoot1_button");
      if (input.inputAction3 && scene->frontEndValues().shootReady[3]) menu_.fireShootButton("shoot3_button");
      if (input.inputAction4 && scene->frontEndValues().shootReady[2]) menu_.fireShootButton("shoot2_button");
      break;
    case 2:
    case 3:
    case 6:
    case 7: {
      // Modes 3 and 6 have no second card; mode 2's friction and mode 7's
      // fuel and boost are card uses of the step's own.
      const int32_t mode = modeSettings().mode;
      if (input.inputAction1) {
        if (mode == 7) {
          actions_.useFuelCard();
        } else {
          menu_.useCard(0);
        }
      }
      if (input.inputAction2 && mode == 2) actions_.useFrictionCard();
      if (input.inputAction2 && mode == 7) actions_.useBoostCard();
      if (input.inputAction3) menu_.useCard(1);
      if (input.inputAction4) menu_.useCard(5);
      break;
    }
    case 4:
      if (input.inputAction1 && boxCount > 0) {
        menu_.startBombRun(0);
        scene->frontEndValues().shootCooldown[2] = 0.2f;
        scene->frontEndValues().shootReady[1] = 0;
        menu_.refreshCardButtons();
        --boxCount;
      }
      break;
    case 5:
      if (input.inputAction1) menu_.fireDoubleBullet(0);
      if (input.inputAction2 && menu_.cardActions().cardTimers[1] <= 0) {
        menu_.cardActions().cardTimers[1] = 1.0f;
        scene->frontEndValues().shootReady[2] = 0;
        menu_.refreshCardButtons();
      }
      break;
    default: break;
  }
}

}  // namespace zqv
