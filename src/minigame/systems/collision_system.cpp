// The collision system: the touching pairs of every physical world become
// contact lists, pick-ups, the exit and the air and ground timers.
#include <box2d/b2_body.h>

#include <algorithm>
#include <vector>

#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/factory/touching_pairs.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"

namespace zqv {

using EntityHandle = util::Handle<ecs::Entity>;

// Named apart: the library is built in unity batches.
namespace collision_pass {
namespace {

b2Body* mainBodyOf(const ecs::Entity* entity) {
  const RigidBody* body = entity->getComponent<RigidBody>();
  return body != nullptr && !body->bodies.empty() ? body->bodies.front() : nullptr;
}

bool listed(const std::vector<EntityHandle>& list, const ecs::Entity* entity) {
  return std::any_of(list.begin(), list.end(), [&](const EntityHandle& h) { return h.get() == entity; });
}

// The live owners of one pool, taken before a pass that may destroy some.
std::vector<EntityHandle> ownersOf(ecs::World* world, int32_t typeId) {
  std::vector<EntityHandle> found;
  ecs::ComponentRange range(world->entities, typeId);
  for (ecs::Entity* entity : range) found.emplace_back(entity);
  return found;
}

void noteContact(ecs::Entity* self, ecs::Entity* other) {
  extraCollider* collider = self->getComponent<extraCollider>();
  collider->touched = 1;
  collider->partners.emplace_back(other);
  if (!listed(collider->previousPartners, other)) collider->hitters.emplace_back(other);
}

void noteImpact(ecs::Entity* body, const ecs::Entity* ground) {
  if (!ground->hasComponent<HeightMap2d>()) return;
  b2Body* main = mainBodyOf(body);
  if (main == nullptr) return;
  const b2Vec2 velocity = main->GetLinearVelocityFromWorldPoint(main->GetPosition());
  extraCollider* collider = body->getComponent<extraCollider>();
  collider->velocityX = velocity.x;
  collider->velocityY = velocity.y;
}

// One wheel's timers: on the ground its air time starts again, in the air
// its ground time.
void advanceWheel(WheelSet& set, int32_t i, double dt) {
  if (set.contacts[i] > 0) {
    set.airTimes[i] = 0;
    set.contactTimes[i] += dt;
  } else {
    set.contactTimes[i] = 0;
    set.airTimes[i] += dt;
  }
}

}  // namespace
}  // namespace collision_pass

void CollisionSystem::playSound(const std::string& name) {
  if (currentGame() != nullptr) currentGame()->playSound(name, -1, 0, 0, 1.0f);
}

void CollisionSystem::update(ecs::World* world, double dt) {
  if (!scene || world == nullptr || scene->isPaused()) return;
  const bool active = scene->run.running || scene->levelFlow().pauseCountdown > 0;

  ecs::ComponentRange caches(world->entities, ecs::componentTypeId<CollisionCache>());
  for (ecs::Entity* entity : caches) {
    CollisionCache* cache = entity->getComponent<CollisionCache>();
    cache->previousPartners.swap(cache->partners);
    cache->partners.clear();
  }
  ecs::ComponentRange colliders(world->entities, ecs::componentTypeId<extraCollider>());
  for (ecs::Entity* entity : colliders) {
    extraCollider* collider = entity->getComponent<extraCollider>();
    collider->touched = 0;
    collider->previousPartners.swap(collider->partners);
    collider->partners.clear();
    collider->hitters.clear();
  }

  // Copied: the scene's list is not ours to hold across destructions.
  const std::vector<Scene::EntityHandle> worlds = scene->worlds;
  for (const Scene::EntityHandle& handle : worlds) {
    if (ecs::Entity* worldEntity = handle.get()) {
      if (PhysicalWorld* physical = worldEntity->getComponent<PhysicalWorld>()) {
        // Handles, not pointers: a pick-up destroyed by one pair reads dead
        // in the pairs after it.
        const std::vector<EntityPair> pairs = physical->contacts;
        for (const EntityPair& pair : pairs) {
          ecs::Entity* a = pair.first.get();
          ecs::Entity* b = pair.second.get();
          if (a != nullptr && b != nullptr) handlePair(a, b, active, dt);
        }
      }
    }
    // Once per world entry, each with the whole dt.
    collisionStatePass(world, dt);
    wheelTimerPass(world, dt);
    lifetimePass(world, dt);
  }
}

void CollisionSystem::handlePair(ecs::Entity* a, ecs::Entity* b, bool active, double dt) {
  const extraTrackInfo* trackA = a->getComponent<extraTrackInfo>();
  const extraTrackInfo* trackB = b->getComponent<extraTrackInfo>();
  if (trackA != nullptr && trackB != nullptr && trackA->extra == trackB->extra && trackA->extra != -1) return;

  if (CollisionCache* cache = a->getComponent<CollisionCache>()) cache->partners.emplace_back(b);
  if (CollisionCache* cache = b->getComponent<CollisionCache>()) cache->partners.emplace_back(a);

  if (active && a->hasComponent<extraCollider>() && b->hasComponent<extraCollider>()) {
    collision_pass::noteContact(a, b);
    collision_pass::noteContact(b, a);
    collision_pass::noteImpact(a, b);
    collision_pass::noteImpact(b, a);
  }

  const ecs::Entity* player = scene->player.get();
  if (b == player || b->hasComponent<DualWheels>()) std::swap(a, b);
  if (!a->hasComponent<DualWheels>()) return;
  handleCarContact(a, b, dt);
}

void CollisionSystem::handleCarContact(ecs::Entity* car, ecs::Entity* other, double dt) {
  const bool isPlayer = car == scene->player.get();
  if (isPlayer && other->hasComponent<HeightMap2d>()) scene->run.landed = true;

  if (extraCollectable* extra = other->getComponent<extraCollectable>(); extra != nullptr && extra->armed != 0) {
    extra->armed = 0;
    scene->emit<EventExtraCollectable>(other);
  }

  Collectable* pickup = other->getComponent<Collectable>();
  if (pickup == nullptr) return;
  CarInfo* info = car->getComponent<CarInfo>();

  const Bonus* bonus = other->getComponent<Bonus>();
  if (pickup->collected == 0 && bonus != nullptr && !scene->run.finished && info != nullptr) {
    applyBonus(*info, *bonus, *other, isPlayer);
  }

  const Sound* sound = other->getComponent<Sound>();
  Fuel* tank = car->getComponent<Fuel>();
  Fuel* can = other->getComponent<Fuel>();
  if (tank != nullptr && can != nullptr) {
    const double rate = scene->fuelPickupAmount(car);
    const double x = std::min({tank->capacity - tank->amount, can->amount, rate * dt});
    tank->amount = std::clamp(tank->amount + x, 0.0, tank->capacity);
    can->amount = std::clamp(can->amount - x, 0.0, can->capacity);
    if (x > 0 && tank->amount < kFuelSoundFull * tank->capacity && can->amount > kFuelSoundEmpty * can->capacity &&
        sound != nullptr) {
      playSound(sound->name);
    }
  }

  Nitro* nitro = car->getComponent<Nitro>();
  const Nitro* refill = other->getComponent<Nitro>();
  if (nitro != nullptr && refill != nullptr) {
    nitro->amount = std::clamp(nitro->amount + nitro->pickupFactor * refill->amount, 0.0, nitro->capacity);
  }

  if (other->hasComponent<Exit>()) {
    if (info != nullptr) info->finished = 1;
    if (AIControl* control = car->getComponent<AIControl>(); control != nullptr && modeSettings().tankVehicle == 0) {
      control->atExit = 1;
    }
    if (isPlayer) scene->run.exitReached = true;
  }

  if (pickup->collected == 0 && pickup->removeWhenCollected != 0 && sound != nullptr) playSound(sound->name);
  pickup->collected = 1;
  other->collector = car;
  if (pickup->removeWhenCollected != 0 && pickup->fade <= 0) other->destroy();
}

void CollisionSystem::applyBonus(CarInfo& info, const Bonus& bonus, const ecs::Entity& from, bool isPlayer) {
  info.condition += bonus.condition;
  info.stars += bonus.stars;
  info.coins += bonus.coins;
  if (!isPlayer) return;
  // The race clock is the level clock, the bonus clock the run's.
  RunRecord& run = scene->run;
  if (run.running) {
    run.raceTime -= bonus.time;
    run.bonusTime -= bonus.time;
  }
  if (run.raceTime < 0) {
    run.bonusTime += -run.raceTime;
    run.raceTime = 0;
  }
  // A hit that uses up the car ends the run at once, through the exit flag
  // the rules watch: 2 for a projectile, 1 for anything else (a mine).
  if (bonus.condition < 0 && info.condition <= 0 && run.running && !run.exitReached) {
    run.exitReached = true;
    run.hitFinish = true;
    run.finishReason = from.hasComponent<extraRocket>() ? 2 : 1;
  }
}

bool CollisionSystem::pairTouching(const ecs::Entity* a, const ecs::Entity* b) const {
  // Pairs hold the lower id first; two entities never share an id, so
  // either order names the one stored pair.
  for (const Scene::EntityHandle& handle : scene->worlds) {
    const ecs::Entity* worldEntity = handle.get();
    const PhysicalWorld* physical = worldEntity != nullptr ? worldEntity->getComponent<PhysicalWorld>() : nullptr;
    if (physical == nullptr) continue;
    for (const EntityPair& pair : physical->contacts) {
      const ecs::Entity* first = pair.first.get();
      const ecs::Entity* second = pair.second.get();
      if ((first == a && second == b) || (first == b && second == a)) return true;
    }
  }
  return false;
}

void CollisionSystem::collisionStatePass(ecs::World* world, double dt) {
  // onFullTurn may destroy entities, so the walk goes over handles.
  for (const EntityHandle& handle : collision_pass::ownersOf(world, ecs::componentTypeId<CollisionState>())) {
    ecs::Entity* entity = handle.get();
    if (entity == nullptr) continue;
    CollisionState* state = entity->getComponent<CollisionState>();
    const ecs::Entity* target = state != nullptr ? state->partner.get() : nullptr;
    if (target == nullptr) continue;
    const b2Body* body = collision_pass::mainBodyOf(entity);
    const double spin = body != nullptr ? body->GetAngularVelocity() : 0.0;
    state->advance(pairTouching(entity, target), dt, spin);
  }
}

void CollisionSystem::wheelTimerPass(ecs::World* world, double dt) {
  ecs::ComponentRange cars(world->entities, ecs::componentTypeId<DualWheels>());
  for (ecs::Entity* entity : cars) {
    DualWheels* wheels = entity->getComponent<DualWheels>();
    for (WheelSet& set : wheels->sets) {
      // Twice: over the set's own count and over the component's; a wheel
      // within both counts runs its timer at twice the frame time.
      for (int32_t i = 0; i < set.count; ++i) collision_pass::advanceWheel(set, i, dt);
      for (int32_t i = 0; i < wheels->wheelsPerSet; ++i) collision_pass::advanceWheel(set, i, dt);
    }
  }
}

void CollisionSystem::lifetimePass(ecs::World* world, double dt) {
  for (const EntityHandle& handle : collision_pass::ownersOf(world, ecs::componentTypeId<Collectable>())) {
    ecs::Entity* entity = handle.get();
    if (entity == nullptr) continue;
    Collectable* pickup = entity->getComponent<Collectable>();
    if (pickup == nullptr || pickup->collected == 0) continue;
    if (pickup->fade > 0) {
      pickup->fade -= static_cast<float>(dt);
    } else if (pickup->removeWhenCollected != 0) {
      entity->destroy();
    }
  }
}

}  // namespace zqv
