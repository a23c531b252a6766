#include "minigame/systems/zombie_state.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace zombie_detail {
namespace {

std::vector<b2Body*> bodiesOf(const ecs::Entity* entity) {
  const RigidBody* body = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return body != nullptr ? body->bodies : std::vector<b2Body*>{};
}

// The inverse of the figure's world's last step (0 before its first).
float lastInverseStep(const Scene* scene, const util::Handle<ecs::Entity>& entity) {
  if (scene == nullptr) return 0;
  const ecs::Entity* worldEntity = scene->worldOf(entity).get();
  const PhysicalWorld* physical = worldEntity != nullptr ? worldEntity->getComponent<PhysicalWorld>() : nullptr;
  return physical != nullptr && physical->lastStep > 0 ? static_cast<float>(1.0 / physical->lastStep) : 0.0f;
}

void destroyFigure(util::Handle<ecs::Entity> figure) {
  if (ecs::Entity* entity = figure.get()) entity->destroy();
}

behave::Behavior* action(behave::Status (ZombieState::*method)(), const util::smartPtr<ZombieState>& state) {
  util::Functor<behave::Status()> call;
  util::bindFirst(method, state, call);
  return new behave::ActionFunctor(call);
}

}  // namespace
}  // namespace zombie_detail

behave::Status ZombieState::update() {
  if (scene != nullptr && scene->isPaused()) return behave::Failure;
  const float inverseStep = zombie_detail::lastInverseStep(scene, entity);
  std::vector<b2Joint*> torn;
  for (b2Body* body : zombie_detail::bodiesOf(entity.get())) {
    if (body == nullptr || body->GetType() != b2_dynamicBody) break;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
      // Two bodies of the figure list the same joint.
      if (tears(edge->joint->GetReactionForce(inverseStep)) &&
          std::find(torn.begin(), torn.end(), edge->joint) == torn.end()) {
        torn.push_back(edge->joint);
      }
    }
  }
  for (b2Joint* joint : torn) joint->GetBodyA()->GetWorld()->DestroyJoint(joint);
  return behave::Success;
}

behave::Status ZombieState::touchTarget() {
  const ecs::Entity* figure = entity.get();
  const CollisionState* state = figure != nullptr ? figure->getComponent<CollisionState>() : nullptr;
  if (state == nullptr || state->touching == 0) return behave::Failure;
  std::printf("touchTarget()\n");
  for (b2Body* body : zombie_detail::bodiesOf(figure)) {
    if (body == nullptr) continue;
    body->SetType(b2_dynamicBody);
    body->SetAwake(true);
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
      fixture->SetSensor(false);
    }
  }
  return behave::Success;
}

behave::Status ZombieState::die() {
  std::printf("zombie is dead\n");
  if (ecs::Entity* figure = entity.get()) {
    if (AnimState* anim = figure->getComponent<AnimState>()) {
      util::Functor<void()> destroy;
      util::bindFirst(&zombie_detail::destroyFigure, entity, destroy);
      delete anim->onFinished;
      anim->onFinished = destroy.impl;
      destroy.impl = nullptr;
    }
  }
  return behave::Success;
}

void attachZombieBehaviour(Scene* scene, const util::Handle<ecs::Entity>& entity) {
  ecs::Entity* figure = entity.get();
  if (figure == nullptr) return;
  CollisionState* collision = figure->getComponent<CollisionState>();
  AnimState* anim = figure->getComponent<AnimState>();
  if (collision == nullptr || anim == nullptr) return;
  if (scene != nullptr) collision->partner = scene->player;
  const util::smartPtr<ZombieState> state(new ZombieState(scene, entity));

  auto* wait = new behave::Sequence();
  wait->add(zombie_detail::action(&ZombieState::touchTarget, state));
  wait->add(new behave::TimedCommand(2.0));
  wait->add(zombie_detail::action(&ZombieState::die, state));
  auto* root = new behave::Concurrent(behave::Concurrent::StopOnSuccess);
  root->add(new behave::Loop(zombie_detail::action(&ZombieState::update, state), -1));
  root->add(new behave::UntilStatus(wait, behave::Success));
  anim->setBehavior("zombie", root);
}

}  // namespace zqv
