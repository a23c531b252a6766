#include "minigame/components/projectile_launcher.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/random.h"
#include "kernel/text_util.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

std::vector<ExplosionRecord>& explosionList(int32_t side) {
  return currentScene()->launcherShared.explosions[side == 1 ? 1 : 0];
}

std::vector<util::Handle<ecs::Entity>>& liveProjectileList(int32_t side) {
  return currentScene()->launcherShared.liveProjectiles[side == 1 ? 1 : 0];
}

std::vector<VECTOR3>& aimPoints() { return currentScene()->launcherShared.aimPoints; }

ShotPoints& shotPoints() { return currentScene()->launcherShared.shotPoints; }

void spawnWorldEffect(float x, float y, float z, int32_t kind, int32_t side, float strength, float size,
                      int32_t marker) {
  Kocsi3D* game = currentGame();
  if (game != nullptr && game->renderer != nullptr)
    game->renderer->spawnEffect(x, y, z, kind, side, strength, size, marker);
}

namespace {

using Entity = ecs::Entity;

constexpr float kDegree = 3.14159265f / 180.0f;

b2Body* launcherBody(const Entity* entity) {
  const RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
}

void playLauncherSound(const std::string& name) {
  if (currentGame() != nullptr) currentGame()->playSound(name, -1, 0, 0, 1.0f);
}

// A push of the mines and air blasts: up to 0.15 left or 0.05 right of the
// body's origin.
void pushBody(b2Body* body, float forceX, float forceY) {
  if (body == nullptr || body->GetType() != b2_dynamicBody) return;
  const float r = static_cast<float>(NextRandom());
  const b2Vec2 origin = body->GetPosition();
  body->SetAwake(true);
  body->ApplyForce(b2Vec2(forceX, forceY), b2Vec2(origin.x + (r / 32767.0f - 0.75f) * 0.2f, origin.y), true);
}

bool isLaunchedKind(const std::string& kind) {
  return kind == "rocket" || kind == "bullet" || kind == "bulletA" || kind == "bulletB" || kind == "bomb" ||
         kind == "bomb2";
}

float actorX(const Entity* entity) {
  if (entity == nullptr) return 0;
  if (const extraSoldier* soldier = entity->getComponent<extraSoldier>(); soldier != nullptr) return soldier->value8;
  const Position* at = entity->getComponent<Position>();
  return at != nullptr ? at->x : 0.0f;
}

float groundLengthOf(const Entity* ground) {
  const HeightMap2d* heights = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  return heights != nullptr ? static_cast<float>(heights->heights.size()) * heights->spacing : 0.0f;
}

void stopAndDestroy(Entity* entity) {
  if (b2Body* body = launcherBody(entity); body != nullptr) body->SetLinearVelocity(b2Vec2(0, 0));
  entity->destroy();
}

// A shot being made: who fires at whom, the sides, where it leaves and how
// fast.
struct LaunchShot {
  Entity* shooter = nullptr;
  Entity* target = nullptr;
  int32_t side = 0;        // the shooter's track side
  int32_t targetSide = 1;  // the target's track side and value
  int32_t targetValue = 2;
  const Position* at = nullptr;  // the shooter's position
  float x = 0;
  float y = 0;
  float vx = 0;
  float vy = 0;
  EntityHandle ground;
  bool suppressFlash = false;
};

LaunchShot startShot(Scene& scene, const FireRequest& request) {
  LaunchShot shot;
  shot.shooter = request.shooterAndTarget != nullptr ? request.shooterAndTarget->first.get() : nullptr;
  shot.target = request.shooterAndTarget != nullptr ? request.shooterAndTarget->second.get() : nullptr;
  const extraTrackInfo* shooterTrack = shot.shooter != nullptr ? shot.shooter->getComponent<extraTrackInfo>() : nullptr;
  shot.side = shooterTrack != nullptr ? shooterTrack->side : 0;
  const extraTrackInfo* targetTrack = shot.target != nullptr ? shot.target->getComponent<extraTrackInfo>() : nullptr;
  shot.targetSide = targetTrack != nullptr ? targetTrack->side : 1;
  shot.targetValue = targetTrack != nullptr ? targetTrack->value : 2;
  shot.at = shot.shooter != nullptr ? shot.shooter->getComponent<Position>() : nullptr;
  shot.x = shot.at != nullptr ? shot.at->x : 0.0f;
  shot.y = shot.at != nullptr ? shot.at->y : 0.0f;
  const b2Body* shooterBody = launcherBody(shot.shooter);
  shot.vx = shooterBody != nullptr ? shooterBody->GetLinearVelocity().x : 0.0f;
  shot.vy = shooterBody != nullptr ? shooterBody->GetLinearVelocity().y : 0.0f;
  shot.ground = scene.getGroundOf(shot.target != nullptr ? EntityHandle(shot.target) : EntityHandle(shot.shooter));
  return shot;
}

// The kind's sound and muzzle offset; a mine is dropped here. False for an
// unknown kind.
bool offsetMuzzle(Scene& scene, const std::string& kind, LaunchShot& shot, EntityFactory& factory, EntityHandle& made) {
  const float ahead = shot.side == 1 ? -1.0f : 1.0f;
  if (kind == "rocket") {
    playLauncherSound("tank_rocket");
    shot.x += 2.5f * ahead;
    shot.y += 1.5f;
  } else if (kind == "bullet") {
    playLauncherSound("tank_cannon");
    shot.x += 2.5f * ahead;
    shot.y += 1.0f;
  } else if (kind == "bulletA" || kind == "bulletB") {
    playLauncherSound("tank_cannon");
    if (shot.side != 1) shot.x += 2.5f;
    shot.y += 1.0f;
  } else if (kind == "mine") {
    shot.x += 2.0f * ahead;
    shot.vx += 3.0f * ahead;
    shot.vy += 4.0f;
    shot.y += 1.0f;
    if (shot.shooter == nullptr || shot.shooter != scene.player.get()) shot.y += 1.0f;
    factory.createDroppedBonus(made, scene.worldOf(shot.ground), shot.ground, shot.x, shot.y, 0.75f, 0.75f, -1.1f,
                               shot.vx, shot.vy, shot.targetValue, 1);
  } else if (kind != "bomb" && kind != "bomb2") {
    return false;
  }
  return true;
}

// bulletB leaves turned a quarter, without its muzzle flash.
void turnSlimBullet(Scene& scene, LaunchShot& shot, float sign) {
  const float turned = shot.vx;
  shot.vx = -shot.vy;
  shot.vy = turned;
  shot.x -= 1.95f * sign;
  shot.y += 0.5f;
  scene.launcherShared.nextProjectileSpin = -0.5f;
  shot.suppressFlash = true;
}

// A bomb falls from the renderer's release point (mode 4) or from high
// above the shooter; bomb2 from the shooter itself.
void dropBomb(const std::string& kind, LaunchShot& shot) {
  playLauncherSound("bomb_dropping");
  if (kind == "bomb2") {
    shot.x = (shot.at != nullptr ? shot.at->x : 0.0f) + 1.0f;
    shot.y = shot.at != nullptr ? shot.at->y : 0.0f;
    shot.vx += 10.0f;
    shot.vy -= 16.0f;
    std::printf("bomb22\n");
    return;
  }
  if (modeSettings().mode == 4) {
    shot.x = shotPoints().bomb.x;
    shot.y = shotPoints().bomb.y;
  } else {
    shot.x += 1.0f + static_cast<float>(NextRandom() % 10000) / 10000.0f * 5.0f;
    shot.y += 14.0f + static_cast<float>(NextRandom() % 10000) / 10000.0f * 2.0f;
  }
  shot.vx = 10.0f;
  shot.vy = -16.0f;
}

// A launched kind leaves the tank gun's muzzle at the gun's angle, else
// 10 degrees up from the shooter.
void aimLaunch(Scene& scene, const FireRequest& request, LaunchShot& shot) {
  const float sign = shot.side == 0 ? 1.0f : -1.0f;
  if (request.turretShot != 0) {
    const ShotPoints& points = shotPoints();
    shot.x = points.launch.x + 0.2f;
    shot.y = points.launch.y;
    shot.vx += 21.0f * std::cos(points.gunAngle * kDegree);
    shot.vy -= 21.0f * std::sin(points.gunAngle * kDegree);
  } else {
    shot.x -= 1.2f * sign;
    shot.y -= 0.6f;
    shot.vx += 21.0f * std::cos(10.0f * kDegree) * sign;
    shot.vy += 21.0f * std::sin(10.0f * kDegree);
  }
  if (request.kind == "bulletB") {
    turnSlimBullet(scene, shot, sign);
  } else if (request.kind == "bomb" || request.kind == "bomb2") {
    dropBomb(request.kind, shot);
  }
}

bool isSlimKind(const std::string& kind) { return kind == "bulletA" || kind == "bulletB"; }

// The muzzle flash, then the projectile itself.
void launchProjectile(Scene& scene, const FireRequest& request, const LaunchShot& shot, EntityFactory& factory,
                      EntityHandle& made) {
  const std::string& kind = request.kind;
  const bool slim = isSlimKind(kind);
  if ((kind == "rocket" || kind == "bullet" || slim) && !shot.suppressFlash) {
    const bool turret = request.turretShot != 0;
    spawnWorldEffect(shot.side != 0 ? shot.x + 0.5f : shot.x - 0.5f, shot.y + 1.2f, turret ? 2.9f : 2.7f, 3, shot.side,
                     turret ? 1.0f : 0.5f, slim ? 0.6f : 1.0f, slim ? 0 : 1);
  }
  factory.createProjectile(made, scene.worldOf(shot.ground), shot.ground, VECTOR2{shot.x, shot.y},
                           VECTOR2{shot.vx, shot.vy}, 3.1f, 0.1f, shot.targetValue, shot.side, 0);
}

// The projectile's gravity, flight record and track values; the renderer
// watches it: its end makes the burst and the crater.
void equipProjectile(Scene& scene, const FireRequest& request, const LaunchShot& shot, Entity& projectile) {
  const std::string& kind = request.kind;
  const bool slim = isSlimKind(kind);
  if (b2Body* body = launcherBody(&projectile); body != nullptr) {
    body->SetGravityScale(kind == "bullet" ? 2.5f : slim ? 0.1f : 0.5f);
  }
  extraRocket* flight = projectile.getComponent<extraRocket>();
  if (flight == nullptr) flight = projectile.addComponent<extraRocket>();
  flight->state = slim ? 0 : 1;   // trail
  flight->value7 = slim ? 0 : 1;  // flash
  flight->label1 = kind;
  flight->label2 = kind;
  flight->value3 = request.heavy != 0 ? -600.0f : -300.0f;
  flight->xpReward = request.score;
  if (request.shooterAndTarget != nullptr) flight->owners = *request.shooterAndTarget;
  flight->kindKey = static_cast<uint32_t>(hashStr(request.tag));
  flight->value6 = scene.launcherShared.nextProjectileSpin;
  scene.launcherShared.nextProjectileSpin = 0;
  extraTrackInfo* track = projectile.getComponent<extraTrackInfo>();
  if (track == nullptr) track = projectile.addComponent<extraTrackInfo>(0, 0);
  track->side = shot.targetSide;
  track->value = shot.targetValue;
  track->extra = shot.side;
  if (Kocsi3D* game = currentGame(); game != nullptr && game->renderer != nullptr) {
    game->renderer->watchProjectile(&projectile);
  }
}

// A rocket climbs, loops once, then is drawn back to its shooter.
void flyRocketProfile(b2Body& body, float age, const b2Body* shooterBody) {
  if (age < 0.7f) {
    body.SetLinearVelocity(b2Vec2(25.0f, 5.0f));
  } else if (age < 1.3f) {
    const float t = (age - 0.7f) * 4.712389f / 0.6f;
    body.SetLinearVelocity(b2Vec2(25.0f * std::cos(t), 25.0f * std::sin(t) + 5.0f));
  } else if (shooterBody != nullptr && body.GetType() == b2_dynamicBody) {
    b2Vec2 toward = shooterBody->GetPosition() - body.GetPosition();
    if (toward.Normalize() > 0.0f) body.ApplyForceToCenter(30000.0f * toward, true);
  }
}

// Over a height-map ground, not collected, it touched something or left
// the ground's ends.
bool hasLanded(const Entity& projectile, b2Vec2 position) {
  const GroundInfo* groundInfo = projectile.getComponent<GroundInfo>();
  const Entity* ground = groundInfo != nullptr ? groundInfo->ground.get() : nullptr;
  const Collectable* collectable = projectile.getComponent<Collectable>();
  const extraCollider* collider = projectile.getComponent<extraCollider>();
  return ground != nullptr && ground->hasComponent<HeightMap2d>() &&
         (collectable == nullptr || collectable->collected == 0) &&
         ((collider != nullptr && collider->touched != 0) || position.x <= 0 || position.x >= groundLengthOf(ground));
}

// A mine touched by something other than its target lies still again.
void rearmMine(Entity& projectile, Collectable& collectable) {
  collectable.collected = 0;
  b2Body* body = launcherBody(&projectile);
  if (body != nullptr && body->GetType() != b2_staticBody) body->SetLinearVelocity(b2Vec2(0, 0));
}

// A shootable the projectile touched goes, with a burst; mode 5 scores it.
void shootDown(const Entity& projectile, Entity& shootable) {
  const b2Body* body = launcherBody(&projectile);
  shootable.destroy();
  if (body != nullptr) spawnWorldEffect(body->GetPosition().x, body->GetPosition().y, -1.5f, 3, 0, 1.0f, 1.0f, 1);
  if (modeSettings().mode == 5 && currentFrontEnd() != nullptr) currentFrontEnd()->score += 150;
}

}  // namespace

void ProjectileLauncher::fire(FireRequest request) {
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  scene->launcherShared.shotTimer = 0.5f;
  const std::string& kind = request.kind;
  LaunchShot shot = startShot(*scene, request);
  EntityFactory factory(scene, scene->world);
  EntityHandle made;
  if (!offsetMuzzle(*scene, kind, shot, factory, made)) return;  // an unknown kind makes nothing
  if (shot.shooter != nullptr) {
    if (const extraSoldier* soldier = shot.shooter->getComponent<extraSoldier>();
        soldier != nullptr && soldier->mode == 2) {
      shot.x += 2.0f;
    }
  }
  if (isLaunchedKind(kind)) aimLaunch(*scene, request, shot);
  if (kind != "mine") launchProjectile(*scene, request, shot, factory, made);
  Entity* projectile = made.get();
  if (projectile == nullptr) return;
  equipProjectile(*scene, request, shot, *projectile);
  lastFired = made;
  projectiles.push_back(made);
}

void ProjectileLauncher::awardXP(const util::Handle<ecs::Entity>& projectile) {
  Entity* entity = projectile.get();
  if (entity == nullptr) return;
  extraXP* xp = entity->getComponent<extraXP>();
  const extraRocket* flight = entity->getComponent<extraRocket>();
  if (xp == nullptr || flight == nullptr) return;
  xp->xp += static_cast<float>(flight->xpReward);
  std::printf("XP+%d: %d \n", xpCounter, static_cast<int32_t>(xp->xp));
}

void ProjectileLauncher::update(float dt) {
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  bool magnetCounted = false;
  for (size_t i = 0; i < projectiles.size(); ++i) {
    const EntityHandle handle = projectiles[i];
    if (resolveTouches(*scene, handle, dt)) magnetCounted = true;
  }
  for (size_t i = 0; i < projectiles.size(); ++i) {
    const EntityHandle handle = projectiles[i];
    steerProjectile(*scene, handle);
  }
  destroyExpired();
  projectiles.erase(std::remove_if(projectiles.begin(), projectiles.end(),
                                   [](const EntityHandle& handle) { return handle.get() == nullptr; }),
                    projectiles.end());
  // Only the enemies' step reads and empties these lists.
  if (modeSettings().soldiersEnabled != 0) listLiveProjectiles();
  if (!magnetCounted) effectTimer = std::max(0.0f, effectTimer - dt);
}

bool ProjectileLauncher::resolveTouches(Scene& scene, const EntityHandle& handle, float dt) {
  Entity* projectile = handle.get();
  if (projectile == nullptr) return false;
  extraRocket* flight = projectile->getComponent<extraRocket>();
  if (flight == nullptr) return false;
  flight->value1 += dt;  // age
  Entity* target = flight->owners.second.get();
  bool marked = false;
  bool touched = false;
  bool magnetCounted = false;
  extraCollider* collider = projectile->getComponent<extraCollider>();
  Entity* toucher = collider != nullptr && !collider->partners.empty() ? collider->partners.back().get() : nullptr;
  // A projectile the player's car collected skips the shot stage.
  const bool collectedByCar = projectile->collector != nullptr && projectile->collector == scene.player.get();
  if (!collectedByCar && collider != nullptr && collider->touched != 0 && toucher != nullptr &&
      toucher->hasComponent<extraShootable>()) {
    shootDown(*projectile, *toucher);
    toucher = nullptr;
    marked = true;
  }
  Collectable* collectable = projectile->getComponent<Collectable>();
  if (collectable != nullptr && collectable->collected == 1) {
    touched = true;
    if (target != nullptr && toucher == target && flight->label2 == "magnetbullet") {
      magnetCounted = true;
      if (holdMagnetOnTarget(scene, handle, *target, dt)) marked = true;
    } else if (target != nullptr && toucher == target) {
      hitTarget(scene, handle, *flight, *target);
      marked = true;
    } else if (flight->label1 == "mine") {
      rearmMine(*projectile, *collectable);
    } else {
      awardXP(handle);
      marked = true;
    }
  }
  if (marked || touched) {
    const extraTrackInfo* track = projectile->getComponent<extraTrackInfo>();
    explosionList(track != nullptr ? track->side : 0)
        .push_back(ExplosionRecord{flight->point[0], flight->point[1], flight->point[2], 9.0f, flight->value3,
                                   flight->value7});
  }
  if (marked) {
    projectile->destroy();
    playLauncherSound("bomb_detonation");
  }
  return magnetCounted;
}

bool ProjectileLauncher::holdMagnetOnTarget(Scene& scene, const EntityHandle& handle, const Entity& target, float dt) {
  b2Body* body = launcherBody(handle.get());
  const Position* targetAt = target.getComponent<Position>();
  if (body != nullptr) body->SetLinearVelocity(b2Vec2(0, 0));
  if (body != nullptr && targetAt != nullptr && effectTimer < 1.0f) {
    const b2Vec2 p = body->GetPosition();
    body->SetTransform(b2Vec2(p.x + targetAt->x - scene.launcherShared.magnetAnchor.x,
                              p.y + targetAt->y - scene.launcherShared.magnetAnchor.y),
                       3.14f);
  }
  if (targetAt != nullptr) scene.launcherShared.magnetAnchor = VECTOR2{targetAt->x, targetAt->y};
  effectTimer -= dt;
  if (effectTimer < 0) {
    awardXP(handle);
    return true;
  }
  return false;
}

void ProjectileLauncher::hitTarget(Scene& scene, const EntityHandle& handle, const extraRocket& flight,
                                   Entity& target) {
  awardXP(handle);
  if (flight.label1 == "mine") {
    std::printf("mine detonated2\n");
    scene.emit<EventMineDetonated>(handle.get());
    pushBody(launcherBody(&target), 0.0f, 400000.0f);
  }
}

void ProjectileLauncher::steerProjectile(Scene& scene, const EntityHandle& handle) {
  Entity* projectile = handle.get();
  if (projectile == nullptr) return;
  extraRocket* flight = projectile->getComponent<extraRocket>();
  b2Body* body = launcherBody(projectile);
  if (flight == nullptr || body == nullptr) return;
  const extraTrackInfo* track = projectile->getComponent<extraTrackInfo>();
  const float aimX = aimPointAhead(track != nullptr ? track->side : 0, flight->owners.first);
  aimPoints().push_back(VECTOR3{aimX, scene.groundHeightOfCurrent(aimX), 2.0f});
  const float age = flight->value1;
  if (flight->label1 == "rocket" && age > 0.2f) flyRocketProfile(*body, age, launcherBody(flight->owners.first.get()));
  if (hasLanded(*projectile, body->GetPosition())) {
    if (const Sound* sound = projectile->getComponent<Sound>(); sound != nullptr) playLauncherSound(sound->name);
    projectile->destroy();
    return;
  }
  homeOnTarget(scene, handle, *flight, *body);
}

void ProjectileLauncher::homeOnTarget(Scene& scene, const EntityHandle& handle, const extraRocket& flight,
                                      b2Body& body) {
  Entity* projectile = handle.get();
  const Entity* target = flight.owners.second.get();
  const extraTrackInfo* track = projectile->getComponent<extraTrackInfo>();
  const b2Vec2 position = body.GetPosition();
  // The aim: the target, else ahead of the shooter.
  const b2Body* shooterBody = launcherBody(flight.owners.first.get());
  b2Body* targetBody = launcherBody(target);
  b2Vec2 aim = targetBody != nullptr    ? targetBody->GetPosition()
               : shooterBody != nullptr ? shooterBody->GetPosition() + b2Vec2(50.0f, 5.0f)
                                        : position;
  b2Vec2 d = aim - position;
  float distance = d.Length();
  const extraSoldier* targetSoldier = target != nullptr ? target->getComponent<extraSoldier>() : nullptr;
  if (endsAtAim(handle, flight, position, targetBody, targetSoldier, distance)) return;
  const std::string& kind = flight.label1;
  if (!isLaunchedKind(kind) && distance < 15.0f && targetSoldier != nullptr && targetSoldier->flagA != 0) {
    // Over a target blown up into the air the aim lifts ahead of it.
    const float forward = track != nullptr && track->extra == 1 ? -15.0f : 15.0f;
    aim += b2Vec2(forward, 15.0f);
    d = aim - position;
    distance = d.Length();
  }
  if (!isLaunchedKind(kind) && distance > 0.0f) pushTowardAim(scene, handle, flight, body, d, distance);
}

bool ProjectileLauncher::endsAtAim(const EntityHandle& handle, const extraRocket& flight, b2Vec2 position,
                                   b2Body* targetBody, const extraSoldier* targetSoldier, float distance) {
  Entity* projectile = handle.get();
  if (targetSoldier != nullptr && targetSoldier->flagB != 0 && distance <= 9.0f) {
    if (Collectable* own = projectile->getComponent<Collectable>(); own != nullptr) own->collected = 1;
    stopAndDestroy(projectile);
    return true;
  }
  const Entity* shooter = flight.owners.first.get();
  const Position* shooterAt = shooter != nullptr ? shooter->getComponent<Position>() : nullptr;
  if (flight.label1 == "bulletA" && shooterAt != nullptr && position.y > shooterAt->y + 10.0f) {
    stopAndDestroy(projectile);
    return true;
  }
  if (flight.label2 == "airpress" && distance <= 6.0f) {
    const extraTrackInfo* track = projectile->getComponent<extraTrackInfo>();
    awardXP(handle);
    stopAndDestroy(projectile);
    const float side = track != nullptr && track->side == 1 ? -1.0f : 1.0f;
    pushBody(targetBody, 400000.0f * side, 400000.0f);
    return true;
  }
  return false;
}

void ProjectileLauncher::pushTowardAim(Scene& scene, const EntityHandle& handle, const extraRocket& flight,
                                       b2Body& body, b2Vec2 d, float distance) {
  const float f = flight.value1 > 0.5f ? 5.0f : 1.0f;
  const b2Vec2 position = body.GetPosition();
  b2Vec2 step = 0.2f * f * d;
  if (step.Length() > f) step *= f / step.Length();
  body.ApplyForceToCenter((20000.0f / distance) * d, true);
  b2Vec2 velocity = body.GetLinearVelocity() + step;
  if (velocity.Length() > 30.0f) velocity *= 30.0f / velocity.Length();
  if (flight.label2 == "groundwalker") {
    const float h = scene.groundHeightAt(handle, position.x + 0.5f);
    body.SetTransform(b2Vec2(position.x, (position.y - h) * effectTimer + h), body.GetAngle());
    body.SetLinearVelocity(b2Vec2(3.0f, 0.0f));
  } else if (flight.label2 == "pattakna") {
    const float px = actorX(flight.owners.first.get()) + (3.0f - effectTimer) * 15.0f / 3.0f + 2.0f;
    const float py =
        scene.groundHeightAt(handle, px) + std::fabs(std::cos(effectTimer * 3.14159265f / 0.7f)) * 1.2f + 1.0f;
    body.SetTransform(b2Vec2(px, py), body.GetAngle());
    body.SetLinearVelocity(b2Vec2(0, 0));
  } else if (flight.label1 != "mine") {
    body.SetLinearVelocity(velocity);
  }
}

void ProjectileLauncher::destroyExpired() {
  for (const EntityHandle& handle : projectiles) {
    Entity* projectile = handle.get();
    const extraRocket* flight = projectile != nullptr ? projectile->getComponent<extraRocket>() : nullptr;
    if (flight != nullptr && flight->value1 > lifetime) projectile->destroy();
  }
}

void ProjectileLauncher::listLiveProjectiles() const {
  for (const EntityHandle& handle : projectiles) {
    const extraTrackInfo* track = handle.get()->getComponent<extraTrackInfo>();
    liveProjectileList(track != nullptr ? track->side : 0).push_back(handle);
  }
}

void ProjectileLauncher::findTarget(util::Handle<ecs::Entity>& out, int32_t side,
                                    const util::HandlePair<ecs::Entity>& pair, bool targetsCar) const {
  out = EntityHandle();
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  if (targetsCar && side == 0) {
    out = scene->player;
    return;
  }
  if (scene->world == nullptr || scene->world->entities == nullptr) return;
  const Entity* shooter = pair.first.get();
  const extraSoldier* own = shooter != nullptr ? shooter->getComponent<extraSoldier>() : nullptr;
  const float shooterX = actorX(shooter);
  const float shooterWorldX = own != nullptr ? own->modelOffset[0] : shooterX;
  float best = 0;
  ecs::ComponentRange actors(scene->world->entities, ecs::componentTypeId<extraSoldier>());
  for (Entity* candidate : actors) {
    const extraSoldier* soldier = candidate->getComponent<extraSoldier>();
    const extraTrackInfo* track = candidate->getComponent<extraTrackInfo>();
    if (soldier->collidable == 0 || track == nullptr || soldier->mode == 1 || soldier->mode == 2 ||
        soldier->flagC == 0 || candidate == shooter || soldier->value8 <= shooterX ||
        candidate == scene->player.get() || track->side != side) {
      continue;
    }
    const float dx = std::fabs(soldier->modelOffset[0] - shooterWorldX);
    if (dx <= 3.0f || dx >= 50.0f) continue;
    if (out.get() == nullptr || dx < best) {
      out = candidate;
      best = dx;
    }
  }
}

float ProjectileLauncher::aimPointAhead(int32_t side, const util::Handle<ecs::Entity>& entity) const {
  const Entity* self = entity.get();
  const extraSoldier* own = self != nullptr ? self->getComponent<extraSoldier>() : nullptr;
  Scene* scene = currentScene();
  if (own == nullptr || scene == nullptr) return 0.0f;
  float aim = own->value8 + 10.0f;
  float bestDistance = 50.0f;
  if (scene->world == nullptr || scene->world->entities == nullptr) return aim;
  ecs::ComponentRange actors(scene->world->entities, ecs::componentTypeId<extraSoldier>());
  for (Entity* other : actors) {
    const extraTrackInfo* track = other->getComponent<extraTrackInfo>();
    if (other == self || other == scene->player.get() || track == nullptr || track->side != side) continue;
    const float dx = other->getComponent<extraSoldier>()->value8 - own->value8;
    if (dx > 2.0f && dx < bestDistance) {
      bestDistance = dx;
      aim = other->getComponent<extraSoldier>()->value8;
    }
  }
  return aim;
}

}  // namespace zqv
