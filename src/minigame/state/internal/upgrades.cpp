// The front end's upgrades that read only the state: the pick-up types'
// upgrades and pictures, and the tank weapon values read from the player's
// car.
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"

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

// The tank weapons: the part and its value at level 0 and at the maximum.
struct WeaponRow {
  const char* part;
  float base;
  float full;
};
constexpr WeaponRow kWeapons[5] = {
    {"tankt1", 800.0f, 800.0f}, {"tankt2", 5.5f, 3.0f},    {"tankt3", 25.0f, 3.0f},
    {"tankt4", 30.0f, 12.0f},   {"tankt5", 80.0f, 800.0f},
};

}  // namespace

const char* cMenuUpgrades::pickupUpgradeName(int32_t type) {
  const PickupUpgrade& row = kPickupUpgrades[type >= 1 && type <= 9 ? type : 0];
  pickupUpgradeText = row.upgrade;
  return row.picture;
}

float cMenuUpgrades::weaponValue(int32_t kind) {
  if (kind < 1 || kind > 5) return 0;
  float& cached = menu_.runValues().weaponValueCache[kind];
  // -1 after a run reset; the run values start at 0, which no weapon has.
  if (cached > 0) return cached;
  const Scene* scene = currentScene();
  const ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  const CarInfo* info = player != nullptr ? player->getComponent<CarInfo>() : nullptr;
  const WeaponRow& row = kWeapons[kind - 1];
  // Without a car the level-0 value stands in, and the run keeps asking.
  if (info == nullptr) return row.base;
  cached = row.base + (row.full - row.base) * info->partFraction(row.part);
  return cached;
}

}  // namespace zqv
