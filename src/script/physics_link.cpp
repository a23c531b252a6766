#include "script/physics_link.h"

#include "tablephy/physics_object.h"

namespace zqv {

std::string PhysicsName(const BPhysis_Object* object) { return object != nullptr ? object->getName() : std::string(); }

int32_t PhysicsShape(const BPhysis_Object* object) { return object != nullptr ? object->getShape() : -1; }

cMesh* PhysicsMesh(const BPhysis_Object* object) { return object != nullptr ? object->getMesh() : nullptr; }

int32_t PhysicsType(const BPhysis_Object* object) { return object != nullptr ? object->getPhysicsType() : -1; }

std::string PhysicsMaterial(const BPhysis_Object* object) {
  return object != nullptr ? object->getMaterialName() : std::string();
}

VECTOR3 PhysicsPosition(BPhysis_Object* object) {
  VECTOR3 position{0.0f, 0.0f, 0.0f};
  if (object != nullptr) object->getPosition(position);
  return position;
}

VECTOR3 PhysicsLinearVelocity(BPhysis_Object* object) {
  VECTOR3 velocity{0.0f, 0.0f, 0.0f};
  if (object != nullptr) object->getLinearVelocity(velocity);
  return velocity;
}

float PhysicsSpeed(BPhysis_Object* object) { return object != nullptr ? object->getSpeed() : 0.0f; }

void PhysicsSetPosition(BPhysis_Object* object, const VECTOR3& position) {
  if (object != nullptr) object->setPosition(position);
}

void PhysicsSetLinearVelocity(BPhysis_Object* object, const VECTOR3& velocity) {
  if (object != nullptr) object->setLinearVelocity(velocity);
}

void PhysicsSetCollisionBits(BPhysis_Object* object, uint32_t group, uint32_t mask) {
  if (object != nullptr) object->setCollisionBits(group, mask);
}

}  // namespace zqv
