#include "minigame/components/physics_components.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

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

RetiredWorlds::~RetiredWorlds() {
  for (b2World* retired : worlds) delete retired;
  for (b2ContactListener* retired : listeners) delete retired;
}

void RetiredWorlds::retire(b2World* world, b2ContactListener* listener) {
  appendOnce(worlds, world);
  appendOnce(listeners, listener);
}

PhysicalWorld::~PhysicalWorld() {
  if (retiredTo != nullptr) retiredTo->retire(world, listener);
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
