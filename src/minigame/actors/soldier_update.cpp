// The actor update of one enemy record: its body is made on the first
// update, a ground enemy parks until a spawn point releases it, walks
// towards the player along the ground, shoots at it (soldiers), takes the
// player's projectiles and bursts when its health is gone; a plane flies
// over the player and shoots; a rider shows what its tank takes.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/random.h"
#include "minigame/actors/actor_helpers.h"
#include "minigame/actors/soldier_drawing.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/projectile_launcher.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

constexpr int32_t kZombieTypes[5] = {1, 7, 10, 15, 18};
constexpr int32_t kSoldierFrameRates[4] = {37, 29, 33, 25};
constexpr int32_t kSoldierBursts[4] = {6, 2, 3, 1};
constexpr float kSoldierDamage[4] = {20, 20, 25, 160};
constexpr float kBurstSeconds = 2.5f;  // the pieces fly this long
constexpr float kParkedY = -100.0f;
constexpr float kShotReach = 25.0f;    // enemies open fire this far ahead of the player
constexpr float kShotSpacing = 0.15f;  // seconds between the shots of a burst
constexpr float kShotSpeed = 120.0f;   // the enemy bullets' speed
constexpr float kReloads[3] = {3.0f, 5.0f, 10.0f};
constexpr float kPlaneAhead = 70.0f;   // where a plane comes in, ahead of its vehicle
constexpr float kPlaneBehind = 40.0f;  // and where it turns back to come in again
constexpr float kPlaneHeight = 7.0f;   // above the ground
constexpr float kPlaneSpeed = 9.0f;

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

int32_t sideOf(const util::Handle<ecs::Entity>& entity) {
  const ecs::Entity* alive = entity.get();
  const extraTrackInfo* track = alive != nullptr ? alive->getComponent<extraTrackInfo>() : nullptr;
  return track != nullptr ? track->side : 1;
}

const b2Body* playerBody(const Scene& scene) { return actorMainBody(scene.player.get()); }

// One enemy bullet at the player, from where the enemy was drawn (its body
// position before the first drawing): a gun bullet body the physics flies
// and the player's collisions take, recorded in the scene's bullet list.
void fireAtPlayer(Scene& scene, SoldierRecord& record, const extraSoldier& soldier) {
  const b2Body* player = playerBody(scene);
  if (player == nullptr) return;
  const bool drawn = soldier.modelOffset[0] != 0 || soldier.modelOffset[1] != 0 || soldier.modelOffset[2] != 0;
  const VECTOR3 origin = drawn ? VECTOR3{soldier.modelOffset[0], soldier.modelOffset[1] + 1.2f, soldier.modelOffset[2]}
                               : VECTOR3{record.x, record.y + 1.2f, record.z};
  VECTOR3 direction{player->GetPosition().x - origin.x, player->GetPosition().y + 0.5f - origin.y, 0};
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  direction = length > 1e-6f ? VECTOR3{direction.x / length, direction.y / length, 0} : VECTOR3{-1, 0, 0};
  GunBullet bullet;
  bullet.bodyDriven = 1;
  bullet.hitsEnemies = 0;
  bullet.fromEnemy = 1;
  bullet.damage = record.damage;
  bullet.size = 15.0f;
  bullet.origin = origin;
  bullet.position = origin;
  bullet.previous = origin;
  bullet.direction = direction;
  const VECTOR2 start{origin.x, origin.y};
  scene.spawnGunBullet(bullet.projectile, start, VECTOR2{start.x + 2.0f * direction.x, start.y + 2.0f * direction.y},
                       VECTOR2{kShotSpeed * direction.x, kShotSpeed * direction.y}, 1, 0);
  if (ecs::Entity* shot = bullet.projectile.get()) {
    // An enemy's gun: the player's hit step knows it by this mark.
    if (auto* gun = shot->getComponent<extraGun>()) gun->value2 = 1;
    if (b2Body* body = actorMainBody(shot)) body->SetGravityScale(0);
  }
  SoldierEntry entry;
  writeGunBullet(bullet, entry);
  scene.soldierShots.push_back(entry);
}

// True while the player lies ahead within reach of an enemy at x.
bool playerInReach(const Scene& scene, float x) {
  const b2Body* player = playerBody(scene);
  if (player == nullptr || !scene.run.running) return false;
  const float ahead = x - player->GetPosition().x;
  return ahead > 2.0f && ahead < kShotReach;
}

// A burst of the record's burstCount shots, kShotSpacing apart
// (stateWords[0] counts them, aimTimer spaces them); then the weapon reloads
// for 3, 5 or 10 s. True once the burst is over.
bool fireBurst(Scene& scene, SoldierRecord& record, const extraSoldier& soldier, float dt) {
  record.aimTimer -= dt;
  if (record.aimTimer > 0) return false;
  if (record.stateWords[0] >= record.burstCount) {
    record.stateWords[0] = 0;
    record.weaponState.timer = kReloads[NextRandom() % 3];
    return true;
  }
  fireAtPlayer(scene, record, soldier);
  ++record.stateWords[0];
  record.aimTimer = kShotSpacing;
  return false;
}

// The player's projectiles in flight against a shown ground enemy: one
// within its hit segment takes the tank's projectile damage off it and
// explodes there (the launcher's next update); explosions of its side
// hurt it by distance.
void takeProjectiles(antMenu& menu, SoldierRecord& record, extraSoldier& soldier, int32_t side) {
  for (const util::Handle<ecs::Entity>& handle : liveProjectileList(side)) {
    ecs::Entity* projectile = handle.get();
    const b2Body* body = actorMainBody(projectile);
    if (body == nullptr || !(soldier.health > 0)) continue;
    const extraRocket* flight = projectile->getComponent<extraRocket>();
    Collectable* collectable = projectile->getComponent<Collectable>();
    if (flight == nullptr || flight->label1 == "mine" || collectable == nullptr || collectable->collected != 0)
      continue;
    const b2Vec2 p = body->GetPosition();
    if (!(std::fabs(p.x - record.x) < 1.0f && std::fabs(p.y - record.y) <= record.halfHeight)) continue;
    soldier.applyDamage(-menu.weaponValue(5));
    collectable->collected = 1;
  }
  for (const ExplosionRecord& blast : explosionList(side)) {
    const float dx = record.x - blast.x;
    const float dy = record.y - blast.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (blast.radius > 0 && d <= blast.radius) soldier.applyDamage(blast.damageAt(d));
  }
}

// The player's projectiles reach a walking or shooting enemy first; true,
// with "dying" next, once its health is gone.
bool struckDown(antMenu& menu, SoldierRecord& record, extraSoldier* soldier) {
  if (soldier != nullptr) takeProjectiles(menu, record, *soldier, sideOf(record.actors.first));
  if (soldier != nullptr && soldier->health > 0) return false;
  record.header.next = "dying";
  record.header.value2 = 1;
  return true;
}

// A rider shows what the vehicle it sits on takes: the vehicle's energy
// within the tank's maximum, and each new loss as its own change.
void mirrorVehicle(antMenu& menu, const util::Handle<ecs::Entity>& vehicle, extraSoldier& rider) {
  const ecs::Entity* entity = vehicle.get();
  const extraSoldier* energy = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
  if (energy == nullptr) return;
  rider.maxHealth = menu.weaponValue(1);
  rider.health = std::clamp(energy->health, 0.0f, rider.maxHealth);
  if (energy->damageTotal < rider.damageTotal) {
    rider.value1 = energy->damageTotal - rider.damageTotal;
    rider.value2 = 2.0f;
  }
  rider.damageTotal = energy->damageTotal;
}

// A plane's flight: it comes in kPlaneAhead ahead of its vehicle, flies
// towards and over it with a gentle bob, and comes in again once
// kPlaneBehind behind. In the moon game its orientation carries it.
void flyPlane(const Scene& scene, SoldierRecord& record, bool restart, float dt) {
  const b2Body* vehicle = actorMainBody(record.anchor.get());
  const float vx = vehicle != nullptr ? vehicle->GetPosition().x : record.x;
  if (restart || record.x < vx - kPlaneBehind) {
    record.x = vx + kPlaneAhead + record.phaseA * 5.0f + unitRandom() * 20.0f;
    record.z = 6.0f + record.phaseC;  // behind the road, seen from the camera
  }
  record.x -= (kPlaneSpeed + record.phaseB) * dt;
  record.y = scene.groundHeightAt(scene.player, record.x) + kPlaneHeight +
             std::sin(record.animTime * 0.7f + record.phaseA) * 1.5f;
  if (modeSettings().mode == 5) {
    MATRIX4 place;
    MatrixTranslation(&place, record.x, record.y, record.z);
    std::copy(place.m, place.m + 16, record.orientation);
  }
}

// What one update of a record works with.
struct SoldierFrameContext {
  Scene& scene;
  antMenu& menu;
  bool zombies;
  bool first;  // the state's first update
  float dt;
};

// The record's body on its first start: parked below the ground, on the
// enemy side, without gravity.
void makeSoldierBody(Scene& scene, SoldierRecord& record) {
  record.anchor = boundVehicle(scene, record.anchorChoice);
  record.x = record.startOffset + (record.anchorChoice == 1 ? 70.0f : 1.0f);
  EntityFactory factory(&scene, scene.world);
  factory.createSoldierBody(record.actors.first, scene.worldOf(scene.player), scene.getGroundOf(scene.player),
                            VECTOR2{record.x, kParkedY}, 0.6f, 1.8f, 0.0f, 0, record.variant, 0);
  if (b2Body* body = actorMainBody(record.actors.first.get())) body->SetGravityScale(0);
  if (ecs::Entity* entity = record.actors.first.get()) {
    entity->getComponent<extraTrackInfo>()->side = 1;
    entity->getComponent<extraTrackInfo>()->value = static_cast<int32_t>(NextRandom() % 5);
  }
}

// A ground enemy's type: a zombie or one of four soldiers, with its
// animation rate, burst, damage and size.
void pickEnemyType(SoldierRecord& record, bool zombies) {
  if (zombies) {
    const int32_t pick = static_cast<int32_t>(NextRandom() % 5);
    record.enemyType = kZombieTypes[pick];
    record.frameRate = 25;
    record.scale = 0.9f + static_cast<float>(record.enemyType) * 0.025f;
  } else {
    record.enemyType = static_cast<int32_t>(NextRandom() % 4) + 1;
    record.frameRate = kSoldierFrameRates[record.enemyType - 1];
    record.burstCount = kSoldierBursts[record.enemyType - 1];
    record.damage = kSoldierDamage[record.enemyType - 1];
    record.scale = 0.5f;
  }
  if (record.spawnGroup == 1) record.scale = 2.0f;
  record.halfHeight = record.scale * 2.5f * (modeSettings().mode == 4 ? 2.0f : 1.0f);
  record.yOffset = (record.scale * 2.5f - 2.5f) * 0.5f;
}

bool soldierStart(SoldierRecord& record, const SoldierFrameContext& frame) {
  if (record.actors.first.get() == nullptr) makeSoldierBody(frame.scene, record);
  record.phaseA = unitRandom() * 8.0f;
  record.phaseB = unitRandom() * 8.0f;
  record.phaseC = unitRandom() * 8.0f;
  record.depthKey = frame.menu.soldierStep().soldierDepthCounter;
  frame.menu.soldierStep().soldierDepthCounter += 2.0f;
  record.scale = 1.0f;
  if (record.kind == 3) {
    pickEnemyType(record, frame.zombies);
  } else if (record.kind == 1) {
    record.halfHeight = 0.5f;
    record.bodyAnimation = "general_idle";
  }
  extraSoldier* soldier = soldierOf(record.actors.first);
  // Ground enemies wait for a spawn point; planes fly at once, above
  // everything the player's car could touch.
  if (record.kind != 1 && soldier != nullptr) soldier->collidable = 0;
  if (record.kind == 3) record.active = 0;
  if (record.kind == 2 && modeSettings().mode == 5) {
    record.trailA.setCapacity(20);
    record.trailB.setCapacity(20);
  }
  record.header.next = record.kind == 1 ? "ride" : record.kind == 2 ? "fly" : "parked";
  record.header.value2 = 1;
  return false;
}

// A walking ground enemy near its vehicle, touching the player, or left far
// behind (back to the parking place for the next release).
void watchPlayer(const Scene& scene, antMenu& menu, SoldierRecord& record, extraSoldier& soldier) {
  if (const b2Body* bound = actorMainBody(record.anchor.get())) {
    const float ahead = record.x - bound->GetPosition().x;
    if (record.kind == 3 && ahead < 30.0f && ahead > -1.0f) menu.soldierStep().soldierRun.zombieNear = 1;
  }
  if (const b2Body* player = actorMainBody(scene.player.get())) {
    const float dx = record.x - player->GetPosition().x;
    const float dy = record.y - player->GetPosition().y;
    if (dx * dx + dy * dy < 4.0f) menu.soldierStep().soldierRun.enemyContact = 1;
    if (dx < -40.0f) {
      record.active = 0;
      soldier.collidable = 0;
      placeBody(record.actors.first.get(), record.x, kParkedY);
    }
  }
}

bool soldierWalk(SoldierRecord& record, const SoldierFrameContext& frame) {
  Scene& scene = frame.scene;
  extraSoldier* soldier = soldierOf(record.actors.first);
  if (frame.first) {
    record.bodyAnimation =
        frame.zombies ? zombieAnimation(record.enemyType, "") : soldierAnimation(record.enemyType, "walk");
    record.gunAnimation = frame.zombies ? "" : soldierAnimation(record.enemyType, "Gun_Walk");
    record.animMode = 0;
    record.animTime = unitRandom();
    if (record.anchor.get() == nullptr) record.anchor = boundVehicle(scene, record.anchorChoice);
  }
  if (struckDown(frame.menu, record, soldier)) return false;
  record.animTime += frame.dt * record.animSpeed;
  // Variant 0 stands and waits; the others walk, some faster.
  if (record.variant != 0) record.x -= record.walkSpeed * (record.variant == 3 ? 1.5f : 1.0f) * frame.dt;
  record.y = scene.groundHeightAt(scene.player, record.x) + 0.9f;
  placeBody(record.actors.first.get(), record.x, record.y);
  soldier->value8 = record.x;
  watchPlayer(scene, frame.menu, record, *soldier);
  // Soldiers stop to shoot at a player ahead of them; zombies only walk.
  if (!frame.zombies && record.kind == 3 && record.active != 0 && !(record.weaponState.timer > 0) &&
      playerInReach(scene, record.x)) {
    record.header.next = "shoot";
    record.header.value2 = 1;
  }
  return false;
}

bool soldierShoot(SoldierRecord& record, const SoldierFrameContext& frame) {
  Scene& scene = frame.scene;
  extraSoldier* soldier = soldierOf(record.actors.first);
  if (frame.first) {
    record.bodyAnimation = soldierAnimation(record.enemyType, "shoot");
    record.gunAnimation = soldierAnimation(record.enemyType, "Gun_Shoot");
    record.animMode = 0;
    record.animTime = 0;
    record.aimTimer = 0;
    record.stateWords[0] = 0;
  }
  if (struckDown(frame.menu, record, soldier)) return false;
  record.animTime += frame.dt * record.animSpeed;
  record.y = scene.groundHeightAt(scene.player, record.x) + 0.9f;
  placeBody(record.actors.first.get(), record.x, record.y);
  soldier->value8 = record.x;
  if (fireBurst(scene, record, *soldier, frame.dt)) {
    record.header.next = "walk";
    record.header.value2 = 1;
  }
  return false;
}

bool soldierFly(SoldierRecord& record, const SoldierFrameContext& frame) {
  Scene& scene = frame.scene;
  if (record.anchor.get() == nullptr) record.anchor = boundVehicle(scene, record.anchorChoice);
  record.animTime += frame.dt;
  flyPlane(scene, record, frame.first, frame.dt);
  placeBody(record.actors.first.get(), record.x, record.y);
  if (extraSoldier* soldier = soldierOf(record.actors.first)) {
    soldier->value8 = record.x;
    const bool midBurst = record.stateWords[0] > 0;
    if (midBurst || (!(record.weaponState.timer > 0) && playerInReach(scene, record.x))) {
      fireBurst(scene, record, *soldier, frame.dt);
    }
  }
  return false;
}

// The first dying update: the death or burst animation, the kill counted,
// the reward shown; a tank whose enemy died stops.
void startDying(antMenu& menu, SoldierRecord& record, extraSoldier* soldier, bool zombies) {
  record.animTime = 0;
  record.pieceOffsets.clear();
  record.pieceVelocities.clear();
  if (zombies) {
    record.bodyAnimation = zombieAnimation(NextRandom() % 2 == 0 ? 2 : 3, "_explosion");
    record.gunAnimation.clear();
    record.animMode = 2;
  } else {
    record.bodyAnimation = soldierAnimation(record.enemyType, "death");
    record.gunAnimation = soldierAnimation(record.enemyType, "Gun_Death");
    record.animMode = 0;
  }
  // The flying game counts its soldiers as kills too (and scores them).
  menu.onZombieKilled();
  if (soldier != nullptr) {
    soldier->collidable = 0;
    soldier->rewardPoints = 10;
    soldier->rewardLength = 1.0f + unitRandom() * 2.0f;
    soldier->rewardTime = soldier->rewardLength;
  }
  if (ecs::Entity* tank = record.anchor.get()) {
    if (auto* control = tank->getComponent<AITankControl>()) control->header.queue.push_back("brake");
  }
}

// True once the burst is over and the record parked.
bool soldierDying(SoldierRecord& record, const SoldierFrameContext& frame) {
  extraSoldier* soldier = soldierOf(record.actors.first);
  if (frame.first) startDying(frame.menu, record, soldier, frame.zombies);
  record.animTime += frame.dt;
  if (!frame.zombies && record.frameCount > 0 &&
      record.animTime * static_cast<float>(record.frameRate) >= static_cast<float>(record.frameCount)) {
    record.animMode = 3;
  }
  if (record.animTime >= kBurstSeconds) {
    record.active = 0;
    if (soldier != nullptr) {
      soldier->flagC = 0;
      soldier->collidable = 0;
    }
    placeBody(record.actors.first.get(), record.x, kParkedY);
    return true;
  }
  return false;
}

bool soldierRide(SoldierRecord& record, const SoldierFrameContext& frame) {
  if (record.anchor.get() == nullptr) record.anchor = boundVehicle(frame.scene, record.anchorChoice);
  record.animTime += frame.dt;
  if (extraSoldier* soldier = soldierOf(record.actors.first)) mirrorVehicle(frame.menu, record.anchor, *soldier);
  return false;
}

// The record's named states; a step returns true when the record is done
// (parked next).
struct SoldierStateEntry {
  const char* name;
  bool (*step)(SoldierRecord&, const SoldierFrameContext&);
};

constexpr SoldierStateEntry kSoldierStates[] = {{"start", soldierStart}, {"walk", soldierWalk},
                                                {"shoot", soldierShoot}, {"fly", soldierFly},
                                                {"dying", soldierDying}, {"ride", soldierRide}};

}  // namespace

void SoldierRecord::update(float dt) {
  Scene* scene = currentScene();
  antMenu* menu = currentFrontEnd();
  if (scene == nullptr || menu == nullptr) return;
  const SoldierFrameContext frame{*scene, *menu, modeSettings().zombies != 0, header.value2 != 0, dt};
  header.value2 = 0;
  bool done = false;
  const std::string state = header.next;
  if (weaponState.timer > 0) weaponState.timer -= dt;
  for (const SoldierStateEntry& entry : kSoldierStates) {
    if (state == entry.name) {
      done = entry.step(*this, frame);
      break;
    }
  }
  if (done) header.next = "parked";
  if (extraSoldier* soldier = soldierOf(actors.first)) {
    soldier->tick(dt);
    if (soldier->rewardTime > 0) soldier->rewardTime = std::max(0.0f, soldier->rewardTime - dt);
  }
}

}  // namespace zqv
