#include "minigame/gameplay/actor_damage.h"

#include <gtest/gtest.h>

#include "minigame/components/object_components.h"

using namespace zqv;

namespace actor_damage_test {

TEST(ActorDamage, ShieldGuardLimitedLastHitAndFlash) {
  struct Case {
    float energy;
    uint8_t guardA, shield;
    float amount;
    float energyAfter, lastHit, sum, flash;
  };
  const Case cases[] = {
      {100, 0, 0, -30, 70, -30, -30, 2.0f},  // a plain hit
      {20, 0, 0, -50, 0, -20, -50, 2.0f},    // the last hit is limited, the sum is not
      {90, 0, 0, 25, 100, 25, 25, 2.0f},     // healing stops at the maximum
      {100, 0, 1, -30, 100, 0, 0, 0.0f},     // the shield is up
      {100, 1, 0, -30, 100, 0, 0, 0.0f},     // so is the byte before it
      {0, 0, 0, 40, 0, 0, 0, 0.0f},          // no energy left: nothing revives it
  };
  for (const Case& c : cases) {
    extraSoldier soldier;
    soldier.health = c.energy;
    soldier.flagA = c.guardA;
    soldier.flagB = c.shield;
    applyActorDamage(soldier, c.amount);
    EXPECT_EQ(soldier.health, c.energyAfter) << c.energy << " " << c.amount;
    EXPECT_EQ(soldier.value1, c.lastHit) << c.energy << " " << c.amount;
    EXPECT_EQ(soldier.damageTotal, c.sum) << c.energy << " " << c.amount;
    EXPECT_EQ(soldier.value2, c.flash) << c.energy << " " << c.amount;
  }
}

}  // namespace actor_damage_test
