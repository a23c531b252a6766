// The front end's pick-up upgrade and the player car built again through
// the factory from its part levels.
#include <cstdint>
#include <cstdio>

#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

void cMenuUpgrades::rebuildPlayerCar() {
  if (carRebuildHook) {
    carRebuildHook();
    return;
  }
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  // The scene's car table takes its levels from the front end's car list.
  menu_.carTable().fillFrontEndCars();
  scene->applyCarDefinition(scene->currentCar);
  if (scene->player.get() == nullptr) return;
  const int32_t slot = scene->currentCar;
  const CarDefinition* row = slot >= 0 && static_cast<size_t>(slot) < scene->carDefinitions.size()
                                 ? &scene->carDefinitions[static_cast<size_t>(slot)]
                                 : nullptr;
  Scene::EntityHandle rebuilt;
  EntityFactory(scene, scene->world).rebuildCarParameters(rebuilt, scene->worldOf(scene->player), scene->player, row);
}

void cMenuUpgrades::applyPickupUpgrade(int32_t type) {
  const char* picture = pickupUpgradeName(type);
  CarPartEntry* part = menu_.findCarPart(menu_.carName, pickupUpgradeText);
  std::printf("car UPGRADE %s  %x  %d %d \n", pickupUpgradeText.c_str(),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(part)), part != nullptr ? part->actitem : 0,
              part != nullptr ? part->maxitem : 0);
  if (part == nullptr || part->actitem >= part->maxitem) return;
  ++part->actitem;
  const int32_t level = part->actitem;
  const int32_t maximum = part->maxitem;
  rebuildPlayerCar();
  setImageTexture("powerapp_pic", picture);
  char text[92];
  std::snprintf(text, sizeof text, "%d / %d", level, maximum);
  setLabelText("powerapp_text", text);
  showDialog("ingame_powerapp_bar", true);
  menu_.delayedCalls.arm(2, 4.0f, &cMenuHudCounters::hidePowerUpBar);
}

}  // namespace zqv
