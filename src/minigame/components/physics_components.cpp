#include "minigame/components/physics_components.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <algorithm>

namespace zqv {

namespace {

template <class T>
void appendOnce(std::vector<T*>& list, T* item) {
  if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void destroyBody(b2Body* body) {
  if (body != nullptr) body->GetWorld()->DestroyBody(body);
}

std::vector<b2World*>& retiredWorlds() {
  static std::vector<b2World*> worlds;  // process-wide: they outlive the level that retired them
  return worlds;
}

std::vector<b2ContactListener*>& retiredListeners() {
  static std::vector<b2ContactListener*> listeners;  // process-wide, beside their worlds
  return listeners;
}

PhysicalWorld::~PhysicalWorld() {
  appendOnce(retiredWorlds(), world);
  appendOnce(retiredListeners(), listener);
}

RigidBody::~RigidBody() {
  for (b2Body* body : bodies) destroyBody(body);
}

Exit::~Exit() { destroyBody(body); }

CollisionState::~CollisionState() { delete onFullTurn; }

void CollisionState::advance(bool touchingNow, double dt, double angularVelocity) {
  if (touchingNow) {
    if (touching == 0) {
      airTime = 0;
      rotation = 0;
      maxRotation = 0;
      minRotation = 0;
    }
    touching = 1;
    contactTime += dt;
    return;
  }
  touching = 0;
  contactTime = 0;
  airTime += dt;
  rotation += angularVelocity * dt;
  maxRotation = std::max(maxRotation, rotation);
  minRotation = std::max(minRotation, -rotation);
  if (std::max(maxRotation, minRotation) < kFullTurn) return;
  rotation = 0;
  maxRotation = 0;
  minRotation = 0;
  // Last: the callback may remove this component.
  if (onFullTurn != nullptr) onFullTurn->call();
}

}  // namespace zqv
