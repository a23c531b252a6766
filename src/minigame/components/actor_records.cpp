#include "minigame/components/actor_records.h"

#include <utility>

#include "minigame/components/object_components.h"

namespace zqv {

ActorStateBlock::ActorStateBlock(std::string name, int32_t side, int32_t variant,
                                 const util::Handle<ecs::Entity>& player, const util::Handle<ecs::Entity>& secondActor)
    : name(std::move(name)), side(side), variant(variant) {
  actors.first = side == 1 ? secondActor : player;
  actors.second = side == 1 ? player : secondActor;
  ecs::Entity* first = actors.first.get();
  if (first != nullptr && first->hasComponent<extraSoldier>()) {
    first->getComponent<extraSoldier>()->owners = actors;
    if (auto* track = first->getComponent<extraTrackInfo>()) track->side = side;
    if (ecs::Entity* second = actors.second.get()) {
      if (auto* soldier = second->getComponent<extraSoldier>()) soldier->owners = actors;
      if (auto* track = second->getComponent<extraTrackInfo>()) track->side = side ^ 1;
    }
  }
  group.values[0] = 0;
  speed = 1;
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

}  // namespace zqv
