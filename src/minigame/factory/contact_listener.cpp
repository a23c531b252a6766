#include "minigame/factory/contact_listener.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <cmath>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/factory/touching_pairs.h"
#include "minigame/framework/ecs/entity_manager.h"

namespace zqv {

namespace {

// The entity of a fixture's body, looked up in the world entity's table.
util::Handle<ecs::Entity> entityOf(const ecs::Entity* world, b2Fixture* fixture) {
  if (world == nullptr || world->manager == nullptr) return {};
  const int32_t index = userDataToIndex(fixture->GetBody()->GetUserData().pointer);
  if (index < 0) return {};
  return world->manager->getEntity(index);
}

bool soldierSwitchedOff(const ecs::Entity* entity) {
  const extraSoldier* soldier = entity->getComponent<extraSoldier>();
  return soldier != nullptr && soldier->collidable == 0;
}

}  // namespace

bool MyContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  if (!b2ContactFilter::ShouldCollide(fixtureA, fixtureB)) return false;
  const ecs::Entity* world = worldEntity.get();
  const ecs::Entity* a = entityOf(world, fixtureA).get();
  const ecs::Entity* b = entityOf(world, fixtureB).get();
  if (a == nullptr || b == nullptr) return false;
  if (soldierSwitchedOff(a) || soldierSwitchedOff(b)) return false;
  const DepthInfo* depthA = a->getComponent<DepthInfo>();
  const DepthInfo* depthB = b->getComponent<DepthInfo>();
  if (depthA != nullptr && depthB != nullptr) {
    // NaN compares false: no collision.
    return (depthA->thickness + depthB->thickness) * 0.5f >= std::fabs(depthA->depth - depthB->depth);
  }
  return true;
}

void MyContactListener::BeginContact(b2Contact* contact) {
  if (!contact->IsTouching()) return;
  ecs::Entity* world = worldEntity.get();
  PhysicalWorld* physical = world != nullptr ? world->getComponent<PhysicalWorld>() : nullptr;
  if (physical == nullptr) return;
  const EntityPair pair = orderedPair(entityOf(world, contact->GetFixtureA()), entityOf(world, contact->GetFixtureB()));
  const ecs::Entity* a = pair.first.get();
  const ecs::Entity* b = pair.second.get();
  if (a == nullptr || b == nullptr) return;
  physical->contacts.push_back(pair);
  // B's friction wins when both carry one.
  if (const carFriction* friction = a->getComponent<carFriction>()) contact->SetFriction(friction->current);
  if (const carFriction* friction = b->getComponent<carFriction>()) contact->SetFriction(friction->current);
  appendOwnerPair(physical->contacts, pair.first, pair.second);
}

void MyContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
  ecs::Entity* world = worldEntity.get();
  if (world == nullptr) return;
  world->emit<EventPostSolve>(world, contact, impulse);
}

}  // namespace zqv
