// The car's upgrades (frontend/upgrades.cpp; the pick-up names and weapon
// values in upgrades.cpp, the pick-up and the car rebuild in
// factory/car_upgrades.cpp): raised by pick-ups during a run, reset or
// maxed at its start, shown in the garage with their next price, and the
// tank weapon values that follow from them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zqv {

class antMenu;

class cMenuUpgrades {
 public:
  explicit cMenuUpgrades(antMenu& menu) : menu_(menu) {}
  cMenuUpgrades(const cMenuUpgrades&) = delete;
  cMenuUpgrades& operator=(const cMenuUpgrades&) = delete;

  // The tank weapons' values (types 1-5) from the player car's part
  // levels, cached until the run reset; any other type 0.
  float weaponValue(int32_t kind);
  void maxPickupUpgrades();
  void resetPickupUpgrades();
  void refreshUpgradeShop();
  // Raises in-game upgrade k by a level, with the power-up bar.
  void applyPickupUpgrade(int32_t type);
  // The upgrade's picture; its name goes to pickupUpgradeText.
  const char* pickupUpgradeName(int32_t type);

  std::string pickupUpgradeText;         // the last pickupUpgradeName's upgrade
  std::function<void()> carRebuildHook;  // replaces the factory rebuild (tests)

 private:
  // One row of the garage's upgrade display; nothing for a part the car
  // lacks.
  void refreshUpgradeItem(const char* part, const char* priceLabel, const char* levelLabel, const char* icon);
  // The price table's first non-zero of four, 0 when none.
  int32_t upgradePrice(const std::string& key);
  // The player car built again in place from the current part levels
  // (carRebuildHook instead when set).
  void rebuildPlayerCar();

  antMenu& menu_;
};

}  // namespace zqv
