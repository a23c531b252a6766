// An actor's state block for the current scene's player and second actor.
#include <utility>

#include "minigame/components/actor_records.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {
util::Handle<ecs::Entity> scenePlayer() {
  return currentScene() != nullptr ? currentScene()->player : util::Handle<ecs::Entity>();
}
util::Handle<ecs::Entity> sceneSecondActor() {
  return currentScene() != nullptr ? currentScene()->secondActor : util::Handle<ecs::Entity>();
}
}  // namespace

ActorStateBlock::ActorStateBlock(std::string name, int32_t side, int32_t variant)
    : ActorStateBlock(std::move(name), side, variant, scenePlayer(), sceneSecondActor()) {}

}  // namespace zqv
