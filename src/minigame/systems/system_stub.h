// The base of the minigame's systems: an ECS system that keeps the entity
// world it was handed and a counted reference to the scene, so the scene
// lives as long as the last system that holds it.
#pragma once

#include "minigame/framework/ecs/system.h"
#include "util/ref_count.h"

namespace zqv {

class Scene;

namespace ecs {
class World;
}

class SystemStub : public ecs::SystemBase {
 public:
  SystemStub();
  ~SystemStub() override;

  void setScene(ecs::World* world, const util::smartPtr<Scene>& scene);

  ecs::World* world = nullptr;  // not owned
  util::smartPtr<Scene> scene;
};

}  // namespace zqv
