// The actor update of one enemy record: its body is made on the first
// update, a ground enemy parks until a spawn point releases it, walks
// towards the player along the ground and bursts when its health is gone.
#include <box2d/box2d.h>

#include <cstdio>
#include <string>

#include "kernel/random.h"
#include "minigame/actors/actor_globals.h"
#include "minigame/antmenu/ant_menu.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/scene/scene.h"

namespace zqv {

namespace {

constexpr int32_t kZombieTypes[5] = {1, 7, 10, 15, 18};
constexpr int32_t kSoldierFrameRates[4] = {37, 29, 33, 25};
constexpr int32_t kSoldierBursts[4] = {6, 2, 3, 1};
constexpr float kSoldierDamage[4] = {20, 20, 25, 160};
constexpr float kBurstSeconds = 2.5f;  // the pieces fly this long
constexpr float kParkedY = -100.0f;

float unitRandom() { return static_cast<float>(NextRandom() % 10000) / 10000.0f; }

extraSoldier* soldierOf(const util::Handle<ecs::Entity>& entity) {
  ecs::Entity* alive = entity.get();
  return alive != nullptr ? alive->getComponent<extraSoldier>() : nullptr;
}

std::string zombieAnimation(int32_t type, const char* suffix) {
  return std::to_string(type) + "_zombie_agressive_walk" + suffix;
}

std::string soldierAnimation(int32_t type, const char* part) {
  char name[32];
  std::snprintf(name, sizeof name, "Soldier_%02d_%s", type, part);
  return name;
}

// The vehicle the record is bound to: the second actor while alive when it
// asks for it, else the player.
util::Handle<ecs::Entity> boundVehicle(const Scene& scene, int32_t anchorChoice) {
  if (anchorChoice == 1 && scene.secondActor.get() != nullptr) return scene.secondActor;
  return scene.player;
}

void placeBody(ecs::Entity* entity, float x, float y) {
  b2Body* body = actorMainBody(entity);
  if (body == nullptr) return;
  body->SetTransform(b2Vec2(x, y), 0.0f);
  body->SetLinearVelocity(b2Vec2(0, 0));
  body->SetAngularVelocity(0);
}

}  // namespace

void SoldierRecord::update(float dt) {
  Scene* scene = g_scene;
  antMenu* menu = g_antMenu;
  if (scene == nullptr || menu == nullptr) return;
  const MinigameModeSettings& settings = modeSettings();
  const bool zombies = settings.zombies != 0;
  const bool first = header.value2 != 0;
  header.value2 = 0;
  bool done = false;
  const std::string state = header.next;

  if (state == "start") {
    if (actors.first.get() == nullptr) {
      anchor = boundVehicle(*scene, anchorChoice);
      x = startOffset + (anchorChoice == 1 ? 70.0f : 1.0f);
      EntityFactory factory(scene, scene->world);
      factory.createSoldierBody(actors.first, scene->worldOf(scene->player), scene->getGroundOf(scene->player),
                                VECTOR2{x, kParkedY}, 0.6f, 1.8f, 0.0f, 0, variant, 0);
      if (b2Body* body = actorMainBody(actors.first.get())) body->SetGravityScale(0);
      if (ecs::Entity* entity = actors.first.get()) {
        entity->getComponent<extraTrackInfo>()->side = 1;
        entity->getComponent<extraTrackInfo>()->value = static_cast<int32_t>(NextRandom() % 5);
      }
    }
    phaseA = unitRandom() * 8.0f;
    phaseB = unitRandom() * 8.0f;
    phaseC = unitRandom() * 8.0f;
    depthKey = menu->soldierDepthCounter;
    menu->soldierDepthCounter += 2.0f;
    scale = 1.0f;
    if (kind == 3) {
      if (zombies) {
        const int32_t pick = static_cast<int32_t>(NextRandom() % 5);
        enemyType = kZombieTypes[pick];
        frameRate = 25;
        scale = 0.9f + static_cast<float>(enemyType) * 0.025f;
      } else {
        enemyType = static_cast<int32_t>(NextRandom() % 4) + 1;
        frameRate = kSoldierFrameRates[enemyType - 1];
        burstCount = kSoldierBursts[enemyType - 1];
        damage = kSoldierDamage[enemyType - 1];
        scale = 0.5f;
      }
      if (spawnGroup == 1) scale = 2.0f;
      halfHeight = scale * 2.5f * (settings.mode == 4 ? 2.0f : 1.0f);
      yOffset = (scale * 2.5f - 2.5f) * 0.5f;
    } else if (kind == 1) {
      halfHeight = 0.5f;
      bodyAnimation = "general_idle";
    }
    extraSoldier* soldier = soldierOf(actors.first);
    // Ground enemies wait for a spawn point; planes are not flown here.
    if (kind != 1) {
      active = 0;
      if (soldier != nullptr) soldier->collidable = 0;
    }
    header.next = kind == 1 ? "ride" : "parked";
    header.value2 = 1;
  } else if (state == "walk") {
    extraSoldier* soldier = soldierOf(actors.first);
    if (first) {
      bodyAnimation = zombies ? zombieAnimation(enemyType, "") : soldierAnimation(enemyType, "walk");
      gunAnimation = zombies ? "" : soldierAnimation(enemyType, "Gun_Walk");
      animMode = 0;
      animTime = unitRandom();
      if (anchor.get() == nullptr) anchor = boundVehicle(*scene, anchorChoice);
    }
    if (soldier == nullptr || !(soldier->health > 0)) {
      header.next = "dying";
      header.value2 = 1;
    } else {
      animTime += dt * animSpeed;
      // Variant 0 stands and waits; the others walk, some faster.
      if (variant != 0) x -= walkSpeed * (variant == 3 ? 1.5f : 1.0f) * dt;
      y = scene->groundHeightAt(scene->player, x) + 0.9f;
      placeBody(actors.first.get(), x, y);
      soldier->value8 = x;
      if (const b2Body* bound = actorMainBody(anchor.get())) {
        const float ahead = x - bound->GetPosition().x;
        if (kind == 3 && ahead < 30.0f && ahead > -1.0f) menu->soldierRun.zombieNear = 1;
      }
      if (const b2Body* player = actorMainBody(scene->player.get())) {
        const float dx = x - player->GetPosition().x;
        const float dy = y - player->GetPosition().y;
        if (dx * dx + dy * dy < 4.0f) menu->soldierRun.enemyContact = 1;
        // Left far behind: back to the parking place for the next release.
        if (dx < -40.0f) {
          active = 0;
          soldier->collidable = 0;
          placeBody(actors.first.get(), x, kParkedY);
        }
      }
    }
  } else if (state == "dying") {
    extraSoldier* soldier = soldierOf(actors.first);
    if (first) {
      animTime = 0;
      pieceOffsets.clear();
      pieceVelocities.clear();
      if (zombies) {
        bodyAnimation = zombieAnimation(NextRandom() % 2 == 0 ? 2 : 3, "_explosion");
        gunAnimation.clear();
        animMode = 2;
        menu->onZombieKilled();
      } else {
        bodyAnimation = soldierAnimation(enemyType, "death");
        gunAnimation = soldierAnimation(enemyType, "Gun_Death");
        animMode = 0;
      }
      if (soldier != nullptr) soldier->collidable = 0;
      // A tank whose enemy died stops.
      if (ecs::Entity* tank = anchor.get()) {
        if (auto* control = tank->getComponent<AITankControl>()) control->header.queue.push_back("brake");
      }
    }
    animTime += dt;
    if (!zombies && frameCount > 0 && animTime * static_cast<float>(frameRate) >= static_cast<float>(frameCount)) {
      animMode = 3;
    }
    if (animTime >= kBurstSeconds) {
      active = 0;
      if (soldier != nullptr) {
        soldier->flagC = 0;
        soldier->collidable = 0;
      }
      placeBody(actors.first.get(), x, kParkedY);
      done = true;
    }
  } else if (state == "ride") {
    if (anchor.get() == nullptr) anchor = boundVehicle(*scene, anchorChoice);
    animTime += dt;
  }
  if (done) header.next = "parked";
  if (extraSoldier* soldier = soldierOf(actors.first)) soldier->tick(dt);
}

}  // namespace zqv
