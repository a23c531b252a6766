// The timed power-ups: what each type does when it starts, the picture and
// the bar that show it, and the two types whose end changes the run.
#include "minigame/components/object_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

namespace {

// The power-up types 1..16 by name, also their pictures.
const char* const kPowerUpNames[17] = {
    "",       "x2points", "+5sTime", "+20Energy", "maxEnergy", "rocketReload", "doubleRocket",  "gunReload", "shield",
    "+1000P", "+2000P",   "+5000P",  "x2gun",     "+20Speed",  "happyEnd",     "carpetBombing", "earthquake"};

extraSoldier* playerEnergy() {
  ecs::Entity* player = currentScene() != nullptr ? currentScene()->player.get() : nullptr;
  return player != nullptr ? player->getComponent<extraSoldier>() : nullptr;
}

}  // namespace

void PowerUpSlot::start(int32_t powerUpType) {
  type = powerUpType;
  Scene* scene = currentScene();
  antMenu* menu = currentFrontEnd();
  switch (powerUpType) {
    case 1: duration = 20.0f; break;
    case 2:
      if (scene != nullptr) {
        if (scene->run.running) scene->run.raceTime -= 5.0;
        if (scene->run.bonusActive) scene->run.bonusTime -= 5.0;
        if (scene->run.raceTime < 0) scene->run.raceTime = 0;
      }
      break;
    case 3:
      if (extraSoldier* energy = playerEnergy(); energy != nullptr) {
        energy->health *= 1.2f;
        energy->value6 = 1;  // the HUD's update flag
      }
      break;
    case 4:
      if (extraSoldier* energy = playerEnergy(); energy != nullptr) {
        energy->health = energy->maxHealth;
        energy->value6 = 1;
      }
      break;
    case 5:
      if (menu != nullptr) menu->onCardReady(1);
      break;
    case 6:
    case 12: doubled = 1; break;
    case 7:
      if (menu != nullptr) menu->onCardReady(3);
      break;
    case 8: duration = 10.0f; break;
    case 9:
    case 10:
    case 11:
      if (menu != nullptr) menu->n_coin += powerUpType == 9 ? 1000 : (powerUpType == 10 ? 2000 : 5000);
      break;
    case 13:
      duration = 10.0f;
      if (scene != nullptr) scene->frontEndValues().speedFactor = 3.0f;
      break;
    case 14: duration = 2.5f; break;
    case 15:
      if (menu != nullptr) menu->runAction(PlayedCard{"bombRocket", 0, 100});
      break;
    default: break;
  }
  if (powerUpType < 1 || powerUpType > 16) return;
  setImageTexture("powerapp_pic", kPowerUpNames[powerUpType]);
  showDialog("ingame_powerapp_bar", true);
  barTime = 3.0f;
}

void PowerUpSlot::finish() {
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  if (type == 13) {
    scene->frontEndValues().speedFactor = 1.0f;
  } else if (type == 14) {
    if (ecs::Entity* player = scene->player.get()) {
      if (CarInfo* info = player->getComponent<CarInfo>()) info->finished = 1;
    }
    scene->enemyUpkeep().levelOver = 1;
    scene->enemyUpkeep().levelWon = 0;
  }
}

}  // namespace zqv
