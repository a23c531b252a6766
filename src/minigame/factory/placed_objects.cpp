// The objects the editor's placement tools drop by hand: small obstacles,
// fallen trees, swings, gates and the named level objects. Each has its
// body in the ground's physical world and collides as the rolling logs do.
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <cstdio>
#include <string>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/scene.h"

namespace zqv {

using factory_detail::addBodyComponents;
using factory_detail::addFixture;
using factory_detail::centredBox;
using factory_detail::createBody;
using factory_detail::standingBox;

namespace {

constexpr float kPlacedFriction = 1.3f;
constexpr float kPlacedDensity = 1.0f;
// An obstacle of scale 1: its stacks lie 0.22 apart with rows 0.5 apart at
// scale 0.1.
constexpr float kObstacleWidth = 2.2f;
constexpr float kObstacleHeight = 5.0f;
// A tree of size 1: a trunk standing on the ground below its centre.
constexpr float kTreeWidth = 0.6f;
constexpr float kTreeHeight = 9.0f;
// Swing: a seat 2.5 below its pivot, so that the model drawn 4 below the
// pivot stands on the ground under a seat placed 1.5 up.
constexpr float kSwingRope = 2.5f;
constexpr float kSwingWidth = 1.6f;
// Gate: a flap from 0.3 to 2.7 above the ground, hinged at its top edge and
// swinging at most a quarter turn either way; its mass (2200 / 7.5) is what
// the renderer's periodic push of 2200 just lifts.
constexpr float kGateLength = 2.4f;
constexpr float kGateMass = 2200.0f / 7.5f;
constexpr float kQuarterTurn = 1.5707964f;
// A named level object: a block standing on its point.
constexpr float kLevelObjectSide = 1.0f;

// A shape needs a size above 0 (Box2D refuses a flat polygon): false, with
// a log line and no entity, for any other.
bool sizeUsable(const char* kind, float size, EntityHandle& out) {
  if (size > 0 && size < 1e6f) return true;
  std::printf("%s: size %f refused\n", kind, static_cast<double>(size));
  out.release();
  return false;
}

}  // namespace

// A dynamic board hanging from a static pivot `rope` above its centre; the
// board is the entity's main body, the pivot its second. A swing limit
// above 0 keeps the board within that angle either way.
ecs::Entity* EntityFactory::createHangingBoard(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                               const char* kind, const VECTOR2& position, const VECTOR2& board,
                                               float density, float rope, float swingLimit) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, kind, physics);
  if (entity == nullptr) return nullptr;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>(kind);
  const b2Filter filter = scene->filters().filterKind81();
  b2Body* body = createBody(physics, b2_dynamicBody, position.x, position.y, out);
  addFixture(body, centredBox(board.x, board.y), kPlacedFriction, 0.0f, density, false, filter);
  b2Body* pivot = createBody(physics, b2_staticBody, position.x, position.y + rope, out);
  b2RevoluteJointDef hinge;
  hinge.Initialize(pivot, body, pivot->GetPosition());
  hinge.enableLimit = swingLimit > 0;
  hinge.lowerAngle = -swingLimit;
  hinge.upperAngle = swingLimit;
  physics->CreateJoint(&hinge);
  addBodyComponents(*entity, body, true);
  entity->getComponent<RigidBody>()->bodies.push_back(pivot);
  return entity;
}

void EntityFactory::createObstacle(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                   const VECTOR2& position, float scale, float value) {
  if (!sizeUsable("obstacle", scale, out)) return;
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "obstacle", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  b2Body* body = createBody(physics, b2_dynamicBody, position.x, position.y, out);
  const float density = value > 0 ? value : kPlacedDensity;
  addFixture(body, centredBox(kObstacleWidth * scale, kObstacleHeight * scale), kPlacedFriction, 0.0f, density, false,
             scene->filters().filterKind81());
  addBodyComponents(*entity, body, true);
  entity->addComponent<Size>(scale, scale);
  entity->addComponent<Obstackle>(uint8_t{0});
}

void EntityFactory::createKidoltfa(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                   const VECTOR2& position, float size, int32_t) {
  if (!sizeUsable("kidoltfa", size, out)) return;
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "kidoltfa", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>("kidoltfa");
  b2Body* body = createBody(physics, b2_dynamicBody, position.x, position.y, out);
  addFixture(body, centredBox(kTreeWidth * size, kTreeHeight * size), kPlacedFriction, 0.0f, kPlacedDensity, false,
             scene->filters().filterKind81());
  addBodyComponents(*entity, body, true);
}

void EntityFactory::createHinta(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                const VECTOR2& position, float size, int32_t) {
  if (!sizeUsable("hinta", size, out)) return;
  createHangingBoard(out, physicalWorld, ground, "hinta", position, VECTOR2{kSwingWidth, size}, kPlacedDensity,
                     kSwingRope, 0.0f);
}

void EntityFactory::createKapu(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                               const VECTOR2& position, float size, int32_t) {
  if (!sizeUsable("kapu", size, out)) return;
  const float density = kGateMass / (size * kGateLength);
  createHangingBoard(out, physicalWorld, ground, "kapu", position, VECTOR2{size, kGateLength}, density,
                     kGateLength * 0.5f, kQuarterTurn);
}

void EntityFactory::createLevelObject(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                      const std::string& model, float x, float y) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, ("object_" + model).c_str(), physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  b2Body* body = createBody(physics, b2_staticBody, x, y, out);
  addFixture(body, standingBox(kLevelObjectSide, kLevelObjectSide), kPlacedFriction, 0.0f, 0.0f, false,
             scene->filters().filterKind81());
  addBodyComponents(*entity, body, false);
}

}  // namespace zqv
