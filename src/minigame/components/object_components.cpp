#include "minigame/components/object_components.h"

#include <cmath>

#include "kernel/random.h"
#include "kernel/text_util.h"

namespace zqv {

extrameteor::extrameteor() {
  variant = 1 + zqv::NextRandom() % 5;
  sizeClass = zqv::NextRandom() % 3;
  scale = static_cast<float>(sizeClass) / 3.0f + 0.7f;
}

extramagnet::extramagnet() {
  for (int k = 0; k < kPhases; ++k) phases[k] = static_cast<float>(k % 4) * 0.25f;
}

extraRocket::extraRocket() : kindKey(static_cast<uint32_t>(zqv::hashStr("none"))) {}

void extraSoldier::changeHealth(float x) {
  damageTotal += x;
  float next = health + x;
  if (next > maxHealth) next = maxHealth;
  if (next < 0) next = 0;
  health = next;
}

void extraSoldier::applyDamage(float delta) {
  if (flagA != 0 || flagB != 0 || health <= 0) return;
  value1 = std::fabs(delta) > health ? std::copysign(health, delta) : delta;
  damageTotal += delta;
  value2 = 2.0f;
  addHealth(delta);
}

void extraSoldier::addHealth(float delta) {
  float next = health + delta;
  if (next > maxHealth) next = maxHealth;
  if (next < 0) next = 0;
  health = next;
}

void extraSoldier::reset() {
  health = maxHealth;
  value1 = value2 = damageTotal = value3 = value4 = 0;
  factor = 1.0f;
  flagA = flagB = 0;
  flagC = 1;
  value5 = 0;
}

void extraSoldier::tick(float dt) {
  value4 += dt;
  for (float* countdown : {&value2, &value3}) {
    if (*countdown > 0) {
      *countdown -= dt;
    } else if (*countdown < 0) {
      *countdown = 0;
    }
  }
}

}  // namespace zqv
