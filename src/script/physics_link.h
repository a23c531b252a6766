// What the script asks of the table's physics objects, in one place. A null
// object reads as nameless, shapeless, meshless and still. Mesh names come
// from the physics area's MeshName (tablephy/mesh_access.h).
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"
#include "tablephy/mesh_access.h"

namespace zqv {

class BPhysis_Object;
class cMesh;

std::string PhysicsName(const BPhysis_Object* object);
// -1 for no object.
int32_t PhysicsShape(const BPhysis_Object* object);
cMesh* PhysicsMesh(const BPhysis_Object* object);
// -1 for no object.
int32_t PhysicsType(const BPhysis_Object* object);
std::string PhysicsMaterial(const BPhysis_Object* object);
VECTOR3 PhysicsPosition(BPhysis_Object* object);
VECTOR3 PhysicsLinearVelocity(BPhysis_Object* object);
// The length of the linear velocity.
float PhysicsSpeed(BPhysis_Object* object);
void PhysicsSetPosition(BPhysis_Object* object, const VECTOR3& position);
void PhysicsSetLinearVelocity(BPhysis_Object* object, const VECTOR3& velocity);
void PhysicsSetCollisionBits(BPhysis_Object* object, uint32_t group, uint32_t mask);

}  // namespace zqv
