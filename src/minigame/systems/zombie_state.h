// The walking figure: bodies held by joints that wait for the player's
// vehicle; its touch makes every body a free, solid dynamic body, joints
// under a reaction force of 140 or more tear off, and two seconds later the
// figure's entity goes. The tree runs in the entity's AnimState as "zombie".
#pragma once

#include <box2d/b2_math.h>

#include "minigame/framework/behave/behavior.h"
#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"
#include "util/ref_count.h"

namespace zqv {

class Scene;

class ZombieState : public util::refCounted<0> {
 public:
  static constexpr float kBreakForce = 140.0f;

  ZombieState(Scene* scene, const util::Handle<ecs::Entity>& entity, float breakForce = kBreakForce)
      : scene(scene), entity(entity), breakForce(breakForce) {}

  // Tears the overloaded joints of the bodies before the first one that is
  // not dynamic; Failure (and nothing done) while the scene pauses.
  behave::Status update();
  // Success once the figure touches its target, which makes it collapse.
  behave::Status touchTarget();
  // Has the AnimState destroy the entity once its behaviours are done.
  behave::Status die();

  // A reaction force that tears a joint: its length reaches breakForce.
  bool tears(const b2Vec2& force) const { return force.LengthSquared() >= breakForce * breakForce; }

  Scene* scene;
  util::Handle<ecs::Entity> entity;
  float breakForce;
};

// Aims the figure at the scene's player and gives it the tree: Concurrent
// (stop on success) of a Loop for ever over update, and UntilStatus Success
// over the sequence touchTarget, 2.0 s, die. A dead handle does nothing.
void attachZombieBehaviour(Scene* scene, const util::Handle<ecs::Entity>& entity);

}  // namespace zqv
