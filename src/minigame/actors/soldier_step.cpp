// The per-frame enemy step (release at the spawn points, the actor updates,
// mode 4's gun, zombie groans) and the hit step that turns the player's
// collisions into damage, healing and removals; a zombie's death.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/projectile_launcher.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

namespace {

// What a heal item may raise energy to: 100, or a larger maximum (the run
// reset gives the player 800, which a cap of 100 would take away).
float healCap(const extraSoldier& soldier) { return std::max(100.0f, soldier.maxHealth); }

}  // namespace

void cMenuSoldierStep::updateSoldiers(float dt) {
  SoldierRunValues& run = soldierRun;
  if (run.shotTimer > 0) run.shotTimer -= dt;
  run.zombieNear = 0;
  run.enemyContact = 0;
  for (SoldierRecord& record : soldiers) {
    if (record.active == 0) continue;
    if (ecs::Entity* entity = record.actors.first.get()) {
      if (auto* soldier = entity->getComponent<extraSoldier>()) soldier->value8 = record.x;
    }
  }
  releaseFromSpawnPoints();
  // By index: an update may append records.
  for (size_t i = 0; i < soldiers.size(); ++i) {
    if (soldiers[i].active != 0) soldiers[i].update(dt);
  }
  autoGun();
  // This frame's projectiles and explosions have been read by every actor;
  // the launchers fill them again next frame.
  if (Scene* scene = currentScene()) {
    for (int32_t side = 0; side < 2; ++side) {
      scene->launcherShared.liveProjectiles[side].clear();
      scene->launcherShared.explosions[side].clear();
    }
  }
  zombieGroans(dt);
}

void cMenuSoldierStep::zombieGroans(float dt) {
  SoldierRunValues& run = soldierRun;
  if (modeSettings().zombies == 0 || run.zombieNear == 0) return;
  run.groanTimer -= dt;
  ActorSoundPort& sounds = menu_.actorSounds();
  if (sounds.isPlaying(menu_, 1) || run.groanTimer > 0) return;
  char name[16];
  std::snprintf(name, sizeof(name), "zombie%02d", NextRandom() % 14 + 1);
  sounds.play(menu_, name, 1, 0, 0, 1.0f);
  run.groanTimer = 3.0f + 3.0f * static_cast<float>(NextRandom() % 10000) / 10000.0f;
}

void cMenuSoldierStep::releaseFromSpawnPoints() {
  Scene* scene = currentScene();
  if (scene == nullptr || !scene->run.running) return;
  const b2Body* player = actorMainBody(scene->player.get());
  if (player == nullptr) return;
  const float px = player->GetPosition().x;
  std::vector<SoldierSpawnPoint>& points = scene->enemyUpkeep().spawnPoints;
  for (SoldierSpawnPoint& point : points) {
    if (point.count <= 0 || !(px < point.x && point.x - px < 100.0f)) continue;
    auto free = std::find_if(soldiers.begin(), soldiers.end(), [&](const SoldierRecord& record) {
      return record.active == 0 && record.spawnGroup == point.group && record.actors.first.get() != nullptr &&
             record.kind == 3;
    });
    if (free == soldiers.end()) continue;
    SoldierRecord& record = *free;
    ecs::Entity* entity = record.actors.first.get();
    const auto s = static_cast<float>(static_cast<int32_t>(point.spread));
    record.x = point.x - s + static_cast<float>(NextRandom() % 10000) / 10000.0f * s * 2.0f;
    --point.count;
    extraSoldier* soldier = entity->getComponent<extraSoldier>();
    if (soldier != nullptr) soldier->reset();
    record.header.value1 = 0;
    record.header.value2 = 1;
    record.header.next = "start";
    record.header.current = "none";
    record.header.next = "walk";
    record.active = 1;
    if (soldier != nullptr) {
      soldier->collidable = 1;
      soldier->value8 = record.x;
    }
    if (b2Body* body = actorMainBody(entity)) body->SetTransform(b2Vec2(record.x, record.y), 0.0f);
  }
  auto spent = std::find_if(points.begin(), points.end(), [](const SoldierSpawnPoint& p) { return p.count <= 0; });
  if (spent != points.end()) {
    *spent = points.back();
    points.pop_back();
  }
}

void cMenuSoldierStep::autoGun() {
  Scene* scene = currentScene();
  if (modeSettings().mode != 4 || scene == nullptr || scene->enemyUpkeep().gunFireTimer > 0) return;
  const b2Body* player = actorMainBody(scene->player.get());
  if (player == nullptr) return;
  const b2Vec2 p = player->GetPosition();
  const float a = player->GetAngle();
  const float hx = std::cos(a);
  const float hy = std::sin(a);
  for (const SoldierRecord& record : soldiers) {
    const ecs::Entity* entity = record.actors.first.get();
    const extraSoldier* soldier = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
    if (record.active == 0 || soldier == nullptr || soldier->flagC == 0) continue;
    float dx = record.x - p.x;
    float dy = record.y - p.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length >= 40.0f) continue;
    if (length >= 1.1920929e-7f) {
      dx /= length;
      dy /= length;
    }
    // Clamped: a rounding above 1 would make the angle NaN.
    float degrees = std::acos(std::clamp(dx * hx + dy * hy, -1.0f, 1.0f)) / 0.017453293f;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    if (degrees > 357.0f || degrees < 3.0f) {
      scene->enemyUpkeep().gunFireTimer = 1.0f;
      menu_.actorSounds().play(menu_, "tank_gun", -1, 1, 0, 1.0f);
    }
  }
}

void cMenuSoldierStep::applyHits() {
  Scene* scene = currentScene();
  ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  extraCollider* collider = player != nullptr ? player->getComponent<extraCollider>() : nullptr;
  if (collider == nullptr) return;
  const int32_t mode = modeSettings().mode;
  while (!collider->hitters.empty()) {
    const util::Handle<ecs::Entity> hit = collider->hitters.front();
    collider->hitters.pop_front();
    ecs::Entity* entity = hit.get();
    if (entity == nullptr) continue;
    extraSoldier* energy = player->getComponent<extraSoldier>();
    auto damage = [&](float amount) {
      if (energy != nullptr) energy->applyDamage(amount);
    };
    if (mode == 4) {
      if (entity->hasComponent<HeightMap2d>()) {
        const float v = std::fabs(collider->velocityY);
        if (v > 10.0f) {
          damage(-1000.0f);
        } else if (v > 4.0f) {
          damage(-100.0f);
        }
        if (scene->levelFlow().pauseCountdown > 0) {
          damage(-1000.0f);
          if (jzvrender* renderer = actorRenderer(menu_)) renderer->startWreckSequence(1);
        }
      }
      if (const extraGun* gun = entity->getComponent<extraGun>(); gun != nullptr && gun->value2 == 1) damage(-5.0f);
    } else if (mode == 5) {
      bool destroy = false;
      if (const extraShootable* shootable = entity->getComponent<extraShootable>()) {
        float amount = -15.0f;
        if (shootable->value1 == 1) amount = shootable->value3 == 1.0f ? -20.0f : -5.0f;
        damage(amount);
        menu_.showWarning();
        entity->removeComponent(ecs::componentTypeId<extraShootable>());
        if (jzvrender* renderer = actorRenderer(menu_)) {
          if (const b2Body* body = actorMainBody(entity)) {
            renderer->spawnEffect(body->GetPosition().x, body->GetPosition().y, 1.5f);
          }
        }
        menu_.actorSounds().play(menu_, "bomb_detonation", -1, 0, 0, 1.0f);
        destroy = true;
      }
      if (entity->hasComponent<extraMine>()) {
        damage(-24.0f);
        menu_.showWarning();
        entity->removeComponent(ecs::componentTypeId<extraMine>());
        destroy = true;
      }
      if (entity->hasComponent<SpecialItem>()) {
        if (energy != nullptr) {
          energy->health += 20.0f;
          if (energy->health > healCap(*energy)) energy->health = healCap(*energy);
        }
        entity->destroy();
      } else if (destroy) {
        entity->destroy();
      }
    } else if (mode == 6) {
      if (const extrameteor* meteor = entity->getComponent<extrameteor>()) {
        const int32_t size = meteor->sizeClass;
        damage(size == 1 ? -3.0f : size == 2 ? -5.0f : size == 3 ? -15.0f : -1.0f);
        entity->destroy();
      }
    }
  }
}

void cMenuSoldierStep::onZombieKilled() {
  ++zombieDiedCC;
  if (modeSettings().mode == 4) menu_.score += 10;
  static constexpr int32_t kMilestones[5] = {100, 200, 300, 500, 1000};
  for (int32_t i = 0; i < 5; ++i) {
    // The achievement that would follow is left out.
    if (zombieDiedCC == kMilestones[i]) killMilestones[i] = 1;
  }
  ActorSoundPort& sounds = menu_.actorSounds();
  if (sounds.isPlaying(menu_, 4)) return;
  static constexpr const char* kDeaths[6] = {"zombie_death01", "zombie_death02", "zombie_death03",
                                             "zombie_death04", "zombie_death05", "zombie_death06"};
  sounds.play(menu_, kDeaths[NextRandom() % 6], 4, 0, 0, 1.0f);
}

}  // namespace zqv
