#include "minigame/game_object/menu_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/kernel.h"
#include "kernel/random.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"
#include "minigame/systems/sound_system.h"
#include "minigame/world/jzvrender.h"
#include "online/score_board.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "ui/dialog_callbacks.h"

namespace zqv {

namespace {

constexpr const char* kGameSourceFile = "src/minigame/game_object/menu_state.cpp";

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

// Clears the run's running flag and, unless it has finished, its bonus.
void stopRun() {
  if (currentScene() == nullptr) return;
  currentScene()->run.running = false;
  if (!currentScene()->run.finished) currentScene()->run.bonusActive = false;
}

void enterLevel(const std::string& control) {
  Kocsi3D* game = currentGame();
  if (game == nullptr || !game->onLevelButton(control)) return;
  std::printf("return task_type(&MenuState::ingameMenu)\n");
  game->setScoreID();
  stopRun();
}

// Every effect source, never the music.
template <class F>
void forEachEffectSource(F&& act) {
  cManSound* sound = currentGame() != nullptr ? currentGame()->services.sound : nullptr;
  if (sound == nullptr) return;
  for (int32_t i = 0; i < sound->GetEffectSourceCount(); ++i) act(sound, i);
}

// The front end's level seed into the random generator, the level's
// objects (not after a game over's countdown) and its time limit.
void reseedLevel(Scene& scene, antMenu& frontEnd) {
  frontEnd.updateLevelSeed();
  SetRandomSeed(static_cast<uint32_t>(frontEnd.levelSeed));
  if (!frontEnd.state().afterGameOver) {
    scene.regenerateLevel(static_cast<uint32_t>(frontEnd.levelSeed), (frontEnd.trackLength + 50) / 100,
                          frontEnd.difficultyFactor());
  }
  scene.ruleValues().timeLimit = frontEnd.levelTimeLimit(frontEnd.currentTier(), frontEnd.sellevel2);
}

}  // namespace

uint32_t levelSeedOf(const std::string& group) {
  uint32_t h = 4181;
  for (unsigned char c : group + "0") h = h * 33u + c;
  return h;
}

void MenuState::outGameMenu(std::string dialog, std::string control) {
  if (dialog.find("__level_select") != std::string::npos) {
    enterLevel(control);
  } else if (dialog == "tier_select_dialog2") {
  } else if (dialog == "upgrade_index") {
    char* end = nullptr;
    const long index = std::strtol(control.c_str(), &end, 10);
    const int32_t value = end != control.c_str() ? static_cast<int32_t>(index) : -10;
    if (value >= 0 && currentGame() != nullptr) currentGame()->applyCurrentCarRow();
  }
}

void MenuState::ingameMenu(std::string dialog, std::string control) {
  Kocsi3D* game = currentGame();
  if (game == nullptr) return;
  if (isOneOf(control,
              {"ingame_acc", "ingame_brake", "ingame_lowrider", "pause_button", "ingame_turbo", "ingame_jump"})) {
    game->onGameButton(control);
  } else if (control == "turbo") {
    game->onGameButton("ingame_turbo");
  } else if (isOneOf(control, {"lanechange", "ingame_pause_button"})) {
  } else if (isOneOf(control, {"restart", "restart2", "restart_button", "game_over_restart_button",
                               "gameover_restart_button", "ingame_pause_restart_button"})) {
    stopRun();
    game->onGameButton("ingame_pause_dialog_restart");
  } else if (isOneOf(control, {"continue_button", "ingame_pause_resume_button"})) {
    game->onGameButton("ingame_pause_dialog_resume");
  } else if (isOneOf(control, {"quit_race", "quit_button", "quit2_button", "levelcompleted_quit_button",
                               "levelcompleted_quit2_button", "levelcompleted_menu_button", "ingame_pause_menu_button",
                               "gameover_quit_button", "gameover_quit2_button", "gameover_skip_button",
                               "game_over_menu_button"})) {
    if (game->frontEnd != nullptr) game->frontEnd->frameStep().restartMarker = 0;
    if (game->renderer != nullptr) game->renderer->tearDownLevel(0);
    forEachEffectSource([](cManSound* sound, int32_t i) { sound->StopSource(i); });
    RunDialogCallback("back2menu");
    std::printf("return task_type(&MenuState::outGameMenu)\n");
  } else if (dialog.find("__level_select") != std::string::npos) {
    if (game->renderer != nullptr) game->renderer->tearDownLevel(0);
    enterLevel(control);
  }
}

bool Kocsi3D::onGameButton(const std::string& control) {
  Scene* scene = currentScene();
  if (control == "ingame_pause_dialog_resume") {
    forEachEffectSource([](cManSound* sound, int32_t i) { sound->ResumeSource(i); });
    if (scene != nullptr) scene->setPaused(false);
    return false;
  }
  if (control == "pause_button") {
    if (scene != nullptr) scene->setPaused(true);
    forEachEffectSource([](cManSound* sound, int32_t i) { sound->PauseSource(i); });
    return true;
  }
  if (isOneOf(control, {"ingame_pause_dialog_garage", "game_over_garage", "levelcompleted_garage"})) {
    if (scene != nullptr) scene->finishGame();
    if (soundSystem && world) soundSystem->stopWorldSounds(world.get());
    forEachEffectSource([](cManSound* sound, int32_t i) { sound->StopSource(i); });
    if (services.sound != nullptr) {
      if (cSoundMusic* music = services.sound->GetMusic()) music->Play("music/demo/theme", 1);
    }
    return true;
  }
  if (control == "ingame_pause_dialog_restart") {
    if (frontEnd != nullptr) frontEnd->frameStep().restartMarker = 1;
    forEachEffectSource([](cManSound* sound, int32_t i) { sound->StopSource(i); });
    if (scene == nullptr) return false;
    if (!scene->run.finished) gameOver(-1);
    scene->setPaused(false);
    stopRun();
    scene->finishGame();
    if (soundSystem && world) soundSystem->stopWorldSounds(world.get());
    scene->removeRockets();
    scene->removeLevelEntities();
    scene->setPaused(false);
    if (frontEnd != nullptr) frontEnd->resetgame(1);
    LoadGhostTrack();
    if (frontEnd != nullptr) reseedLevel(*scene, *frontEnd);
    ensureLevelTime();
    scene->restartLevel();
    return false;
  }
  if (isOneOf(control, {"ingame_position", "levelcompleted_nextlevel"})) return true;
  int32_t trigger = -1;
  if (isOneOf(control, {"ingame_brake", "ingame_extraBrake"})) trigger = 2;
  if (control == "ingame_acc") trigger = 1;
  if (control == "ingame_turbo") trigger = 0;
  if (isOneOf(control, {"ingame_jump", "ingame_lowrider"})) {
    trigger = 3;
    if (frontEnd != nullptr) frontEnd->frameStep().jumpPressed = 1;
  }
  if (trigger >= 0 && gameControl) gameControl->trigger(trigger);
  return false;
}

bool Kocsi3D::onLevelButton(const std::string& control) {
  if (control.size() <= 6 || control.compare(0, 6, "button") != 0) return false;
  Scene* scene = currentScene();
  if (scene == nullptr) return false;
  const std::string group = scene->levelFlow().levelGroup;
  std::printf("%s %d %d  %s\n", control.c_str(), 0, 0, group.c_str());
  std::vector<LevelRecord>& levels = getLevelGroup(group);
  std::printf("lock: %s %d  level:%d\n", group.c_str(), levels.empty() ? 0 : levels[0].locked, 0);
  // A locked level starts all the same.
  scene->setLevelGroup(group);
  scene->removeRockets();
  scene->removeLevelEntities();
  scene->levelFlow().levelIndex = 0;
  const uint32_t seed = group.compare(0, 6, "quick_") == 0 ? static_cast<uint32_t>(NextRandom()) : levelSeedOf(group);
  std::vector<LevelRecord>& records = getLevelGroup(group);
  if (!records.empty()) records[0].seed = static_cast<int32_t>(seed);
  if (frontEnd != nullptr) {
    frontEnd->frameStep().groupSeeds[0] = frontEnd->frameStep().groupSeeds[1] = static_cast<int32_t>(seed);
    reseedLevel(*scene, *frontEnd);
  }
  LoadGhostTrack();
  ensureLevelTime();
  if (LevelGroupRecord* record = getGroupValue(group)) record->currentLevel = 0;
  if (scene->player.get() != nullptr) scene->dropCarAt(scene->player, scene->playerStartX);
  scene->restartLevel();
  scene->setPaused(false);
  // The level's world: its models load in the background and the front end
  // prepares it once they are in. Without the kernel's services there is
  // nothing to load into.
  if (renderer != nullptr && hasServices() != 0) renderer->startLevel();
  InitExtRender();
  return true;
}

void Kocsi3D::InitExtRender() {
  if (state.extRenderDone) return;
  state.extRenderDone = true;
  std::printf("%s %s \n", kGameSourceFile, "Kocsi3D::InitExtRender");
}

void Kocsi3D::setScoreID() {
  const int32_t id = frontEnd != nullptr ? frontEnd->scoreId() : 0;
  std::printf("setScoreID %d \n", id);
  scoreBoardId = id;
  cxScoreBoard* board = GetKernel()->m_scoreBoard;
  if (board != nullptr && id >= 0 && id < board->GetBoardCount()) board->SetCurrentBoard(id);
}

LevelRecord* Kocsi3D::ensureLevelTime() {
  if (currentScene() == nullptr) return nullptr;
  LevelRecord* record = getLevelRecord(currentScene()->levelFlow().levelGroup,
                                       static_cast<uint32_t>(currentScene()->levelFlow().levelIndex));
  if (record != nullptr && record->timeLimit <= 0)
    record->timeLimit = static_cast<float>(currentScene()->ruleValues().timeLimit);
  return record;
}

void Kocsi3D::applyCurrentCarRow() {
  if (currentScene() != nullptr) currentScene()->applyCarDefinition(currentScene()->currentCar);
}

int32_t Kocsi3D::prepareTrack() {
  int32_t result = 0;
  if (frontEnd == nullptr || currentScene() == nullptr) return result;
  frontEnd->updateLevelSeed();
  SetRandomSeed(static_cast<uint32_t>(frontEnd->levelSeed));
  frontEnd->computeTrackLength();
  const int32_t length = frontEnd->trackLength;
  currentScene()->extendTerrain(static_cast<uint32_t>(frontEnd->levelSeed), (length + 50) / 100,
                                frontEnd->difficultyFactor(), length, &result);
  return result;
}

}  // namespace zqv
