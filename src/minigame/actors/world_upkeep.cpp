// Keeping the player's neighbourhood alive: loose bodies drawn in, far
// bodies asleep or gone, planes at the track's pace, the power-up timers,
// the run's end, far guns, shooting targets and floating collectables; and
// the small lookups the renderer and the actors ask of the front end.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

namespace {

constexpr float kPullRadius = 13.8f;
constexpr int32_t kPowerUpTypes = 17;

b2Body* playerBody() { return currentScene() != nullptr ? actorMainBody(currentScene()->player.get()) : nullptr; }

float frameTime() {
  cXClock* clock = GetKernel()->m_clock;
  return clock != nullptr ? clock->GetElapsedTime() : 1.0f / 60.0f;
}

template <class T>
ecs::ComponentRange ownersOf(Scene& scene) {
  return ecs::ComponentRange(scene.world != nullptr ? scene.world->entities : nullptr, ecs::componentTypeId<T>());
}

// Guns more than 150 away from the player go.
void dropFarGuns(Scene& scene, float px, float py) {
  for (ecs::Entity* entity : ownersOf<extraGun>(scene)) {
    const Position* position = entity->getComponent<Position>();
    if (position == nullptr) continue;
    if (position->x < px - 150.0f || position->x > px + 150.0f || position->y < py - 150.0f ||
        position->y > py + 150.0f) {
      entity->destroy();
    }
  }
}

// Moving shooting targets within 70 ahead come at the player at their
// speed.
void driveShootingTargets(Scene& scene, float px) {
  for (ecs::Entity* entity : ownersOf<extraShootable>(scene)) {
    const extraShootable* target = entity->getComponent<extraShootable>();
    const Position* position = entity->getComponent<Position>();
    b2Body* targetBody = actorMainBody(entity);
    if (target->value1 != 1 || position == nullptr || targetBody == nullptr || !(position->x < px + 70.0f)) continue;
    const float speed = static_cast<float>(target->value2) * 8.0f / 10.0f + 4.0f;
    const b2Vec2 velocity = targetBody->GetLinearVelocity();
    // Box2D wakes a sleeping body for any velocity that is not zero.
    if (speed > std::fabs(velocity.x)) targetBody->SetLinearVelocity(b2Vec2(-speed - 1.0f, velocity.y));
  }
}

// The floating collectables bob 4 above the current ground by the pulse
// clock.
void bobCollectables(Scene& scene, float pulseClock) {
  const ecs::Entity* ground = scene.getGround(scene.groundsPart().currentGround).get();
  const HeightMap2d* heights = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  if (heights == nullptr) return;
  const float bob = 4.0f * std::sin(pulseClock * 6.2831855f * 0.2f);
  for (ecs::Entity* entity : ownersOf<extraCollectable>(scene)) {
    b2Body* item = actorMainBody(entity);
    if (item == nullptr) continue;
    const float x = item->GetPosition().x;
    item->SetTransform(b2Vec2(x, heights->getHeight(x) + 4.0f + bob), 0.0f);
  }
}

}  // namespace

void cMenuWorldUpkeep::pullNearbyBodies() {
  Scene* scene = currentScene();
  const b2Body* player = playerBody();
  if (player == nullptr) return;
  const float dt = frameTime();
  b2Vec2 centre = player->GetPosition();
  const int32_t k = static_cast<int32_t>(centre.x * 2.0f) / 30 - 1;
  if (modeSettings().mode == 4) centre += b2Vec2(-3.0f, 2.0f);
  for (int32_t bucket = k; bucket <= k + 2; ++bucket) {
    if (bucket < 0 || bucket >= static_cast<int32_t>(scene->levelGen().cellEntities.size()) || bucket > 999) continue;
    for (const Scene::EntityHandle& handle : scene->levelGen().cellEntities[static_cast<size_t>(bucket)]) {
      b2Body* body = actorMainBody(handle.get());
      if (body == nullptr) continue;
      b2Vec2 towards = centre - body->GetPosition();
      const float squared = towards.LengthSquared();
      const float d = squared <= 1e-30f ? squared : std::sqrt(squared);
      if (d > kPullRadius) continue;
      if (d > 1e-30f) towards *= 1.0f / d;
      const float step = (kPullRadius - d) * 0.5f * dt;
      body->SetTransform(body->GetPosition() + step * towards, body->GetAngle() + 2.0f * dt);
    }
  }
}

void cMenuWorldUpkeep::updateSleepWindow(float) {
  Scene* scene = currentScene();
  const b2Body* player = playerBody();
  if (player == nullptr) return;
  const float px = player->GetPosition().x;
  for (ecs::Entity* entity : ownersOf<extraPhySleep>(*scene)) {
    b2Body* body = actorMainBody(entity);
    if (body == nullptr) continue;
    extraPhySleep* sleep = entity->getComponent<extraPhySleep>();
    const float bx = body->GetPosition().x;
    if (bx < px + 50.0f) {
      if (sleep->asleep == 1) {
        sleep->asleep = 0;
        body->SetAwake(true);
      }
    } else {
      sleep->asleep = 1;
      body->SetAwake(false);
    }
    if (bx < px - 20.0f) entity->destroy();
  }
}

void cMenuWorldUpkeep::pacePlaneLaunches(float dt) {
  Scene* scene = currentScene();
  const b2Body* player = playerBody();
  if (player == nullptr) return;
  const float px = player->GetPosition().x;
  int32_t planes = 0;
  for (const SoldierRecord& record : menu_.soldierStep().soldiers) {
    const ecs::Entity* entity = record.actors.first.get();
    const extraSoldier* soldier = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
    if (record.kind == 2 && soldier != nullptr && soldier->flagC != 0) ++planes;
  }
  const int32_t allowed = (scene->trackValueAt(px) - 1) % 3 + 1;
  if (planes >= allowed) return;
  float& timer = menu_.soldierStep().soldierRun.planeLaunchTimer;
  timer += dt;
  if (timer > 5.0f) {
    timer = 0;
    if ((scene->trackFlagsAt(px) & 1) != 0) menu_.startBombRun(1);
  }
}

void cMenuWorldUpkeep::finishPowerUp(int32_t type) {
  PowerUpSlot& slot = menu_.powerUpSlots[type];
  slot.type = type;
  slot.finish();
}

void cMenuWorldUpkeep::updateWorld(float dt) {
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  if (worldUpkeepFrames > 0) --worldUpkeepFrames;
  if (scene->isPaused() && worldUpkeepFrames <= 0) return;
  if (dt < 0.0001f || dt > 1.0f) dt = 0.0001f;
  const int32_t mode = modeSettings().mode;
  if (scene->run.running || worldUpkeepFrames > 0 || menu_.worldValues().wreckTimer > 0) runWorldTimers(*scene, dt);
  wreckWithoutEnergy(*scene);
  menu_.applyHits();
  if (mode == 5 || mode == 7) updateSleepWindow(dt);
  const b2Body* body = playerBody();
  if (body == nullptr) return;
  const b2Vec2 player = body->GetPosition();
  dropFarGuns(*scene, player.x, player.y);
  driveShootingTargets(*scene, player.x);
  bobCollectables(*scene, menu_.frameStep().pulseClock);
}

void cMenuWorldUpkeep::runWorldTimers(Scene& scene, float dt) {
  const int32_t mode = modeSettings().mode;
  menu_.updateActions(dt);
  if (modeSettings().pickupBoxes != 0) countDownPowerUps(dt);
  if (mode == 5) pacePlaneLaunches(dt);
  if (mode == 6) scene.stepMode6(dt);
  menu_.soldierStep().actorClock -= dt;
}

void cMenuWorldUpkeep::countDownPowerUps(float dt) {
  for (int32_t i = 0; i < kPowerUpTypes; ++i) {
    PowerUpSlot& slot = menu_.powerUpSlots[i];
    slot.type = i;
    if (slot.duration > 0) {
      slot.duration -= dt;
      // Also at exactly 0: a slot ending there would never finish.
      if (slot.duration <= 0) {
        slot.duration = 0;
        finishPowerUp(i);
      }
    }
    if (slot.barTime > 0) {
      slot.barTime -= dt;
      if (slot.barTime <= 0) {
        slot.barTime = 0;
        showDialog("ingame_powerapp_bar", false);
      }
    }
  }
}

void cMenuWorldUpkeep::wreckWithoutEnergy(const Scene& scene) {
  ecs::Entity* player = scene.player.get();
  extraSoldier* energy = player != nullptr ? player->getComponent<extraSoldier>() : nullptr;
  if (energy != nullptr && energy->health <= 0) {
    if (jzvrender* renderer = actorRenderer(menu_)) renderer->startWreckSequence(0);
  }
  if (modeSettings().fuelConsumption != 0 && energy != nullptr) {
    const Fuel* fuel = player->getComponent<Fuel>();
    if (fuel != nullptr && fuel->amount <= 0) {
      energy->applyDamage(-1000.0f);
      if (jzvrender* renderer = actorRenderer(menu_)) renderer->startWreckSequence(0);
    }
  }
}

void cMenuWorldUpkeep::onBoxPickup(ecs::Entity* box) {
  if (const extraProperties* properties = box != nullptr ? box->getComponent<extraProperties>() : nullptr) {
    menu_.applyPickupUpgrade(properties->value1 % 6);
  }
  menu_.actorSounds().play(menu_, "box_pickup", -1, 0, 0, 1.0f);
}

void cMenuWorldUpkeep::gunAimPoints(VECTOR3& muzzle, VECTOR3& target) const {
  const Scene* scene = currentScene();
  muzzle = VECTOR3{0, 0, 2.0f};
  target = VECTOR3{0, 0, 0};
  if (scene == nullptr) return;
  const VECTOR3& pivot = scene->enemyUpkeep().gunPivot;
  muzzle = VECTOR3{pivot.x + 0.2f, pivot.y, 2.0f};
  const jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  const float a = (renderer != nullptr ? renderer->gunAngle : 0.0f) * 0.017453292f;
  if (const b2Body* body = playerBody()) {
    target = VECTOR3{body->GetPosition().x + std::cos(a) * 21.0f, body->GetPosition().y - std::sin(a) * 21.0f, 0};
  }
}

bool cMenuWorldUpkeep::eventBitAt(float x) const {
  const Scene* scene = currentScene();
  if (scene == nullptr) return false;
  if (x < 0) {
    const b2Body* body = playerBody();
    if (body == nullptr) return false;
    x = body->GetPosition().x;
  }
  return (scene->trackFlagsAt(x) & 1) != 0;
}

int32_t cMenuWorldUpkeep::carPrice(const std::string& name) {
  for (int32_t value : menu_.runValues().carPrices[name].values) {
    if (value != 0) return value;
  }
  return 0;
}

}  // namespace zqv
