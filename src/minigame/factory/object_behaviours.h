// The small scripts of level objects: a behaviour tree per object whose
// leaves call the members of a state object, stored by name in the entity's
// AnimState and ticked by the animation system. The binders of the leaves
// hold the only references to the state, so it goes with its tree.
#pragma once

#include <cstdint>

#include "minigame/framework/behave/behavior.h"
#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"
#include "util/ref_count.h"

class b2Body;

namespace zqv {

class Scene;

// What every object state holds, and the leaves they share.
class ObjectBehaviourState : public util::refCounted<0> {
 public:
  ObjectBehaviourState(Scene* scene, const util::Handle<ecs::Entity>& entity) : scene(scene), entity(entity) {}

  // Failure while the scene is paused; else elapsed grows by the frame step.
  behave::Status advanceClock();
  // Success once the collision system has marked the object collected.
  behave::Status isCollected();
  // The object's Sound on any free source; nothing without one.
  void playSound();

  Scene* scene;  // not owned
  util::Handle<ecs::Entity> entity;
  double elapsed = 0;  // seconds of unpaused time since the attach

 protected:
  b2Body* body() const;
  // The frame step the host was ticked with (the game object's clamped
  // step); 0 while the scene is paused.
  double motionStep() const;
};

class BalloonState : public ObjectBehaviourState {
 public:
  BalloonState(Scene* scene, const util::Handle<ecs::Entity>& entity, float amplitude);

  // "balloon": it bobs until collected, then rises, and 1.2 s of frames
  // after the collection the balloon is destroyed.
  static void attach(Scene* scene, util::Handle<ecs::Entity> entity, float amplitude);

  // baseY + amplitude x sin(elapsed x 2 pi x 0.2): a period of 5 s.
  behave::Status bob();
  // Up by riseSpeed x the frame step; the sound on the first call.
  behave::Status rise();
  // Arms the entity's destruction for when the host has no tree left.
  behave::Status finish();

  float riseSpeed = 5.0f;
  float amplitude;
  float baseY = 0;
  uint8_t soundPlayed = 0;
};

// The balloon behaviour for a placed balloon (the chunk population's value
// is 2.5).
void attachBalloonBehaviour(Scene& scene, const util::Handle<ecs::Entity>& balloon, float amplitude);

class MineState : public ObjectBehaviourState {
 public:
  using ObjectBehaviourState::ObjectBehaviourState;

  // "mine": detonates once, in the frame the mine is collected.
  static void attach(Scene* scene, util::Handle<ecs::Entity> entity);

  // The scene's EventMineDetonated, then a push of 400000 upward on the
  // player's car, at a point up to 0.15 left or 0.05 right of its origin.
  behave::Status detonate();
};

}  // namespace zqv
