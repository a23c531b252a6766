#include "minigame/systems/minigame_systems.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "minigame/antmenu/ant_menu.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/scene/scene.h"

namespace zqv {

SystemStub::SystemStub() = default;
SystemStub::~SystemStub() = default;

void SystemStub::setScene(ecs::World* entityWorld, const util::smartPtr<Scene>& current) {
  world = entityWorld;
  scene = current;
}

double DynamicsStepper::fixedStep() { return modeSettings().mode == 4 ? 1.0 / 400.0 : 1.0 / 700.0; }

void DynamicsStepper::update(ecs::World* entityWorld, double dt) {
  lastDynamicsStep = dt;
  if (entityWorld == nullptr) return;
  const double step = fixedStep();
  carry += dt > 0 ? dt / step : 0.0;
  const double whole = std::floor(carry);
  const int32_t count = whole >= 1 && whole <= kMaxSteps ? static_cast<int32_t>(whole) : 0;
  if (count > 0) carry -= count;
  if (count > 0 && scene) {
    for (const Scene::EntityHandle& handle : scene->worlds) {
      ecs::Entity* entity = handle.get();
      PhysicalWorld* physical = entity != nullptr ? entity->getComponent<PhysicalWorld>() : nullptr;
      if (physical == nullptr || physical->stepping == 0 || physical->world == nullptr) continue;
      physical->lastStep = step;
      for (int32_t k = 0; k < count; ++k) {
        physical->world->Step(static_cast<float>(step), kVelocityIterations, kPositionIterations);
      }
    }
  }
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
}

void GameControlSystem2::update(ecs::World* entityWorld, double dt) {
  if (entityWorld != nullptr) {
    ecs::ComponentRange cars(entityWorld->entities, ecs::componentTypeId<AIControl>());
    for (ecs::Entity* entity : cars) entity->getComponent<AIControl>()->update(dt);
  }
  trigger = 0;
}

void GameControlSystem2::onPostSolve(ecs::Entity*, b2Contact* contact, const b2ContactImpulse*) {
  if (!scene || contact == nullptr) return;
  ecs::Entity* player = scene->player.get();
  if (player == nullptr || scene->world == nullptr) return;
  for (b2Fixture* fixture : {contact->GetFixtureA(), contact->GetFixtureB()}) {
    const Scene::EntityHandle owner = entityFromUserData(scene->world, fixture->GetBody()->GetUserData().pointer);
    if (owner.get() == player) {
      if (auto* info = player->getComponent<CarInfo>()) ++info->hits;
      return;
    }
  }
}

void GameControlSystem2::onDynamicsPreUpdate(ecs::World*, double) {}
void GameControlSystem2::onDynamicsPostUpdate(ecs::World*, double) {}

void AnimSystem::update(ecs::World* entityWorld, double dt) {
  if (entityWorld == nullptr) return;
  ecs::ComponentRange hosts(entityWorld->entities, ecs::componentTypeId<AnimState>());
  for (ecs::Entity* entity : hosts) entity->getComponent<AnimState>()->update(dt);
}

}  // namespace zqv
