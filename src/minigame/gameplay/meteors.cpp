// The falling meteors of the trailer mode's track and the clean-ups the
// level buttons run between runs.
#include <cmath>
#include <vector>

#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/gameplay/game_rules.h"
#include "minigame/state/internal/scene_meteors.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

float groundLength(const ecs::Entity* ground) {
  const HeightMap2d* heights = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  return heights != nullptr ? static_cast<float>(heights->heights.size()) * heights->spacing : 0.0f;
}

double meteorInterval(int32_t difficulty) {
  switch (difficulty) {
    case 0: return 2.0;
    case 1: return 0.8;
    case 3: return 0.3;
    default: return 0.5;
  }
}

bool namedIn(const ecs::Entity& entity, const char* name) {
  const EntityInfo* info = entity.getComponent<EntityInfo>();
  return info != nullptr && info->name == name;
}

}  // namespace

void cSceneMeteors::updateMeteors(float dt) {
  meteorClock -= dt;
  meteorTimer += dt;
  const ecs::Entity* car = scene_.player.get();
  const Position* at = car != nullptr ? car->getComponent<Position>() : nullptr;
  // The front end calls it only while the car lives.
  if (at == nullptr) return;
  const float px = at->x;
  const float py = at->y;

  std::vector<EntityHandle> flying;
  for (const EntityHandle& handle : meteors) {
    ecs::Entity* meteor = handle.get();
    Collectable* collectable = meteor != nullptr ? meteor->getComponent<Collectable>() : nullptr;
    if (meteor == nullptr || (collectable != nullptr && collectable->collected != 0)) continue;
    const Position* where = meteor->getComponent<Position>();
    const CollisionState* collision = meteor->getComponent<CollisionState>();
    const GroundInfo* ground = meteor->getComponent<GroundInfo>();
    const float x = where != nullptr ? where->x : 0.0f;
    const float y = where != nullptr ? where->y : 0.0f;
    const bool finished = (collision != nullptr && collision->touching != 0) || x <= 0 ||
                          x >= groundLength(ground != nullptr ? ground->ground.get() : nullptr) || y - py < -20.0f ||
                          std::fabs(x - px) > 40.0f;
    if (!finished) {
      flying.push_back(handle);
      continue;
    }
    if (const Sound* sound = meteor->getComponent<Sound>(); sound != nullptr && currentGame() != nullptr) {
      currentGame()->playSound(sound->name, -1, 0, 0, 1.0f);
    }
    if (collectable != nullptr) collectable->collected = 1;
  }
  meteors.swap(flying);

  if (meteors.size() >= 2 || meteorTimer < meteorInterval(ruleFrontEnd(scene_).difficulty)) return;
  const int32_t r = NextRandom() % 100;
  meteorTimer = 0;
  if (r < 50) return;
  const float o = static_cast<float>(NextRandom() % 1000 - 500) / 500.0f;
  const float k = o + 10.0f;
  const float y = py + k;
  const float d = -0.3f * (std::sqrt(20.0f * k + 25.0f) + 5.0f);
  const float x = 30.0f * o + px + 10.0f - d;
  const int32_t selected = ruleFrontEnd(scene_).selectedGround;
  // A selection outside the playable grounds spawns nothing.
  if (selected < 0 || static_cast<size_t>(selected) >= scene_.groundsPart().playableGroundIndices.size()) return;
  const int32_t groundIndex = scene_.groundsPart().playableGroundIndices[static_cast<size_t>(selected)];
  if (groundIndex < 0 || static_cast<size_t>(groundIndex) >= scene_.grounds.size()) return;
  const EntityHandle ground = scene_.grounds[static_cast<size_t>(groundIndex)];
  if ((scene_.trackFlagsAt(x) & 32) == 0) return;
  if (x <= 0 || x >= groundLength(ground.get())) return;
  EntityFactory factory(&scene_, scene_.world);
  EntityHandle made;
  factory.createProjectile(made, scene_.worldOf(ground), ground, VECTOR2{x, y}, VECTOR2{-3.0f, -5.0f}, 3.1f, 0.1f, 2, 1,
                           1);
  ecs::Entity* meteor = made.get();
  if (meteor != nullptr) {
    extrameteor* look = meteor->getComponent<extrameteor>();
    if (look == nullptr) look = meteor->addComponent<extrameteor>();
    extraRocket* flight = meteor->getComponent<extraRocket>();
    if (flight == nullptr) flight = meteor->addComponent<extraRocket>();
    if (meteorClock < 0) {
      if (bigMeteors > 0) {
        look->variant = 3;
        look->scale = 3.2f;
        --bigMeteors;
      }
      meteorClock = 5.0f + 2.0f * static_cast<float>(NextRandom() % 10000) / 10000.0f;
    }
    flight->state = 10;      // trail
    flight->value6 = -1.0f;  // spin
    flight->value7 = 1;      // flash
    if (extraTrackInfo* track = meteor->getComponent<extraTrackInfo>(); track != nullptr) {
      track->side = 0;
      track->extra = 1;
    }
  }
  scene_.emit<EventLavaCreated>(meteor);
  meteors.push_back(made);
}

void cSceneMeteors::clearMeteors() {
  meteorTimer = 0;
  for (const EntityHandle& handle : meteors) {
    if (ecs::Entity* meteor = handle.get(); meteor != nullptr) meteor->destroy();
  }
  meteors.clear();
}

void cSceneMeteors::removeRockets() {
  if (scene_.world == nullptr || scene_.world->entities == nullptr) return;
  std::vector<EntityHandle> rockets;
  ecs::ComponentRange cars(scene_.world->entities, ecs::componentTypeId<CarInfo>());
  for (ecs::Entity* entity : cars) {
    if (namedIn(*entity, "rocket")) rockets.emplace_back(entity);
  }
  for (const EntityHandle& handle : rockets) {
    if (ecs::Entity* rocket = handle.get(); rocket != nullptr) rocket->destroy();
  }
}

void cSceneMeteors::removeLevelEntities() {
  if (scene_.world == nullptr || scene_.world->entities == nullptr) return;
  {
    ecs::ComponentRange bodies(scene_.world->entities, ecs::componentTypeId<RigidBody>());
    for (ecs::Entity* entity : bodies) {
      if (entity->hasComponent<Collectable>() || entity->hasComponent<Obstackle>()) entity->destroy();
    }
  }
  ecs::ComponentRange cars(scene_.world->entities, ecs::componentTypeId<CarInfo>());
  for (ecs::Entity* entity : cars) {
    if (namedIn(*entity, "zombie")) entity->destroy();
  }
}

}  // namespace zqv
