// The world renderer's answers to the scene's events: meteors and rockets
// watched until they hit, impacts that dig, sound and queue bursts, mines,
// changed ground, smoke and magnet, the rocket's tick and extra items.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/events/connection_lists.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/component_type.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/world_helpers.h"

namespace zqv {

namespace {

b2Body* bodyOf(const ecs::Entity* entity) {
  const RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
}

// The depth of the ground layer whose world holds the body.
float layerDepthOf(jzvrender& r, const b2Body* body, int32_t& layer) {
  const Scene* scene = r.scene();
  layer = scene != nullptr ? scene->groundsPart().currentGround : 0;
  if (body == nullptr || !r.frameSteps.worldLayerDepth) return 0;
  return r.frameSteps.worldLayerDepth(body->GetWorld(), layer);
}

// The scene's events reach the renderer through these.
void lavaCreated(jzvrender* r, ecs::Entity* e) { r->onLavaCreated(e); }
void mineDetonated(jzvrender* r, ecs::Entity* e) { r->onMineDetonated(e); }
void groundChanged(jzvrender* r, ecs::Entity* e, float a, float b) { r->onGroundChanged(e, a, b); }
void rocketCreated(jzvrender* r, ecs::Entity* e) { r->onRocketCreated(e, 0); }
void groundRocketCreated(jzvrender* r, ecs::Entity* e) { r->onRocketCreated(e, 1); }
void startSmoking(jzvrender* r, ecs::Entity* e) { r->events().smokingEntity = e; }
void stopSmoking(jzvrender* r, ecs::Entity*) { r->events().smokingEntity = nullptr; }
void startMagnet(jzvrender* r, ecs::Entity* e) { r->onStartMagnet(e); }
void stopMagnet(jzvrender* r, ecs::Entity* e) { r->onStopMagnet(e); }
void rocketTick(jzvrender* r) { r->events().playWorldSound("beep"); }
void collectableTaken(jzvrender* r, ecs::Entity* e) { r->onExtraCollectable(e); }
void projectileDestroyed(jzvrender* r, ecs::World* world, ecs::Entity* e) {
  if (world != nullptr) r->onProjectileDestroyed(e);
}

template <typename E, typename F>
void connectTo(MinigameState& minigame, jzvrender* r, F function) {
  typename E::Handler handler;
  util::bindFirst(function, r, handler);
  minigame.subscriptionList.append(minigame.scene->connect<E>(handler));
}

}  // namespace

void WorldEvents::playWorldSound(const std::string& name) {
  if (r.frameSteps.playSound) {
    r.frameSteps.playSound(name);
  } else if (r.game() != nullptr) {
    r.game()->playSound(name, -1, 0, 0, 1.0f);
  }
}

void WorldEvents::setLastExplosion(float x, float y, float depth) {
  r.values.lastExplosion = VECTOR3{x, y, depth};
  r.values.burstFlag = 1;
}

void WorldEvents::connectEventHandlers() {
  impactRecords.clear();
  fallingMeteors.clear();
  MinigameState* minigame = currentMinigame();
  if (minigame == nullptr || minigame->scene == nullptr) return;
  MinigameState& m = *minigame;
  connectTo<EventLavaCreated>(m, &r, &lavaCreated);
  connectTo<EventMineDetonated>(m, &r, &mineDetonated);
  connectTo<EventGroundChanged>(m, &r, &groundChanged);
  connectTo<EventRocketCreated>(m, &r, &rocketCreated);
  connectTo<EventRocketGNDCreated>(m, &r, &groundRocketCreated);
  connectTo<EventStartSmokeing>(m, &r, &startSmoking);
  connectTo<EventStopSmokeing>(m, &r, &stopSmoking);
  connectTo<EventStartMagnet>(m, &r, &startMagnet);
  connectTo<EventStopMagnet>(m, &r, &stopMagnet);
  connectTo<EventRocketTick>(m, &r, &rocketTick);
  connectTo<EventExtraCollectable>(m, &r, &collectableTaken);
}

void WorldEvents::watchProjectile(ecs::Entity* entity) {
  MinigameState* minigame = currentMinigame();
  if (entity == nullptr || minigame == nullptr) return;
  ecs::EventEntityDestroyed::Handler handler;
  util::bindFirst(&projectileDestroyed, &r, handler);
  minigame->watchList.append(entity->connect<ecs::EventEntityDestroyed>(handler));
}

void WorldEvents::onLavaCreated(ecs::Entity* entity) {
  if (entity == nullptr) return;
  fallingMeteors.push_back(entity->id);
  watchProjectile(entity);
  playWorldSound("meteor_falling");
}

void WorldEvents::onRocketCreated(ecs::Entity* entity, int32_t groundFlag) {
  if (entity == nullptr) return;
  if (entity->getComponent<extraRocket>() == nullptr) entity->addComponent<extraRocket>()->state = groundFlag;
  playWorldSound("rocket");
  watchProjectile(entity);
}

void WorldEvents::onProjectileDestroyed(ecs::Entity* entity) {
  const b2Body* body = bodyOf(entity);
  if (r.scene() == nullptr || body == nullptr) return;
  const float angle = body->GetAngle();
  const float x = body->GetPosition().x;
  const float y = body->GetPosition().y;
  int32_t layer = 0;
  const float depth = layerDepthOf(r, body, layer);
  const extraInfo* info = entity->getComponent<extraInfo>();
  const extrameteor* meteor = entity->getComponent<extrameteor>();
  const int32_t mode = jzvrender::minigameMode();

  if (const extraRocket* rocket = entity->getComponent<extraRocket>()) {
    const ecs::Entity* player = r.scene()->player.get();
    const Position* at = player != nullptr ? player->getComponent<Position>() : nullptr;
    const bool digs = rocket->state == 1 || rocket->state >= 10;
    if (digs && info != nullptr && at != nullptr &&
        std::fabs(x - (r.scene()->levelGen().exitPosition[0] - at->x)) > 5.0f) {
      if (mode == 5) {
        r.digSteepCrater(x);
      } else {
        const float t = info->scale;
        const int32_t n = static_cast<int32_t>(t * 5.0f);
        float d = t * 1.5f * 0.5f;
        if (mode == 6) d *= 0.5f;
        if (meteor != nullptr) d *= meteor->scale;
        r.digCrater(static_cast<int32_t>(x) - n / 5, static_cast<int32_t>(static_cast<float>(n) * 1.5f), d);
      }
    }
    playWorldSound("meteor_impact_metal");
    setLastExplosion(x, y, depth);
    float bx = x;
    float by = y;
    float scale = 1.0f;
    int32_t kind = 0;
    if (y > r.scene()->groundHeightOfCurrent(x) + 1.0f) {
      kind = 1;
      by -= 2.5f;
    }
    if (rocket->label1 == "bulletA") {
      scale = 0.5f;
      bx += 1.0f;
      by += 1.5f;
    }
    r.spawnEffect(bx, by, 1.5f, kind, 0, scale, 1.0f, rocket->value7);
  }

  if (meteor != nullptr) {
    auto found = std::find(fallingMeteors.begin(), fallingMeteors.end(), entity->id);
    if (found == fallingMeteors.end()) return;
    const int32_t i = static_cast<int32_t>(found - fallingMeteors.begin());
    ImpactRecord record;
    record.position = VECTOR3{x, y, depth};
    record.variant = i % 5 + 1;
    record.angle = angle;
    record.meteorIndex = i;
    impactRecords.push_back(record);
    const float t = info != nullptr ? info->scale : 0.0f;
    if (t > 0) {
      if (entity->collector != nullptr && entity->collector == r.scene()->player.get()) {
        playWorldSound("meteor_impact_metal");
      } else {
        const int32_t n = static_cast<int32_t>(t * 5.0f);
        r.digCrater(static_cast<int32_t>(x) - n / 5, n, t * 0.3f / 3.0f);
        playWorldSound("meteor_impact");
      }
    }
    setLastExplosion(x, y, depth);
  }
}

void WorldEvents::onMineDetonated(ecs::Entity* entity) {
  const b2Body* body = bodyOf(entity);
  if (body == nullptr) return;
  const float x = body->GetPosition().x;
  const float y = body->GetPosition().y;
  int32_t layer = 0;
  const float depth = layerDepthOf(r, body, layer);
  if (jzvrender::minigameMode() == 5 && entity->getComponent<extraMine>() != nullptr) {
    r.spawnEffect(x, y, 1.5f, 0, 0, 1.0f, 1.0f, 1);
    playWorldSound("bomb_detonation");
  } else {
    r.digCrater(static_cast<int32_t>(x) - 2, 10, 0.9f);
  }
  playWorldSound("landmine");
  setLastExplosion(x, y, depth);
}

void WorldEvents::onGroundChanged(ecs::Entity* ground, float a, float b) {
  if (r.scene() == nullptr || ground == nullptr) return;
  int32_t layer = 0;
  const float depth = layerDepthOf(r, bodyOf(ground), layer);
  playWorldSound("magic");
  const HeightMap2d* map = ground->getComponent<HeightMap2d>();
  if (map == nullptr || map->spacing <= 0 || map->heights.size() < 2) return;
  const float s = map->spacing;
  const float x = a - b;
  const int64_t first = static_cast<int64_t>(x / s) - 1;
  if (first < 0) return;
  const int64_t width = 1 - static_cast<int64_t>(b * -2.0f / s);
  if (first + width >= static_cast<int64_t>(map->deformation.size()) || first > INT32_MAX || width > INT32_MAX) return;
  r.scene()->rebuildGroundStrips(static_cast<int32_t>(first), static_cast<int32_t>(width), layer);
  groundChanges.push_back(
      GroundChangeRecord{x, clampedHeightAt(*map, x), depth, static_cast<int32_t>(width / 2), layer});
}

void WorldEvents::onStartMagnet(ecs::Entity* entity) {
  magnetActive = 1;
  playWorldSound("magnet");
  if (entity != nullptr) entity->addComponent<extramagnet>();
}

void WorldEvents::onStopMagnet(ecs::Entity* entity) {
  magnetActive = 0;
  if (entity != nullptr) entity->removeComponent(ecs::componentTypeId<extramagnet>());
}

void WorldEvents::onExtraCollectable(ecs::Entity* entity) {
  const int32_t mode = jzvrender::minigameMode();
  if (mode == 3) {
    // Ten seconds off the level clock.
    if (r.scene() != nullptr) r.scene()->run.raceTime -= 10.0;
  } else if (mode == 4) {
    if (r.game() != nullptr && r.game()->frontEnd != nullptr) r.game()->frontEnd->worldValues().bonusCounter += 3;
  } else if (modeSettings().pickupBoxes != 0 && r.frameSteps.collectPowerup) {
    r.frameSteps.collectPowerup(entity);
  }
}

// --- the renderer's entries ---

void jzvrender::connectEventHandlers() { eventsPart->connectEventHandlers(); }
void jzvrender::watchProjectile(ecs::Entity* entity) { eventsPart->watchProjectile(entity); }
void jzvrender::onLavaCreated(ecs::Entity* entity) { eventsPart->onLavaCreated(entity); }
void jzvrender::onRocketCreated(ecs::Entity* entity, int32_t groundFlag) {
  eventsPart->onRocketCreated(entity, groundFlag);
}
void jzvrender::onProjectileDestroyed(ecs::Entity* entity) { eventsPart->onProjectileDestroyed(entity); }
void jzvrender::onMineDetonated(ecs::Entity* entity) { eventsPart->onMineDetonated(entity); }
void jzvrender::onGroundChanged(ecs::Entity* ground, float a, float b) { eventsPart->onGroundChanged(ground, a, b); }
void jzvrender::onStartMagnet(ecs::Entity* entity) { eventsPart->onStartMagnet(entity); }
void jzvrender::onStopMagnet(ecs::Entity* entity) { eventsPart->onStopMagnet(entity); }
void jzvrender::onExtraCollectable(ecs::Entity* entity) { eventsPart->onExtraCollectable(entity); }

}  // namespace zqv
