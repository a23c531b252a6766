// The car's upgrades: reset or maxed at a run's start and shown in the
// garage with their next price.
#include <cstdio>

#include "minigame/state/ant_menu.h"
#include "minigame/state/run_values.h"
#include "minigame/ui_helpers/front_end_helpers.h"

namespace zqv {

namespace {

// The garage's rows, in the order they are refreshed.
constexpr const char* kShopParts[7] = {"engine", "wheel", "tankt1", "tankt2", "tankt3", "tankt4", "tankt5"};

}  // namespace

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
