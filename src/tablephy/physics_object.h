// One physics object of a table: a ball, box, plane, triangle mesh or the
// shapeless anchor, bound to the mesh it moves and registered in its world.
// BPhysis_Object is the engine-neutral part (name, kind, material, force
// and torque sums, the transform stored for drawing, joints, per-step work);
// XPhysis_Object (xphysics_object.h) binds it to an engine body and geom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "model/mesh_physics.h"
#include "tablephy/internal/spinner_turns.h"
#include "tablephy/name_id.h"

namespace zqv {

class BPhysis;
class BPhysis_Joint;
class cMesh;
class cXCriticalSection;

// Set by the concrete class. Shape 4 is reported like a ball; nothing makes it.
enum PHY_OBJECT_SHAPE : int32_t {
  PHY_SHAPE_NONE = 0,
  PHY_SHAPE_EMPTY = 1,
  PHY_SHAPE_BOX = 2,
  PHY_SHAPE_BALL = 3,
  PHY_SHAPE_BALL_ALIAS = 4,
  PHY_SHAPE_MESH = 5,
  PHY_SHAPE_PLANE = 6,
};

class BPhysis_Object {
 public:
  // Registers itself in the world (when there is one).
  BPhysis_Object(BPhysis* world, const std::string& name, int32_t kind);
  virtual ~BPhysis_Object();
  BPhysis_Object(const BPhysis_Object&) = delete;
  BPhysis_Object& operator=(const BPhysis_Object&) = delete;

  // --- operations every object class answers ---
  virtual void setForceAndTorque(const VECTOR3& force, const VECTOR3& torque) = 0;
  // The stored transform, or local offset x stored transform when the
  // local offset is on.
  virtual void getMatrix(MATRIX4& out);
  virtual void getGeomMatrix(MATRIX4& out) { (void)out; }
  virtual void getPredictedMatrix(MATRIX4& out) { getGeomMatrix(out); }
  virtual void setMatrix(const MATRIX4& matrix) { (void)matrix; }
  virtual void applyMass() {}
  virtual void applyMaterial() = 0;
  virtual float getSpeed();
  // Once per engine step, between collision and solve.
  virtual void onEngineStep() {}
  // The per-substep work of dynamic objects: joints, material hold, turns.
  virtual void update();
  virtual void syncGeom() {}
  virtual void addLocalForce(float x, float y, float z) = 0;
  virtual void addForce(float fx, float fy, float fz, float tx, float ty, float tz);
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual void getCollisionBits(uint32_t& group, uint32_t& mask) {
    (void)group;
    (void)mask;
  }
  virtual void setBallMask(int32_t value) = 0;
  virtual void setCollisionBits(uint32_t group, uint32_t mask) {
    (void)group;
    (void)mask;
  }
  virtual void setPosition(const VECTOR3& position) = 0;
  virtual void getPosition(VECTOR3& out) = 0;
  virtual void setLinearVelocity(const VECTOR3& velocity) = 0;
  virtual void getLinearVelocity(VECTOR3& out) = 0;
  virtual void setAngularVelocity(const VECTOR3& velocity) = 0;
  virtual void getAngularVelocity(VECTOR3& out) = 0;
  virtual void setMotor(float velocity, float maxForce, int32_t enable) {
    (void)velocity;
    (void)maxForce;
    (void)enable;
  }
  virtual float getMotorVelocity() { return 0.0f; }

  // --- plain accessors ---
  BPhysis* getWorld() const { return m_world; }
  cMesh* getMesh() const { return m_mesh; }
  std::string getName() const { return m_name.getName(); }
  const cNameId& getNameId() const { return m_name; }
  // An empty text is reported and the old name kept.
  void setName(const std::string& name);
  int32_t getShape() const { return m_shape; }
  int32_t getPhysicsType() const { return m_kind; }
  // The world's kind lists are not updated.
  void setPhysicsType(int32_t kind);
  // Stores the name and applies it.
  void setMaterial(const std::string& name);
  const std::string& getMaterialName() const { return m_materialName; }
  // The material is "gumi" or "kar": ball bounces on it are damped.
  bool isRubber() const { return m_rubber != 0; }
  void setMass(float mass);
  float getMass() const { return m_mass; }
  void setRadius(float radius) { m_radius = radius; }
  float getRadius() const { return m_radius; }
  // Stored transform := the predicted matrix; offset := position - reference
  // point; the position, linear velocity and first joint's position are kept
  // beside them. The main thread reads these while the physics thread moves
  // the body.
  void storeTransform();
  const MATRIX4& getStoredTransform() const { return m_storedTransform; }
  VECTOR3 getOffset() const { return m_offset; }
  VECTOR3 getStoredPosition() const { return m_storedPosition; }
  VECTOR3 getStoredVelocity() const { return m_storedVelocity; }
  // The first joint's angle or travel at the last store; 0 without a joint.
  float getStoredJointPosition() const { return m_storedJointPosition; }

  void setSpinAxis(const VECTOR3& axis) { m_spinAxis = axis; }
  VECTOR3 getSpinAxis() const { return m_spinAxis; }
  void setReferencePoint(const VECTOR3& point) { m_referencePoint = point; }
  VECTOR3 getReferencePoint() const { return m_referencePoint; }
  void setLocalOffset(const MATRIX4& offset, bool on) {
    m_localOffset = offset;
    m_localOffsetOn = on ? 1 : 0;
  }
  const MATRIX4& getLocalOffset() const { return m_localOffset; }
  bool hasLocalOffset() const { return m_localOffsetOn != 0; }
  VECTOR3 getForceSum() const { return m_force; }
  VECTOR3 getTorqueSum() const { return m_torque; }

  // Gives the object the material "empty" for one step (the teleport).
  void setMaterialHold(uint8_t hold) { m_materialHold = hold; }
  uint8_t getMaterialHold() const { return m_materialHold; }

  // Turn counters of spinners (mesh shape codes 17 and 23).
  int32_t getFullTurns() const { return m_turns.getFullTurns(); }
  void setFullTurns(int32_t count) { m_turns.setFullTurns(count); }
  int32_t getHalfTurns() const { return m_turns.getHalfTurns(); }
  void setHalfTurns(int32_t count) { m_turns.setHalfTurns(count); }

  // Owned; the first joint is the one motors and turn counters use.
  const std::vector<BPhysis_Joint*>& getJoints() const { return m_joints; }
  void addJointFront(BPhysis_Joint* joint);
  void addJoint(BPhysis_Joint* joint) { m_joints.push_back(joint); }

  // The table's switch animation (rollover wires, spot and drop targets):
  // an angle or a depth, and the spot target's swing speed.
  float getSwitchPosition() const { return m_switchPosition; }
  void setSwitchPosition(float value) { m_switchPosition = value; }
  float getSwitchVelocity() const { return m_switchVelocity; }
  void setSwitchVelocity(float value) { m_switchVelocity = value; }

  // Triangle and vertex counts of the collision mesh (mesh objects).
  int32_t getCollisionTriangles() const { return m_collisionTriangles; }
  int32_t getCollisionVertices() const { return m_collisionVertices; }

 protected:
  void setMaterialName(const std::string& name);
  // The world's lock, null without a world.
  cXCriticalSection* worldLock() const;
  // Deletes every joint and empties the list.
  void deleteJoints();

  BPhysis* m_world = nullptr;
  VECTOR3 m_spinAxis{0, 0, 0};
  VECTOR3 m_referencePoint{0, 0, 0};
  cMesh* m_mesh = nullptr;
  float m_mass = 1.0f;
  float m_radius = 0.0f;
  MATRIX4 m_localOffset;
  int32_t m_localOffsetOn = 0;
  int32_t m_kind = PHY_OBJECT_STATIC;
  int32_t m_shape = PHY_SHAPE_NONE;
  VECTOR3 m_offset{0, 0, 0};
  cNameId m_name;
  std::string m_materialName = "lap";
  uint8_t m_rubber = 0;  // follows the material name; read for every contact
  VECTOR3 m_force{0, 0, 0};
  VECTOR3 m_torque{0, 0, 0};
  MATRIX4 m_storedTransform;
  VECTOR3 m_storedPosition{0, 0, 0};
  VECTOR3 m_storedVelocity{0, 0, 0};
  float m_storedJointPosition = 0;
  uint8_t m_materialHold = 0;
  std::string m_savedMaterial;
  cSpinnerTurns m_turns;
  int32_t m_collisionTriangles = 0;
  int32_t m_collisionVertices = 0;
  std::vector<BPhysis_Joint*> m_joints;
  float m_switchPosition = 0;
  float m_switchVelocity = 0;
};

}  // namespace zqv
