// The scene's entity lookups and small queries. They walk the entity table
// linearly: they run on events (level start, editor clicks), not per frame.
#include "minigame/state/internal/scene_lookups.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

// The live entities of the world that pass `test`, in id order.
template <class Test>
std::vector<Scene::EntityHandle> collect(const ecs::World* world, Test test) {
  std::vector<Scene::EntityHandle> found;
  if (world == nullptr || world->entities == nullptr) return found;
  for (ecs::Entity* entity : world->entities->table) {
    if (entity != nullptr && test(*entity)) found.emplace_back(entity);
  }
  return found;
}

b2Body* mainBody(const ecs::Entity& entity) {
  const RigidBody* rigid = entity.getComponent<RigidBody>();
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
}

}  // namespace

cSceneLookups::EntityHandle cSceneLookups::getWorld(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= scene_.worlds.size()) return {};
  return scene_.worlds[static_cast<size_t>(index)].get();
}

cSceneLookups::EntityHandle cSceneLookups::worldOf(const EntityHandle& entity) const {
  const ecs::Entity* alive = entity.get();
  b2Body* body = alive != nullptr ? mainBody(*alive) : nullptr;
  if (body == nullptr) return {};
  for (const EntityHandle& dynamics : scene_.worlds) {
    const ecs::Entity* candidate = dynamics.get();
    const PhysicalWorld* physical = candidate != nullptr ? candidate->getComponent<PhysicalWorld>() : nullptr;
    if (physical != nullptr && physical->world == body->GetWorld()) return dynamics;
  }
  return {};
}

cSceneLookups::EntityHandle cSceneLookups::findVehicleByName(const std::string& name) const {
  auto found = collect(scene_.world, [&](const ecs::Entity& e) {
    const EntityInfo* info = e.getComponent<EntityInfo>();
    return e.hasComponent<DualWheels>() && e.hasComponent<RigidBody>() && info != nullptr && info->name == name;
  });
  return found.empty() ? EntityHandle() : found.front();
}

cSceneLookups::EntityHandle cSceneLookups::findWheeledOnGround(const EntityHandle& ground) const {
  const ecs::Entity* target = ground.get();
  if (target == nullptr) return {};
  auto found = collect(scene_.world, [&](const ecs::Entity& e) {
    const GroundInfo* info = e.getComponent<GroundInfo>();
    return e.hasComponent<DualWheels>() && info != nullptr && info->ground.get() == target;
  });
  return found.empty() ? EntityHandle() : found.front();
}

void cSceneLookups::entitiesAtPoint(std::vector<EntityHandle>& out, const EntityHandle& ground,
                                    const VECTOR2& point) const {
  const ecs::Entity* target = ground.get();
  const b2Vec2 at(point.x, point.y);
  auto found = collect(scene_.world, [&](const ecs::Entity& e) {
    const GroundInfo* info = e.getComponent<GroundInfo>();
    b2Body* body = mainBody(e);
    if (body == nullptr || info == nullptr || info->ground.get() != target) return false;
    if (!e.hasComponent<Collectable>() && !e.hasComponent<Obstackle>()) return false;
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
      if (fixture->GetShape()->TestPoint(body->GetTransform(), at)) return true;
    }
    return false;
  });
  out.insert(out.end(), found.begin(), found.end());
}

void cSceneLookups::clearTransientEntities() {
  for (auto& entity : collect(scene_.world, [](const ecs::Entity& e) { return e.hasComponent<extraShootable>(); })) {
    if (ecs::Entity* alive = entity.get()) alive->destroy();
  }
  for (auto& entity : collect(scene_.world, [](const ecs::Entity& e) { return e.hasComponent<extraDeletable>(); })) {
    if (ecs::Entity* alive = entity.get()) alive->destroy();
  }
}

double cSceneLookups::fuelPickupAmount(const ecs::Entity* entity) const {
  if (entity == nullptr) return scene_.ruleValues().fuelPickup;
  const CarInfo* info = entity->getComponent<CarInfo>();
  return info != nullptr ? scene_.ruleValues().fuelPickup * info->tuning.tank : scene_.ruleValues().fuelPickup;
}

VECTOR2 cSceneLookups::playerDirection() const {
  const ecs::Entity* car = scene_.player.get();
  b2Body* body = car != nullptr ? mainBody(*car) : nullptr;
  const float angle = body != nullptr ? body->GetAngle() : 0.0f;
  return {std::cos(angle), std::sin(angle)};
}

float cSceneLookups::fuelCanAmount() {
  scene_.rendererScalar = 20.0f;
  const int32_t level = currentFrontEnd() != nullptr ? currentFrontEnd()->fuelLevel : 0;
  return 17.0f * static_cast<float>(level) + 3.0f;
}

bool cSceneLookups::markerNear(float x, float lo, float hi) const {
  auto k0 = scene_.markers.lower_bound(x);
  if (k0 == scene_.markers.end()) return false;
  const auto near = [&](float k) { return k + lo < x && x < k + hi; };
  if (near(k0->first)) return true;
  if (k0 != scene_.markers.begin() && near(std::prev(k0)->first)) return true;
  auto after = std::next(k0);
  return after != scene_.markers.end() && near(after->first);
}

}  // namespace zqv
