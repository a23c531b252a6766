// The car's upgrades: raised by pick-ups during a run, reset or maxed at its
// start, shown in the garage with their next price, and the tank weapon
// values that follow from them.
#include <cstdio>

#include "minigame/components/vehicle_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

namespace {

// By pick-up type: the upgrade in the car's part list and the bar's picture.
struct PickupUpgrade {
  const char* upgrade;
  const char* picture;
};
constexpr PickupUpgrade kPickupUpgrades[10] = {
    {"engine", "engine"},         {"suspension", "suspension"}, {"wheel", "grip"},
    {"tankt2", "cannon"},         {"tankt3", "rocket"},         {"tankt4", "machinegun"},
    {"chiptuning", "machinegun"}, {"drivetrain", "machinegun"}, {"torque", "machinegun"},
    {"fuel", "machinegun"},
};

// The garage's rows, in the order they are refreshed.
constexpr const char* kShopParts[7] = {"engine", "wheel", "tankt1", "tankt2", "tankt3", "tankt4", "tankt5"};

}  // namespace

const char* cMenuUpgrades::pickupUpgradeName(int32_t type) {
  const PickupUpgrade& row = kPickupUpgrades[type >= 1 && type <= 9 ? type : 0];
  pickupUpgradeText = row.upgrade;
  return row.picture;
}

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

void cMenuUpgrades::resetPickupUpgrades() {
  for (int32_t type = 0; type < modeSettings().upgradeSlotCount; ++type) {
    pickupUpgradeName(type);
    if (CarPartEntry* part = menu_.findCarPart(menu_.carName, pickupUpgradeText)) part->actitem = 0;
  }
  rebuildPlayerCar();
}

void cMenuUpgrades::maxPickupUpgrades() {
  const int32_t mode = modeSettings().mode;
  for (int32_t type = 0; type < modeSettings().upgradeSlotCount; ++type) {
    pickupUpgradeName(type);
    CarPartEntry* part = menu_.findCarPart(menu_.carName, pickupUpgradeText);
    if (part == nullptr) continue;
    part->actitem = part->maxitem;
    if (mode == 3 && type == 1) part->actitem = part->maxitem * 20 / 100;
    if (mode == 3 && type == 9) part->actitem = 4;
    if (mode == 5) part->actitem = part->maxitem * 40 / 100;
  }
  rebuildPlayerCar();
}

void cMenuUpgrades::refreshUpgradeShop() {
  for (const char* part : kShopParts) {
    const std::string name = part;
    refreshUpgradeItem(part, ("upgrade_" + name + "_price").c_str(), ("upgrade_" + name + "_level").c_str(),
                       ("icon_" + name).c_str());
  }
}

// The car models' car change: the new car owned, the garage and the status
// shown again.
void cMenuCarModels::onCarChanged(int32_t) {
  menu_.runValues().carOwned.try_emplace(menu_.carName, 0);
  std::printf("chgmeshname : %s\n", menu_.carName.c_str());
  menu_.refreshUpgradeShop();
  menu_.refreshStatusTexts();
}

void cMenuUpgrades::refreshUpgradeItem(const char* part, const char* priceLabel, const char* levelLabel, const char*) {
  const CarPartEntry* entry = menu_.findCarPart(menu_.carName, part);
  if (entry == nullptr) return;
  char key[92];
  std::snprintf(key, sizeof key, "%s%d", part, entry->actitem);
  char text[92];
  formatGrouped(text, upgradePrice(key));
  setLabelText(priceLabel, entry->actitem < entry->maxitem ? text : "FULL");
  std::snprintf(text, sizeof text, "%d/%d", entry->actitem, entry->maxitem);
  setLabelText(levelLabel, text);
}

int32_t cMenuUpgrades::upgradePrice(const std::string& key) { return menu_.carPrice(key); }

}  // namespace zqv
