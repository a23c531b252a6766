// Every shooter's launcher: it turns a fire request into a projectile of a
// named kind, keeps its projectiles in flight and flies them once a frame
// (flight profiles, homing, touches, explosions, landing, lifetime).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

class b2Body;
struct b2Vec2;

namespace zqv {

class Scene;
struct extraRocket;
struct extraSoldier;

struct FireRequest {
  std::string kind;  // "rocket", "bullet", "bulletA", "bulletB", "bomb", "bomb2", "mine"
  int32_t score = 0;
  util::HandlePair<ecs::Entity>* shooterAndTarget = nullptr;  // shooter, target (may be empty)
  std::string tag;                                            // only its hash is kept
  int32_t heavy = 0;                                          // damage -600 instead of -300
  int32_t turretShot = 0;                                     // from the tank gun's muzzle
};

struct ExplosionRecord {
  float x = 0, y = 0, z = 0;
  float radius = 9.0f;
  float damage = 0;
  int32_t flash = 0;
  // What it does at a distance: full damage at its centre, falling to 0 at
  // its radius; 0 beyond it (or without a radius).
  float damageAt(float distance) const {
    if (!(radius > 0) || distance > radius) return 0;
    return damage * std::cos(std::min(distance / radius, 1.0f) * 1.5707964f);
  }
};

// The renderer's shot points, read by fire: the launch point, the bomb
// release point and the tank gun's angle in degrees.
struct ShotPoints {
  VECTOR2 launch{0, 0};
  VECTOR2 bomb{0, 0};
  float gunAngle = 0;
};

// What the launchers of a run share with the front end, the actors and the
// renderer: the shot timer the front end counts down, the explosion lists
// per side (emptied by the front end each frame), the aim points the
// soldiers' drawing reads, the spin of the next projectile, the renderer's
// shot points and the stuck magnet bullet's anchor (the target's position
// of the previous frame). The scene owns them.
struct LauncherShared {
  float shotTimer = 0;
  float nextProjectileSpin = 0;
  std::vector<ExplosionRecord> explosions[2];
  // The projectiles in flight this frame by the side they threaten (their
  // track side), filled by the launchers' update; the enemies read them.
  std::vector<util::Handle<ecs::Entity>> liveProjectiles[2];
  std::vector<VECTOR3> aimPoints;
  ShotPoints shotPoints;
  VECTOR2 magnetAnchor{0, 0};
};

// The current scene's shared launcher values; a current scene is needed.
std::vector<ExplosionRecord>& explosionList(int32_t side);
std::vector<util::Handle<ecs::Entity>>& liveProjectileList(int32_t side);
std::vector<VECTOR3>& aimPoints();
ShotPoints& shotPoints();
// An effect of the world renderer's (x, y, depth, kind, side, strength,
// size, marker); nothing without a game object's renderer.
void spawnWorldEffect(float x, float y, float z, int32_t kind, int32_t side, float strength, float size,
                      int32_t marker);

class ProjectileLauncher {
 public:
  void fire(FireRequest request);
  // First pass: touches, hits and explosions; second pass: aim points,
  // flight profiles, landing, homing and lifetime; then the dead handles go.
  void update(float dt);
  // The player's car for side 0 with targetsCar, else the nearest enemy
  // actor 3 to 50 ahead on its world x; empty without one.
  void findTarget(util::Handle<ecs::Entity>& out, int32_t side, const util::HandlePair<ecs::Entity>& pair,
                  bool targetsCar) const;
  // own x + 10, or the nearest actor of that side more than 2 ahead.
  float aimPointAhead(int32_t side, const util::Handle<ecs::Entity>& entity) const;
  void awardXP(const util::Handle<ecs::Entity>& projectile);

  float lifetime = 0;
  float effectTimer = 0;
  int32_t xpCounter = 0;
  std::vector<util::Handle<ecs::Entity>> projectiles;
  util::Handle<ecs::Entity> lastFired;

 private:
  using EntityHandle = util::Handle<ecs::Entity>;
  // The first pass of update for one projectile: its age, a shootable it
  // shot down, its collection by the target or anything else, its
  // explosion. True while a magnet bullet holds on to its target.
  bool resolveTouches(Scene& scene, const EntityHandle& handle, float dt);
  // A magnet bullet moves with its target until the effect timer runs
  // out; true then (it explodes).
  bool holdMagnetOnTarget(Scene& scene, const EntityHandle& handle, const ecs::Entity& target, float dt);
  // The target took it: the reward; a mine throws the target up.
  void hitTarget(Scene& scene, const EntityHandle& handle, const extraRocket& flight, ecs::Entity& target);
  // The second pass for one projectile: the aim point, a rocket's profile,
  // landing, then homing.
  void steerProjectile(Scene& scene, const EntityHandle& handle);
  // Towards the target (else ahead of the shooter), lifting over a target
  // blown into the air.
  void homeOnTarget(Scene& scene, const EntityHandle& handle, const extraRocket& flight, b2Body& body);
  // Armour near the aim, a bulletA far above its shooter or an air blast
  // at its target ends the projectile; true then.
  bool endsAtAim(const EntityHandle& handle, const extraRocket& flight, b2Vec2 position, b2Body* targetBody,
                 const extraSoldier* targetSoldier, float distance);
  // The homing push and the behaviours' own motion (ground walker,
  // pattakna).
  void pushTowardAim(Scene& scene, const EntityHandle& handle, const extraRocket& flight, b2Body& body, b2Vec2 d,
                     float distance);
  void destroyExpired();
  // The projectiles in flight into the lists the enemies' step reads.
  void listLiveProjectiles() const;
};

}  // namespace zqv
