#include "minigame/framework/ecs/world.h"

#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/events.h"

namespace zqv::ecs {

World::World() {
  entities = new EntityManager(this);
  components = new ComponentManager(this);
}

World::~World() { deleteManagers(); }

void World::releaseManagers() { deleteManagers(); }

void World::deleteManagers() {
  delete entities;
  entities = nullptr;
  delete components;
  components = nullptr;
}

void World::update(double dt) { emit<EventWorldUpdate>(this, dt); }

}  // namespace zqv::ecs
