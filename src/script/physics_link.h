// What the script does with the table's physics objects and their meshes,
// in one place: the calls on physics objects go through the stand-in
// `iScriptPhysics` of the script services until the objects' own operations
// take over. A null object (or no stand-in) reads as nameless, shapeless and
// meshless.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"

namespace zqv {

class BPhysis_Object;
class XPhysis;
class cMesh;
class c_XMLPhy_detector_callback;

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
std::string MeshName(const cMesh* mesh);
void PhysicsSetPosition(BPhysis_Object* object, const VECTOR3& position);
void PhysicsSetLinearVelocity(BPhysis_Object* object, const VECTOR3& velocity);
void PhysicsSetCollisionBits(BPhysis_Object* object, uint32_t group, uint32_t mask);
void PhysicsSetDetectorCallback(XPhysis* world, c_XMLPhy_detector_callback* callback);

}  // namespace zqv
