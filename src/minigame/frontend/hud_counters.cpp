// The HUD's counters: coins and nitro, the zombie alarm and the status
// label.
#include <box2d/b2_body.h>

#include <algorithm>
#include <cstdio>

#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

namespace {

float playerX(ecs::Entity* player) {
  const RigidBody* body = player != nullptr ? player->getComponent<RigidBody>() : nullptr;
  if (body == nullptr || body->bodies.empty() || body->bodies[0] == nullptr) return 0;
  return body->bodies[0]->GetPosition().x;
}

}  // namespace

void cMenuHudCounters::updateCounters(float dt) {
  Scene* scene = currentScene();
  ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  const int32_t mode = modeSettings().mode;
  if (player != nullptr) {
    if (CarInfo* info = player->getComponent<CarInfo>()) {
      const int32_t coins = info->coins;
      const int32_t stars = info->stars;
      info->coins = 0;
      info->stars = 0;
      menu_.n_coin += coins * menu_.n_doublebonus;
      menu_.n_star += stars * menu_.n_doublebonus;
      Fuel* fuel = player->getComponent<Fuel>();
      if (mode == 4 && stars != 0 && fuel != nullptr) {
        fuel->amount = std::max(std::min(fuel->amount + 0.08, fuel->capacity), 0.0);
      }
    }
  }
  if (menu_.runValues().inGameLastFrame != 0) {
    if (mode == 1 && scene != nullptr && scene->run.running && !scene->isPaused()) {
      // The alarm fires in one frame only: its arming is used up.
      alarmState = 0;
      if (scene->frontEndValues().zombieAlarmArmed != 0 && player != nullptr &&
          playerX(player) >= scene->frontEndValues().zombieAlarmX - 100.0f) {
        scene->frontEndValues().zombieAlarmArmed = 0;
        alarmState = 1;
      }
      if (alarmState != alarmStateBefore && alarmState != 0) {
        alarmCountdown = 2.0f;
        showDialog("100meter_window", true);
        if (menu_.owner != nullptr) menu_.owner->playSound("zombie_alarm", -1, 0, 0, 1.0f);
      }
      alarmStateBefore = alarmState;
      if (alarmCountdown > 0) {
        alarmCountdown -= dt;
        if (alarmCountdown < 0) {
          alarmCountdown = 0;
          showDialog("100meter_window", false);
        }
      }
    }
    if (const Nitro* nitro = player != nullptr ? player->getComponent<Nitro>() : nullptr) {
      const int32_t count = std::max(nitro->charges + (nitro->amount > 0 ? 1 : 0), 0);
      if (count != lastNitroShown) {
        setLabelNumber("nitro_value", count);
        lastNitroShown = count;
      }
    }
  }
  if (menu_.n_coin != lastCoinShown) {
    char text[92];
    formatGrouped(text, menu_.n_coin);
    setLabelText("coin_text", text);
    lastCoinShown = menu_.n_coin;
  }
  lastStarSeen = menu_.n_star;
}

void cMenuHudCounters::refreshStatusText() {
  char text[92];
  std::snprintf(text, sizeof text, "COMPLETED\nLEVELS: %d", 0);
  setLabelText("ingame_status2_text", text);
  updateCounters(0);
}

}  // namespace zqv
