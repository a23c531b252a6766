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

}  // namespace zqv
