#include "script/physics_link.h"

#include "model/mesh.h"
#include "script/script_links.h"

namespace zqv {

namespace {

iScriptPhysics* Link() { return GetScriptServices().physics; }

}  // namespace

std::string PhysicsName(const BPhysis_Object* object) {
  return object != nullptr && Link() != nullptr ? Link()->GetName(object) : std::string();
}

int32_t PhysicsShape(const BPhysis_Object* object) {
  return object != nullptr && Link() != nullptr ? Link()->GetShape(object) : -1;
}

cMesh* PhysicsMesh(const BPhysis_Object* object) {
  return object != nullptr && Link() != nullptr ? Link()->GetMesh(object) : nullptr;
}

int32_t PhysicsType(const BPhysis_Object* object) {
  return object != nullptr && Link() != nullptr ? Link()->GetPhysicsType(object) : -1;
}

std::string PhysicsMaterial(const BPhysis_Object* object) {
  return object != nullptr && Link() != nullptr ? Link()->GetMaterialName(object) : std::string();
}

VECTOR3 PhysicsPosition(BPhysis_Object* object) {
  return object != nullptr && Link() != nullptr ? Link()->GetPosition(object) : VECTOR3{0.0f, 0.0f, 0.0f};
}

VECTOR3 PhysicsLinearVelocity(BPhysis_Object* object) {
  return object != nullptr && Link() != nullptr ? Link()->GetLinearVelocity(object) : VECTOR3{0.0f, 0.0f, 0.0f};
}

float PhysicsSpeed(BPhysis_Object* object) { return PhysicsLinearVelocity(object).Length(); }

std::string MeshName(const cMesh* mesh) { return mesh != nullptr ? mesh->GetName() : std::string(); }

void PhysicsSetPosition(BPhysis_Object* object, const VECTOR3& position) {
  if (object != nullptr && Link() != nullptr) Link()->SetPosition(object, position);
}

void PhysicsSetLinearVelocity(BPhysis_Object* object, const VECTOR3& velocity) {
  if (object != nullptr && Link() != nullptr) Link()->SetLinearVelocity(object, velocity);
}

void PhysicsSetCollisionBits(BPhysis_Object* object, uint32_t group, uint32_t mask) {
  if (object != nullptr && Link() != nullptr) Link()->SetCollisionBits(object, group, mask);
}

void PhysicsSetDetectorCallback(XPhysis* world, c_XMLPhy_detector_callback* callback) {
  if (world != nullptr && Link() != nullptr) Link()->SetDetectorCallback(world, callback);
}

}  // namespace zqv
