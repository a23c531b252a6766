#include "minigame/framework/ecs/system.h"

#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"

namespace zqv::ecs {

namespace {

bool orphaned(const util::smartPtr<util::Connection>& connection) {
  return connection.isNull() || connection->event == nullptr;
}

// One pass from front to back. The dropped elements are released after the
// pass, so nothing their release sets off can meet the list half walked.
template <class Link, class Drop>
void dropLinks(std::list<Link>& links, const Drop& drop) {
  std::list<Link> dropped;
  for (auto it = links.begin(); it != links.end();) {
    auto next = std::next(it);
    if (drop(*it)) dropped.splice(dropped.end(), links, it);
    it = next;
  }
}

template <class Event, class Method>
util::smartPtr<util::Connection> subscribe(World* world, SystemBase* system, Method method) {
  typename Event::Handler handler;
  util::bindFirst(method, system, handler);
  return world->connect<Event>(handler);
}

}  // namespace

SystemBase::~SystemBase() {
  namedLinks.clear();
  entityLinks.clear();
  objectLinks.clear();
  worldLinks.clear();
}

void SystemBase::addNamedConnection(const util::smartPtr<util::Connection>& connection, const std::string& name) {
  namedLinks.push_back({name, connection});
}

void SystemBase::addEntityConnection(const util::Handle<Entity>& entity,
                                     const util::smartPtr<util::Connection>& connection) {
  entityLinks.push_back({entity, connection});
}

void SystemBase::addObjectConnection(util::refCounted<1>* object, const util::smartPtr<util::Connection>& connection) {
  objectLinks.push_back({util::Handle<util::refCounted<1>>(object), connection});
}

void SystemBase::attachWorld(World* world) {
  detachWorld(world);
  const util::Handle<World> handle(world);
  // Bound to the virtual operations, so the most derived override runs.
  worldLinks.push_back({handle, subscribe<EventEntityCreated>(world, this, &SystemBase::onEntityCreated)});
  worldLinks.push_back({handle, subscribe<EventEntityDestroyed>(world, this, &SystemBase::onEntityDestroyed)});
  worldLinks.push_back({handle, subscribe<EventComponentAdded>(world, this, &SystemBase::onComponentAdded)});
  worldLinks.push_back({handle, subscribe<EventComponentRemoved>(world, this, &SystemBase::onComponentRemoved)});
  worldLinks.push_back({handle, subscribe<EventWorldUpdate>(world, this, &SystemBase::onWorldUpdate)});
}

// The objects are compared by address, without taking a counted reference:
// a temporary reference to an object that nobody counts yet would delete it.
void SystemBase::removeNamedConnections(const std::string& name) {
  dropLinks(namedLinks, [&](const NamedLink& link) { return link.name == name || orphaned(link.connection); });
}

void SystemBase::removeEntityConnections(const util::Handle<Entity>& entity) {
  Entity* target = entity.get();
  dropLinks(entityLinks, [&](const EntityLink& link) {
    Entity* linked = link.entity.get();
    return linked == nullptr || linked == target || orphaned(link.connection);
  });
}

void SystemBase::removeObjectConnections(util::refCounted<1>* object) {
  dropLinks(objectLinks, [&](const ObjectLink& link) {
    util::refCounted<1>* linked = link.object.get();
    return linked == nullptr || linked == object || orphaned(link.connection);
  });
}

void SystemBase::detachWorld(World* world) {
  dropLinks(worldLinks, [&](const WorldLink& link) {
    World* linked = link.world.get();
    return linked == nullptr || linked == world || orphaned(link.connection);
  });
}

void SystemBase::runUpdate(World* world, double dt) {
  emit<EventPreUpdate>(world, dt);
  update(world, dt);
  emit<EventPostUpdate>(world, dt);
}

void SystemBase::update(World*, double) {}
void SystemBase::onEntityCreated(World*, Entity*) {}
void SystemBase::onEntityDestroyed(World*, Entity*) {}
void SystemBase::onComponentAdded(World*, Entity*, int32_t) {}
void SystemBase::onComponentRemoved(World*, Entity*, int32_t) {}

void SystemBase::onWorldUpdate(World* world, double dt) { runUpdate(world, dt); }

}  // namespace zqv::ecs
