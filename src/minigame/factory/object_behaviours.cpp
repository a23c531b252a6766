#include "minigame/factory/object_behaviours.h"

#include <box2d/b2_body.h>

#include <cmath>
#include <cstdio>

#include "kernel/random.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

b2Body* firstBodyOf(const ecs::Entity* entity) {
  const RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
}

template <class S>
behave::Behavior* actionLeaf(const util::smartPtr<S>& state, behave::Status (S::*member)()) {
  util::Functor<behave::Status()> action;
  util::bindFirst(member, state, action);
  return new behave::ActionFunctor(action);
}

template <class... Nodes>
behave::Behavior* sequenceOf(Nodes*... nodes) {
  auto* sequence = new behave::Sequence();
  (sequence->add(nodes), ...);
  return sequence;
}

void destroyObject(util::Handle<ecs::Entity> entity) {
  if (ecs::Entity* alive = entity.get(); alive != nullptr) alive->destroy();
}

// Moves the body, keeping angle 0 as every scripted object does.
void moveBody(b2Body* body, float x, float y) {
  if (body != nullptr) body->SetTransform(b2Vec2(x, y), 0.0f);
}

}  // namespace

// --- the common leaves -------------------------------------------------------

b2Body* ObjectBehaviourState::body() const { return firstBodyOf(entity.get()); }

double ObjectBehaviourState::motionStep() const {
  if (scene != nullptr && scene->isPaused()) return 0.0;
  const ecs::Entity* alive = entity.get();
  const AnimState* host = alive != nullptr ? alive->getComponent<AnimState>() : nullptr;
  return host != nullptr ? host->timeStep : 0.0;
}

behave::Status ObjectBehaviourState::advanceClock() {
  if (scene != nullptr && scene->isPaused()) return behave::Failure;
  elapsed += motionStep();
  return behave::Success;
}

behave::Status ObjectBehaviourState::isCollected() {
  const ecs::Entity* alive = entity.get();
  const Collectable* collectable = alive != nullptr ? alive->getComponent<Collectable>() : nullptr;
  return collectable != nullptr && collectable->collected != 0 ? behave::Success : behave::Failure;
}

void ObjectBehaviourState::playSound() {
  const ecs::Entity* alive = entity.get();
  const Sound* sound = alive != nullptr ? alive->getComponent<Sound>() : nullptr;
  if (sound != nullptr && currentGame() != nullptr) currentGame()->playSound(std::string(sound->name), -1, 0, 0, 1.0f);
}

// --- balloon -----------------------------------------------------------------

BalloonState::BalloonState(Scene* scene, const util::Handle<ecs::Entity>& entity, float amplitude)
    : ObjectBehaviourState(scene, entity), amplitude(amplitude) {
  if (const b2Body* at = body(); at != nullptr) baseY = at->GetPosition().y;
}

void BalloonState::attach(Scene* scene, util::Handle<ecs::Entity> entity, float amplitude) {
  ecs::Entity* alive = entity.get();
  if (alive == nullptr) return;
  AnimState* host = alive->getComponent<AnimState>();
  if (host == nullptr) return;
  util::smartPtr<BalloonState> state(new BalloonState(scene, entity, amplitude));
  auto* clock = new behave::Loop(actionLeaf<BalloonState>(state, &BalloonState::advanceClock), -1);
  auto* choice = new behave::Selector();
  choice->add(sequenceOf(new behave::NotStatus(actionLeaf<BalloonState>(state, &BalloonState::isCollected)),
                         actionLeaf(state, &BalloonState::bob)));
  choice->add(actionLeaf(state, &BalloonState::rise));
  auto* motion = new behave::Loop(choice, -1);
  auto* ending =
      new behave::UntilStatus(sequenceOf(actionLeaf<BalloonState>(state, &BalloonState::isCollected),
                                         new behave::TimedCommand(1.2), actionLeaf(state, &BalloonState::finish)),
                              behave::Success);
  auto* root = new behave::Concurrent(2);
  root->add(clock);
  root->add(motion);
  root->add(ending);
  host->setBehavior("balloon", root);
}

void attachBalloonBehaviour(Scene& scene, const util::Handle<ecs::Entity>& balloon, float amplitude) {
  BalloonState::attach(&scene, balloon, amplitude);
}

behave::Status BalloonState::bob() {
  b2Body* at = body();
  if (at == nullptr) return behave::Success;
  // The single-precision 2 pi and 0.2, widened: a period of 5 s.
  const double y = baseY + amplitude * std::sin(elapsed * 6.2831854820251465 * 0.20000000298023224);
  moveBody(at, at->GetPosition().x, static_cast<float>(y));
  return behave::Success;
}

behave::Status BalloonState::rise() {
  if (soundPlayed == 0) {
    soundPlayed = 1;
    playSound();
  }
  b2Body* at = body();
  if (at == nullptr) return behave::Success;
  const b2Vec2 position = at->GetPosition();
  moveBody(at, position.x, static_cast<float>(position.y + riseSpeed * motionStep()));
  return behave::Success;
}

behave::Status BalloonState::finish() {
  std::printf("balloon finished\n");
  ecs::Entity* alive = entity.get();
  AnimState* host = alive != nullptr ? alive->getComponent<AnimState>() : nullptr;
  if (host != nullptr) {
    util::Functor<void()> command;
    util::bindFirst(&destroyObject, entity, command);
    delete host->onFinished;
    host->onFinished = command.impl;
    command.impl = nullptr;
  }
  return behave::Success;
}

// --- mine --------------------------------------------------------------------

void MineState::attach(Scene* scene, util::Handle<ecs::Entity> entity) {
  ecs::Entity* alive = entity.get();
  if (alive == nullptr) return;
  AnimState* host = alive->getComponent<AnimState>();
  if (host == nullptr) return;
  util::smartPtr<MineState> state(new MineState(scene, entity));
  auto* root = new behave::Concurrent(2);
  root->add(new behave::Loop(actionLeaf<MineState>(state, &MineState::advanceClock), -1));
  root->add(new behave::UntilStatus(
      sequenceOf(actionLeaf<MineState>(state, &MineState::isCollected), actionLeaf(state, &MineState::detonate)),
      behave::Success));
  host->setBehavior("mine", root);
}

behave::Status MineState::detonate() {
  std::printf("mine detonated\n");
  if (scene == nullptr) return behave::Success;
  scene->emit<EventMineDetonated>(entity.get());
  const int32_t r = NextRandom();
  // A dead or bodiless car gets no push; the detonation still counts.
  b2Body* car = firstBodyOf(scene->player.get());
  if (car == nullptr || car->GetType() != b2_dynamicBody) return behave::Success;
  const b2Vec2 origin = car->GetPosition();
  const b2Vec2 point(origin.x + (static_cast<float>(r) / 32767.0f - 0.75f) * 0.2f, origin.y);
  car->SetAwake(true);
  car->ApplyForce(b2Vec2(0.0f, 400000.0f), point, true);
  return behave::Success;
}

}  // namespace zqv
