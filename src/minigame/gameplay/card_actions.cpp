// The action inputs of a run: mode 1's four weapons, mode 5's double gun and
// the card uses (nitro, jump, friction, road) with the timers that shape the
// car's grip and jumps, and the HUD's card buttons that show them.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>

#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/gameplay/card_ground.h"
#include "minigame/gameplay/hud_actions.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/systems/game_control_system.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// The scene's cooldown of a shoot slot (1..7); another slot prints the
// guarded array's message and uses slot 1.
float& shootCooldownOf(Scene& scene, int32_t slot) {
  if (slot < 1 || slot > 7) {
    std::printf("ERROR fixarray[index] \n");
    slot = 1;
  }
  return scene.frontEndValues().shootCooldown[slot];
}

ecs::Entity* cardPlayerCar() { return currentScene() != nullptr ? currentScene()->player.get() : nullptr; }

void raiseCardTrigger(int32_t index) {
  if (currentGame() != nullptr && currentGame()->gameControl) currentGame()->gameControl->trigger(index);
}

void playCardSound(antMenu& menu, const char* name) { menu.actorSounds().play(menu, name, -1, 0, 0, 1.0f); }

// Any wheel contact counter of the player's vehicle above 0.
bool cardPlayerOnGround() {
  ecs::Entity* car = cardPlayerCar();
  const DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return false;
  const int32_t perSet = wheels->wheelsPerSet == 4 ? 4 : 2;
  for (const WheelSet& set : wheels->sets) {
    for (int32_t k = 0; k < perSet; ++k) {
      if (set.contacts[k] > 0) return true;
    }
  }
  return false;
}

void setCardFriction(float value) {
  ecs::Entity* car = cardPlayerCar();
  if (carFriction* friction = car != nullptr ? car->getComponent<carFriction>() : nullptr; friction != nullptr) {
    friction->current = value;
  }
}

void restoreCardFriction() {
  ecs::Entity* car = cardPlayerCar();
  if (carFriction* friction = car != nullptr ? car->getComponent<carFriction>() : nullptr; friction != nullptr) {
    friction->current = friction->base;
  }
}

// Counts a running timer down; true in the frame it runs out (then 0).
bool countCardTimer(float& timer, float dt) {
  timer -= dt;
  if (timer >= 0) return false;
  timer = 0;
  return true;
}

}  // namespace

void cMenuCardActions::fireShootButton(const char* name) {
  Scene* scene = currentScene();
  if (scene == nullptr || !scene->run.running || modeSettings().mode != 1) return;
  const std::string button = name != nullptr ? name : "";
  if (scene->frontEndValues().shootReady[1] != 0 && button == "shoot1_button") {
    PowerUpSlot& doubleRocket = menu_.powerUpSlots[6];
    const bool twice = doubleRocket.duration > 0 || doubleRocket.doubled != 0;
    doubleRocket.doubled = 0;
    menu_.runAction(PlayedCard{twice ? "simpleRocket2x" : "simpleRocket", 0, 100});
    shootCooldownOf(*scene, 1) = menu_.weaponValue(3);
    scene->frontEndValues().shootReady[1] = 0;
  }
  if (scene->frontEndValues().shootReady[2] != 0 && button == "shoot2_button") {
    menu_.runAction(PlayedCard{"simpleBullet", 0, 100});
    shootCooldownOf(*scene, 2) = menu_.weaponValue(2);
    scene->frontEndValues().shootReady[2] = 0;
  }
  if (scene->frontEndValues().shootReady[3] != 0 && button == "shoot3_button") {
    menu_.runAction(PlayedCard{"simpleGun", 0, 100});
    shootCooldownOf(*scene, 3) = menu_.weaponValue(4);
    scene->frontEndValues().shootReady[3] = 0;
  }
  if (scene->frontEndValues().shootReady[4] != 0 && button == "shoot4_button") {
    menu_.runAction(PlayedCard{"repcsi_bomb", 0, 100});
    shootCooldownOf(*scene, 4) = 55.0f;
    scene->frontEndValues().shootReady[4] = 0;
  }
}

void cMenuCardActions::fireDoubleBullet(int32_t which) {
  Scene* scene = currentScene();
  if (which != 0 || scene == nullptr || !scene->run.running || modeSettings().mode != 5) return;
  if (shootCooldownOf(*scene, 2) > 0) return;
  menu_.runAction(PlayedCard{"doubleBullet2", 0, 100});
  menu_.delayedCalls.arm(3, 0.5f, [this] { fireSecondDoubleBullet(); });
  shootCooldownOf(*scene, 2) = 0.2f;
  scene->frontEndValues().shootReady[1] = 0;
  refreshCardButtons();
}

void cMenuCardActions::fireSecondDoubleBullet() { menu_.runAction(PlayedCard{"doubleBullet1", 0, 100}); }

void cMenuCardActions::onCardReady(int32_t slot) {
  Scene* scene = currentScene();
  if (scene != nullptr && slot >= 1 && slot <= 6) scene->frontEndValues().shootReady[slot] = 1;
  const int32_t mode = modeSettings().mode;
  if (mode == 4 || mode == 5) refreshCardButtons();
  playCardSound(menu_, "card_up");
  if (scene != nullptr) shootCooldownOf(*scene, slot) = 0;
}

void cMenuCardActions::clearShootReady(int32_t slot) {
  if (currentScene() != nullptr && slot >= 1 && slot <= 6) currentScene()->frontEndValues().shootReady[slot] = 0;
}

void cMenuCardActions::useCard(int32_t slot) {
  if (slot != 0 && slot != 1 && slot != 3 && slot != 5) return;
  const bool mode7 = modeSettings().mode == 7;
  // Mode 7 pays jumps and roads with fuel, never with a card.
  const bool paysFuel = mode7 && (slot == 1 || slot == 5);
  if (cardCounts[slot] < 1 || cardTimers[slot] > 0) return;
  const int32_t cost = menu_.runValues().cardCost[slot];
  if (paysFuel) {
    ecs::Entity* car = cardPlayerCar();
    if (Fuel* fuel = car != nullptr ? car->getComponent<Fuel>() : nullptr; fuel != nullptr) {
      fuel->amount -= fuel->capacity * cost / 100.0;
    }
  } else {
    --cardCounts[slot];
    menu_.n_star -= cost;
  }
  switch (slot) {
    case 0: cardTimers[0] = 2.3f; break;
    case 1:
      cardTimers[1] = 1.0f;
      playCardSound(menu_, "jump");
      break;
    case 3:
      cardTimers[3] = 5.0f;
      setCardFriction(5.99f);
      break;
    case 5:
      cardTimers[5] = 1.0f;
      flattenRoadAhead();
      playCardSound(menu_, "bobcat");
      break;
    default: break;
  }
  refreshCardButtons();
}

void cMenuCardActions::flattenRoadAhead() {
  ecs::Entity* car = cardPlayerCar();
  const RigidBody* rigid = car != nullptr ? car->getComponent<RigidBody>() : nullptr;
  if (cardGround == nullptr || rigid == nullptr || rigid->bodies.empty() || rigid->bodies[0] == nullptr) return;
  const b2Vec2 at = rigid->bodies[0]->GetPosition();
  const int32_t mode = modeSettings().mode;
  const int32_t behind = static_cast<int32_t>(std::floor(at.x - 2.0f));
  cardGround->spawnGroundDust(behind, at.y, 2.0f, 80.0f);
  for (int i = 0; i < 5; ++i) {
    if (mode == 7) {
      cardGround->smoothGround(static_cast<int32_t>(std::floor(at.x + 2.0f)), 30.0f, 0.27f);
    } else {
      cardGround->flattenGround(behind, 80.0f, mode == 3 ? 0.8f : 1.0f);
    }
  }
}

void cMenuCardActions::updateCardTimers() {
  const int32_t mode = modeSettings().mode;
  if (mode != 2 && mode != 3 && mode != 5 && mode != 7) return;
  Scene* scene = currentScene();
  if (scene != nullptr && scene->isPaused()) return;
  const float dt = menu_.owner != nullptr ? static_cast<float>(menu_.owner->frameTime) : 1.0f / 60.0f;
  const bool onGround = cardPlayerOnGround();
  if (cardTimers[3] > 0) {
    setCardFriction(5.99f);
    if (countCardTimer(cardTimers[3], dt)) {
      restoreCardFriction();
      refreshCardButtons();
    }
  }
  if (mode == 3) setCardFriction(1.5f);
  if (cardTimers[5] > 0 && countCardTimer(cardTimers[5], dt)) refreshCardButtons();
  if (cardTimers[0] > 0) {
    if (onGround) {
      raiseCardTrigger(0);
      if (mode == 7 && cardTimers[kBoostTimer] <= 0) {
        if (scene != nullptr) scene->frontEndValues().boostValue = 2.0f;
        setCardFriction(2.2f);
      }
    }
    if (countCardTimer(cardTimers[0], dt)) {
      if (scene != nullptr) scene->frontEndValues().cardZeroEnded = 1;
      if (mode == 7) {
        menu_.runValues().mode7Relaunch = 1;
        onCardReady(1);
      }
      refreshCardButtons();
    }
  }
  if (cardTimers[1] > 0) {
    if (onGround) {
      raiseCardTrigger(3);
      cardTimers[kLandingTimer] = 0.2f;
      cardTimers[1] = 0;
      refreshCardButtons();
    } else if (countCardTimer(cardTimers[1], dt)) {
      refreshCardButtons();
    }
  }
  if (cardTimers[kLandingTimer] > 0) countCardTimer(cardTimers[kLandingTimer], dt);
  if (cardTimers[kBoostTimer] > 0 && countCardTimer(cardTimers[kBoostTimer], dt)) {
    if (mode == 7) {
      menu_.runValues().mode7Relaunch = 1;
      if (scene != nullptr) scene->frontEndValues().secondBoostValue = 1.0f;
      onCardReady(4);
    }
    refreshCardButtons();
  }
  if (menu_.runValues().mode7Relaunch == 1 && cardTimers[kBoostTimer] <= 0 && cardTimers[0] <= 0) {
    if (scene != nullptr) scene->frontEndValues().boostValue = 1.0f;
    setCardFriction(0.3f);
    menu_.runValues().mode7Relaunch = 0;
  }
}

void cMenuCardActions::refreshCardButtons() {
  const int32_t mode = modeSettings().mode;
  if (mode == 6) return;
  const int32_t* costs = menu_.runValues().cardCost;
  if (mode != 4 && mode != 5) {
    const struct {
      const char* label;
      int32_t slot;
    } labels[] = {{"shoot1_text1", 0}, {"shoot2_text1", 1}, {"shoot4_text1", 3}, {"shoot6_text1", 5}};
    for (const auto& label : labels) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", costs[label.slot]);
      if (FindDialog(label.label) != nullptr) setLabelText(label.label, text);
    }
  }
  float d = 0;
  for (const char* name : {"card01_button_window", "card02_button_window", "card04_button_window"}) {
    if (cDialogBase* button = FindDialog(name); button != nullptr) {
      const sDialogRect rect = button->GetRect(false);
      d = rect.bottom - rect.top;
      break;
    }
  }
  const float grown = 1.0f + 0.3f * d;
  const float shrunk = 1.0f + 0.76f * d;
  Scene* scene = currentScene();
  const float card0Timer =
      (mode == 4 || mode == 5) ? (scene != nullptr ? scene->frontEndValues().shootCooldown[2] : 0.0f) : cardTimers[0];
  const struct {
    const char* name;
    float timer;
    int32_t slot;
  } buttons[] = {{"card01_button_window", card0Timer, 0},
                 {"card02_button_window", cardTimers[1], 1},
                 {"card04_button_window", mode == 7 ? cardTimers[kBoostTimer] : cardTimers[3], 3},
                 {"card06_button_window", cardTimers[5], 5}};
  for (const auto& entry : buttons) {
    cDialogBase* button = FindDialog(entry.name);
    if (button == nullptr) continue;
    const float target = entry.timer > 0 ? grown : (cardCounts[entry.slot] > 0 ? 1.0f : shrunk);
    DialogEffects().AddDimension(button, button->GetDimensionRect().left, target, false);
  }
}

}  // namespace zqv
