#include "minigame/components/object_components.h"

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

}  // namespace zqv
