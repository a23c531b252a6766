// The base of the minigame's systems: an update framed by EventPreUpdate and
// EventPostUpdate, optional subscription to a world's five events, and four
// registries of connections the system keeps to other objects' events, so
// they last exactly as long as the system wants them.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "minigame/framework/util/signal.h"
#include "util/handle.h"
#include "util/ref_count.h"

namespace zqv::ecs {

class Entity;
class World;

class SystemBase : public util::refCounted<1>, public util::EventSet {
 public:
  // Each element holds one reference to its connection: dropping the element
  // disconnects the connection when that was the last reference.
  struct WorldLink {
    util::Handle<World> world;
    util::smartPtr<util::Connection> connection;
  };
  // The object is a counted event set: a world, the scene or another system.
  struct ObjectLink {
    util::Handle<util::refCounted<1>> object;
    util::smartPtr<util::Connection> connection;
  };
  struct EntityLink {
    util::Handle<Entity> entity;
    util::smartPtr<util::Connection> connection;
  };
  struct NamedLink {
    std::string name;
    util::smartPtr<util::Connection> connection;
  };

  SystemBase() = default;
  SystemBase(const SystemBase&) = delete;
  SystemBase& operator=(const SystemBase&) = delete;
  // Clears the named, entity, object and world registries in that order.
  ~SystemBase() override;

  virtual void addNamedConnection(const util::smartPtr<util::Connection>& connection, const std::string& name);
  // A dead handle is kept as an empty one.
  virtual void addEntityConnection(const util::Handle<Entity>& entity,
                                   const util::smartPtr<util::Connection>& connection);
  virtual void addObjectConnection(util::refCounted<1>* object, const util::smartPtr<util::Connection>& connection);
  // Detaches from the world first, then subscribes onEntityCreated,
  // onEntityDestroyed, onComponentAdded, onComponentRemoved and
  // onWorldUpdate to it, in that order.
  virtual void attachWorld(World* world);

  // Each drops the elements that match, and those whose handle is dead or
  // whose connection is orphaned.
  virtual void removeNamedConnections(const std::string& name);
  virtual void removeEntityConnections(const util::Handle<Entity>& entity);
  virtual void removeObjectConnections(util::refCounted<1>* object);
  virtual void detachWorld(World* world);

  // EventPreUpdate, update, EventPostUpdate: the game's call every frame.
  virtual void runUpdate(World* world, double dt);
  virtual void update(World* world, double dt);

  virtual void onEntityCreated(World* world, Entity* entity);
  virtual void onEntityDestroyed(World* world, Entity* entity);
  virtual void onComponentAdded(World* world, Entity* entity, int32_t typeId);
  virtual void onComponentRemoved(World* world, Entity* entity, int32_t typeId);
  // Runs runUpdate, so a world's update runs every attached system.
  virtual void onWorldUpdate(World* world, double dt);

  std::list<WorldLink> worldLinks;
  std::list<ObjectLink> objectLinks;
  std::list<EntityLink> entityLinks;
  std::list<NamedLink> namedLinks;
};

}  // namespace zqv::ecs
