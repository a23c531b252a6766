// The ties between minigame entities and Box2D: the physical world, bodies,
// chain fixtures, the exit marker, obstacles and the collision bookkeeping.
// Box2D types are only pointed at here; physics_components.cpp talks to it.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/util/functor.h"
#include "util/handle.h"

class b2Body;
class b2ContactListener;
class b2Fixture;
class b2World;

namespace zqv {

// The chain fixtures of a ground, one per segment of 20 samples in
// segments (null: none). Removal frees the lists only: the fixtures die with
// their body.
struct FixtureList {
  FixtureList() = default;
  std::vector<b2Fixture*> first;
  std::vector<b2Fixture*> second;
  std::vector<b2Fixture*> segments;
};

// Contact record of an entity that reacts to contacts, kept by the
// collision system.
struct extraCollider {
  extraCollider() = default;
  uint8_t touched = 0;
  float velocityX = 0;  // the main body's velocity at its origin when it touched a ground
  float velocityY = 0;
  std::deque<zqv::util::Handle<zqv::ecs::Entity>> hitters;  // partners that began touching this update
  std::vector<zqv::util::Handle<zqv::ecs::Entity>> partners;
  std::vector<zqv::util::Handle<zqv::ecs::Entity>> previousPartners;
};

// The Box2D worlds and contact listeners of removed PhysicalWorld
// components, each held once. Bodies of other components may still need
// their world while a level is torn down, so the owner (the scene) deletes
// them when it goes, after its entities.
struct RetiredWorlds {
  RetiredWorlds() = default;
  RetiredWorlds(const RetiredWorlds&) = delete;
  RetiredWorlds& operator=(const RetiredWorlds&) = delete;
  ~RetiredWorlds();
  void retire(b2World* world, b2ContactListener* listener);
  std::vector<b2World*> worlds;
  std::vector<b2ContactListener*> listeners;
};

// Destroys the body through its own world; nothing for null.
void destroyBody(b2Body* body);

// The component of a level's "dynamics" entity: its Box2D world.
struct PhysicalWorld {
  PhysicalWorld(b2World* world, b2ContactListener* listener) : world(world), listener(listener) {}
  PhysicalWorld(const PhysicalWorld&) = delete;
  PhysicalWorld& operator=(const PhysicalWorld&) = delete;
  // Queues the world and the listener on retiredTo; deletes neither (with
  // no list, whoever made them keeps them).
  ~PhysicalWorld();

  double lastStep = 0;  // the stepper's fixed step, in seconds
  b2World* world;
  b2ContactListener* listener;
  std::vector<util::HandlePair<ecs::Entity>> contacts;  // pairs that began touching this step
  uint8_t stepping = 1;                                 // 0: the stepper leaves this world alone
  RetiredWorlds* retiredTo = nullptr;                   // the scene's list; outlives the entities
};

// The entity's bodies, the first its main one; each body's user data holds
// the entity's id + 1. Removal destroys every body through its own world.
struct RigidBody {
  RigidBody() = default;
  explicit RigidBody(b2Body* body) : bodies{body} {}
  RigidBody(const RigidBody&) = delete;
  RigidBody& operator=(const RigidBody&) = delete;
  ~RigidBody();
  std::vector<b2Body*> bodies;
};

// The goal of a level. Removal destroys its body when it has one.
struct Exit {
  Exit() = default;
  Exit(const Exit&) = delete;
  Exit& operator=(const Exit&) = delete;
  ~Exit();
  b2Body* body = nullptr;
};

// Marks an obstacle. Contacts with it count for its owner as well, while the
// owner lives.
struct Obstackle {
  explicit Obstackle(uint8_t flag) : flag(flag) {}
  util::Handle<ecs::Entity> owner;
  uint8_t flag;
};

// Contact and rotation bookkeeping between an entity and its partner (a car
// and the ground it drives on).
struct CollisionState {
  // 2 pi as a float, widened.
  static constexpr double kFullTurn = 6.2831854820251465;

  explicit CollisionState(util::Handle<ecs::Entity> partner) : partner(std::move(partner)) {}
  CollisionState(const CollisionState&) = delete;
  CollisionState& operator=(const CollisionState&) = delete;
  ~CollisionState();

  // One frame of the collision system: touching this frame, the frame time
  // and the main body's angular velocity. A touch after air time zeroes the
  // air time and the rotations; a full turn in the air zeroes the rotations
  // and then calls onFullTurn.
  void advance(bool touchingNow, double dt, double angularVelocity);

  uint8_t touching = 0;
  double airTime = 0;
  double contactTime = 0;
  util::Handle<ecs::Entity> partner;
  double rotation = 0;                              // turned since the last reset, in radians
  double maxRotation = 0;                           // largest rotation reached
  double minRotation = 0;                           // largest -rotation reached
  util::FunctorImpl<void()>* onFullTurn = nullptr;  // owned
};

// The contact partners of this collision update and of the previous one.
struct CollisionCache {
  CollisionCache() = default;
  std::vector<util::Handle<ecs::Entity>> partners;
  std::vector<util::Handle<ecs::Entity>> previousPartners;
};

}  // namespace zqv
