// The in-game step's card uses of modes 2 and 7, the terrain extension's
// copy, and the world shadow map of the garage.
#include "minigame/gameplay/hud_actions.h"

#include <cstdio>

#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/render/shadow_map.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

namespace {

// Spends the percentage of the player's fuel maximum.
void spendFuel(ecs::Entity* player, int32_t percent) {
  if (Fuel* fuel = player != nullptr ? player->getComponent<Fuel>() : nullptr) {
    fuel->amount -= static_cast<double>(percent) / 100.0 * fuel->capacity;
  }
}

void setFriction(ecs::Entity* player, float value) {
  if (carFriction* friction = player != nullptr ? player->getComponent<carFriction>() : nullptr) {
    friction->current = value;
  }
}

}  // namespace

void cMenuInGameActions::useFrictionCard() {
  Scene* scene = currentScene();
  if (scene == nullptr || menu_.cardActions().cardCounts[3] <= 0 || menu_.cardActions().cardTimers[kCard3Timer] > 0)
    return;
  --menu_.cardActions().cardCounts[3];
  menu_.n_star -= menu_.runValues().cardCost[3];
  setFriction(scene->player.get(), 5.99f);
  menu_.cardActions().cardTimers[kCard3Timer] = 5.0f;
  menu_.refreshCardButtons();
}

void cMenuInGameActions::useFuelCard() {
  Scene* scene = currentScene();
  if (scene == nullptr || menu_.cardActions().cardTimers[kCard0Timer] > 0) return;
  spendFuel(scene->player.get(), menu_.runValues().cardCost[0]);
  menu_.cardActions().cardTimers[kCard0Timer] = 2.3f;
  scene->frontEndValues().shootReady[1] = 0;
  menu_.refreshCardButtons();
}

void cMenuInGameActions::useBoostCard() {
  Scene* scene = currentScene();
  if (scene == nullptr || menu_.cardActions().cardTimers[kBoostTimer] > 0) return;
  spendFuel(scene->player.get(), menu_.runValues().cardCost[3]);
  // The drive's torque and speed scales.
  scene->driveValues().controlMultipliers[0] = 5.0f;
  scene->driveValues().controlMultipliers[1] = 2.0f;
  setFriction(scene->player.get(), 2.2f);
  menu_.cardActions().cardTimers[kBoostTimer] = 4.0f;
  scene->frontEndValues().shootReady[4] = 0;
  menu_.refreshCardButtons();
}

void cMenuInGameActions::copyTerrainExtension() {
  Scene* scene = currentScene();
  if (scene == nullptr || terrainExtensionCopied != 0) return;
  terrainExtensionCopied = 1;
  scene->frontEndValues().terrainExtension.clear();
  for (const FuelZone& zone : menu_.state().fuelZones) {
    scene->frontEndValues().terrainExtension.insert(scene->frontEndValues().terrainExtension.end(),
                                                    {zone.x, zone.y, zone.width, zone.height, zone.maxValue});
  }
}

void cMenuInGameActions::updateShadowExtent(int32_t inGame) {
  if (inGame == shadowExtentFlag) return;
  if (menu_.runValues().shadowsSupported != 0 && menu_.gfxQuality != 0 && menu_.shaderSet().shadowMaps[0] != nullptr) {
    menu_.shaderSet().shadowMaps[0]->setOrthoSize(modelUnitScale * 400.0f);
    menu_.shaderSet().shadowMaps[0]->setDepthRange(0.0f, modelUnitScale * 3000.0f);
  }
  std::printf("SHADOW RES XCHG\n");
  shadowExtentFlag = inGame;
}

void cMenuInGameActions::updateGarageShadow() {
  if (menu_.gfxQuality != lastShadowQuality) {
    lastShadowQuality = menu_.gfxQuality;
    if (menu_.shaderSet().shadowMaps[0] != nullptr) {
      menu_.shaderSet().shadowMaps[0]->release();
      delete menu_.shaderSet().shadowMaps[0];
      menu_.shaderSet().shadowMaps[0] = nullptr;
    }
    if (menu_.gfxQuality != 0) {
      menu_.shaderSet().shadowMaps[0] = new cShadowMap(512, 512, nullptr, 0);
      menu_.applyShadowMapSettings(0);
    }
  }
  if (menu_.shaderSet().shadowMaps[0] != nullptr)
    setModelTexture(menu_.carName.c_str(), 2, menu_.shaderSet().shadowMaps[0]->getTexture());
}

}  // namespace zqv
