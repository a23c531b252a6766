#include "minigame/systems/minigame_systems.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/factory/touching_pairs.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

SystemStub::SystemStub() = default;
SystemStub::~SystemStub() = default;

void SystemStub::setScene(ecs::World* entityWorld, const util::smartPtr<Scene>& current) {
  world = entityWorld;
  scene = current;
}

namespace {

using EntityHandle = util::Handle<ecs::Entity>;

void collectTouchingPairs(ecs::World* entityWorld, PhysicalWorld& physical) {
  std::vector<EntityPair>& pairs = physical.contacts;
  for (b2Contact* contact = physical.world->GetContactList(); contact != nullptr; contact = contact->GetNext()) {
    if (!contact->IsTouching()) continue;
    const EntityHandle a = entityFromUserData(entityWorld, contact->GetFixtureA()->GetBody()->GetUserData().pointer);
    const EntityHandle b = entityFromUserData(entityWorld, contact->GetFixtureB()->GetBody()->GetUserData().pointer);
    if (a.get() == nullptr || b.get() == nullptr) continue;
    pairs.push_back(orderedPair(a, b));
    appendOwnerPair(pairs, a, b);
  }
  std::sort(pairs.begin(), pairs.end(), touchingPairLess);
  std::vector<EntityPair> kept;
  kept.reserve(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const bool startsRun = i == 0 || pairs[i].first.get() != pairs[i - 1].first.get() ||
                           pairs[i].second.get() != pairs[i - 1].second.get();
    if (startsRun && pairs[i].first.get() != nullptr && pairs[i].second.get() != nullptr) kept.push_back(pairs[i]);
  }
  pairs.swap(kept);
}

}  // namespace

bool touchingPairLess(const EntityPair& a, const EntityPair& b) {
  if (a.first.get() != b.first.get()) return entityIdOf(a.first) < entityIdOf(b.first);
  return entityIdOf(a.second) < entityIdOf(b.second);
}

int32_t DynamicsStepper::takeSteps(double dt) {
  const double n = dt / timeStep;
  if (n < 1) {
    stepFraction += n;
    if (stepFraction > 1) {
      stepFraction -= 1;
      return 1;
    }
    return 0;
  }
  int32_t k = static_cast<int32_t>(std::min(n, 1.0e6));
  stepFraction += n - k;
  if (stepFraction > 1) {
    stepFraction -= 1;
    ++k;
  }
  // A frame that would need more makes none.
  return k <= kMaxSteps ? k : 0;
}

void DynamicsStepper::update(ecs::World* entityWorld, double dt) {
  timeStep = currentPhysicsTimeStep();
  if (scene) {
    for (const Scene::EntityHandle& handle : scene->worlds) {
      ecs::Entity* entity = handle.get();
      PhysicalWorld* physical = entity != nullptr ? entity->getComponent<PhysicalWorld>() : nullptr;
      if (physical == nullptr) continue;
      physical->contacts.clear();
      if (physical->stepping == 0 || physical->world == nullptr) continue;
      const int32_t steps = takeSteps(dt);
      for (int32_t k = 0; k < steps; ++k) {
        physical->world->Step(static_cast<float>(timeStep), kVelocityIterations, kPositionIterations);
      }
      physical->lastStep = timeStep;
    }
  }
  if (entityWorld == nullptr) return;
  // Poses reach the entities every frame, stepped or not.
  ecs::ComponentRange bodies(entityWorld->entities, ecs::componentTypeId<RigidBody>());
  for (ecs::Entity* entity : bodies) {
    const RigidBody* body = entity->getComponent<RigidBody>();
    if (body->bodies.empty() || body->bodies[0] == nullptr) continue;
    const b2Transform& pose = body->bodies[0]->GetTransform();
    if (auto* position = entity->getComponent<Position>()) {
      position->x = pose.p.x;
      position->y = pose.p.y;
    }
    if (auto* rotation = entity->getComponent<Rotation>()) {
      rotation->sine = pose.q.s;
      rotation->cosine = pose.q.c;
    }
  }
  if (!scene) return;
  for (const Scene::EntityHandle& handle : scene->worlds) {
    ecs::Entity* entity = handle.get();
    PhysicalWorld* physical = entity != nullptr ? entity->getComponent<PhysicalWorld>() : nullptr;
    if (physical != nullptr && physical->world != nullptr) collectTouchingPairs(entityWorld, *physical);
  }
}

void AnimSystem::update(ecs::World* entityWorld, double dt) {
  if (entityWorld == nullptr) return;
  ecs::ComponentRange hosts(entityWorld->entities, ecs::componentTypeId<AnimState>());
  for (ecs::Entity* entity : hosts) entity->getComponent<AnimState>()->update(dt);
}

}  // namespace zqv
