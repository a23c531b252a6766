// The small helpers the actors, the soldiers and the front end share: the
// energy component's damage, healing, reset and clock, the enemy record's
// animation and slot helpers, the trail ring and the XP award.
#include "minigame/actors/actor_helpers.h"

#include <cmath>
#include <cstdio>

#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"
#include "minigame/framework/ecs/component_manager.h"

namespace zqv {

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

void SoldierTrail::add(const VECTOR3& point, int32_t tag) {
  points[writePos] = point;
  tags[writePos] = tag;
  writePos = capacity > 0 ? (writePos + 1) % capacity : 0;
}

void SoldierTrail::setCapacity(int32_t n) {
  capacity = n > 0 ? n : 1;
  points.assign(static_cast<size_t>(capacity), VECTOR3{0, 0, 0});
  tags.assign(static_cast<size_t>(capacity), 0);
  writePos = 0;
}

void SoldierRecord::playAnimation(const std::string& animation) {
  bodyAnimation = animation;
  animTime = 0;
}

void SoldierRecord::playAnimationUnless(const std::string& animation, const std::string& other) {
  if (bodyAnimation != animation && bodyAnimation != other) playAnimation(animation);
}

void SoldierRecord::resizeSlots(int32_t count) {
  if (count == slotCount) return;
  slotCount = count;
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  if (slotNames.size() < n) slotNames.resize(n);
  slotValues.assign(n, 0);
}

void awardXP(const util::Handle<ecs::Entity>& entity, int32_t awardId) {
  ecs::Entity* target = entity.get();
  extraXP* xp = target != nullptr ? target->getComponent<extraXP>() : nullptr;
  if (xp == nullptr) return;
  if (const extraRocket* rocket = target->getComponent<extraRocket>()) xp->xp += static_cast<float>(rocket->xpReward);
  std::printf("XP+%d: %d \n", awardId, static_cast<int32_t>(xp->xp));
}

}  // namespace zqv
