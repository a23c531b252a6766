// The cargo trailer and its boxes.
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include <vector>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/scene.h"

namespace zqv {

using factory_detail::physicsOf;

namespace {

// The bed in outline units: drawbar, front wall, bed, rear lip.
constexpr float kTrailerOutline[][2] = {{243, 60}, {243, 72},  {125, 72},   {125, 170},  {115, 170},
                                        {115, 82}, {-125, 82}, {-125, 123}, {-134, 123}, {-134, 60}};

// One fixture per triangle of the outline, or one of the whole outline when
// it does not triangulate.
void addOutline(b2Body* body, const std::vector<VECTOR2>& outline, const b2FixtureDef& definition) {
  std::vector<VECTOR2> triangles;
  std::vector<std::vector<VECTOR2>> pieces;
  if (triangulatePolygon(outline, triangles)) {
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
      pieces.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
  } else {
    pieces.push_back(outline);
  }
  for (const std::vector<VECTOR2>& piece : pieces) {
    b2Vec2 vertices[b2_maxPolygonVertices];
    int32_t n = 0;
    for (const VECTOR2& p : piece) {
      if (n < b2_maxPolygonVertices) vertices[n++] = b2Vec2(p.x, p.y);
    }
    if (n < 3) continue;
    b2PolygonShape shape;
    shape.Set(vertices, n);
    b2FixtureDef fixture = definition;
    fixture.shape = &shape;
    body->CreateFixture(&fixture);
  }
}

}  // namespace

b2Body* EntityFactory::buildTrailerChassis(const EntityHandle& trailer, b2World* physics, const VECTOR2& position,
                                           VECTOR2& hitch, float scale) {
  b2Body* body = factory_detail::createBody(physics, b2_dynamicBody, position.x, position.y + 1, trailer);
  hitch = VECTOR2{263 * scale / 100, 5 * scale / 100};
  std::vector<VECTOR2> outline;
  for (const auto& p : kTrailerOutline) outline.push_back(VECTOR2{p[0] * scale / 100, (p[1] - 60) * scale / 100});
  b2FixtureDef definition;
  definition.density = 1.0f;
  addOutline(body, outline, definition);
  setBodyMass(body, 100);
  return body;
}

void EntityFactory::buildTrailer(EntityHandle physicalWorld, EntityHandle ground, EntityHandle trailer, float x,
                                 float y, VECTOR2& hitch, float scale) {
  (void)ground;
  ecs::Entity* entity = trailer.get();
  b2World* physics = physicsOf(physicalWorld);
  if (entity == nullptr || physics == nullptr || scene == nullptr) return;
  for (int32_t type :
       {ecs::componentTypeId<DualWheels>(), ecs::componentTypeId<Position>(), ecs::componentTypeId<Rotation>(),
        ecs::componentTypeId<RigidBody>(), ecs::componentTypeId<CarInfo>(), ecs::componentTypeId<Cargo>()}) {
    entity->removeComponent(type);
  }
  entity->addComponent<CarInfo>();
  entity->addComponent<Cargo>();
  factory_detail::clearCollisionState(*entity);
  DualWheels* wheels = entity->addComponent<DualWheels>();
  for (WheelSet& set : wheels->sets) {
    for (int32_t k = 0; k < 2; ++k) {
      set.motorSpeed[k] = -0.0f;
      set.motorTorque[k] = 0;
    }
  }
  b2Body* chassis = buildTrailerChassis(trailer, physics, VECTOR2{x, y}, hitch, scale);
  chassis->SetSleepingAllowed(false);
  chassis->SetAwake(true);
  b2Filter ghost;
  ghost.categoryBits = 0x0001;
  ghost.maskBits = 0;
  ghost.groupIndex = 0;
  for (int32_t slot = 0; slot < 2; ++slot) {
    for (WheelSet& set : wheels->sets) {
      b2Body* wheel = factory_detail::createBody(physics, b2_dynamicBody, x, y + 0.65f, trailer);
      wheel->SetSleepingAllowed(false);
      wheel->SetAwake(true);
      b2CircleShape circle;
      circle.m_radius = 0.36f * scale;
      // Slot 0 rolls; slot 1 is a ghost on the same spot that touches nothing.
      if (slot == 0) {
        factory_detail::addFixture(wheel, circle, 0.95f, 0, 1.0f, false, scene->collisionFilter(4, 0));
      } else {
        factory_detail::addFixture(wheel, circle, 0.95f, 0, 0.0f, true, ghost);
      }
      set.factors[slot] = circle.m_radius;
      setBodyMass(wheel, 3);
      set.bodies[slot] = wheel;
    }
  }
  for (WheelSet& set : wheels->sets) {
    for (int32_t k = 0; k < std::min(wheels->wheelsPerSet, 2); ++k) {
      b2WheelJointDef joint;
      joint.Initialize(chassis, set.bodies[k], set.bodies[k]->GetPosition(), b2Vec2(0, 1));
      joint.enableMotor = true;
      joint.maxMotorTorque = 1.0f;
      joint.motorSpeed = 0;
      b2LinearStiffness(joint.stiffness, joint.damping, 8.0f, 2.7f, chassis, set.bodies[k]);
      set.joints[k] = physics->CreateJoint(&joint);
    }
  }
  const b2Filter bed = scene->collisionFilter(41, 0);
  for (b2Fixture* fixture = chassis->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
    fixture->SetFilterData(bed);
  }
  entity->addComponent<RigidBody>(chassis);
  const b2Transform& pose = chassis->GetTransform();
  entity->addComponent<Position>(pose.p.x, pose.p.y);
  entity->addComponent<Rotation>(pose.q.s, pose.q.c);
}

void EntityFactory::createTrailer(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                                  VECTOR2& hitch, float scale) {
  if (physicsOf(physicalWorld) == nullptr || world == nullptr) return;
  out = world->entities->createEntity();
  setEntityName(out, "trailer");
  out.get()->addComponent<CollisionState>(ground);
  buildTrailer(physicalWorld, ground, out, x, y, hitch, scale);
}

void EntityFactory::createBox(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                              float width, float height) {
  b2World* physics = physicsOf(physicalWorld);
  if (physics == nullptr || world == nullptr || scene == nullptr) return;
  out = world->entities->createEntity();
  setEntityName(out, "box");
  ecs::Entity* entity = out.get();
  entity->addComponent<CollisionState>(ground);
  if (!entity->hasComponent<extraCargo>()) entity->addComponent<extraCargo>();
  b2Body* body = factory_detail::createBody(physics, b2_dynamicBody, x, y, out);
  const std::vector<VECTOR2> outline{
      {-width / 2, -height / 2}, {-width / 2, height / 2}, {width / 2, height / 2}, {width / 2, -height / 2}};
  b2FixtureDef definition;
  definition.friction = 0.98f;
  definition.restitution = 0.3f;
  definition.density = 1.0f;
  definition.filter = scene->collisionFilter(8, 0);
  definition.filter.maskBits = 0x000B;
  addOutline(body, outline, definition);
  entity->addComponent<RigidBody>(body);
  if (!entity->hasComponent<Position>()) {
    const b2Transform& pose = body->GetTransform();
    entity->addComponent<Position>(pose.p.x, pose.p.y);
    entity->addComponent<Rotation>(pose.q.s, pose.q.c);
  }
}

}  // namespace zqv
