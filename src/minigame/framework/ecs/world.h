// A minigame world: its entities and their components, and the events that
// report every change. Held through smartPtr<World>.
#pragma once

#include "minigame/framework/util/signal.h"
#include "util/ref_count.h"

namespace zqv::ecs {

class ComponentManager;
class EntityManager;

class World : public util::refCounted<1>, public util::EventSet {
 public:
  World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() override;

  // Deletes the entity manager (destroying every entity and component), then
  // the component manager; both pointers are null afterwards.
  virtual void releaseManagers();
  // Sends EventWorldUpdate; attached systems answer with their runUpdate.
  virtual void update(double dt);

  EntityManager* entities = nullptr;
  ComponentManager* components = nullptr;
  // Gates EventEntityDestroyed (true at start). The game clears it while it
  // tears its world down, so the mass destruction sends none.
  bool sendEntityDestroyedEvents = true;

 private:
  void deleteManagers();
};

}  // namespace zqv::ecs
