// A physics object bound to one engine body and one engine geom.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/locks.h"
#include "tablephy/physics_object.h"

namespace zqv {

namespace phy {
struct c_body;
class i_geom_placeable;
}  // namespace phy

class XPhysis;

class XPhysis_Object : public BPhysis_Object {
 public:
  // Makes the body by kind: a movable one for PHY_OBJECT_DYNAMICS, none for
  // PHY_OBJECT_DYNAMICS_INVISIBLE, a fixed one otherwise. The geom comes
  // from the concrete class.
  XPhysis_Object(BPhysis* world, const std::string& name, int32_t kind);
  // "UNKNOWN", PHY_OBJECT_STATIC, no body.
  explicit XPhysis_Object(BPhysis* world);
  // Under the world lock: joints, the world's lists, the mesh's link, the
  // body and the geom.
  ~XPhysis_Object() override;

  // The force and torque act on the body in every step until set again;
  // an object without a body ignores them.
  void setForceAndTorque(const VECTOR3& force, const VECTOR3& torque) override;
  void getGeomMatrix(MATRIX4& out) override;
  // The geom's matrix moved on by the velocity over the part of a step
  // still waiting in the world's accumulator.
  void getPredictedMatrix(MATRIX4& out) override;
  void setMatrix(const MATRIX4& matrix) override;
  void applyMass() override;
  void applyMaterial() override;
  // Applies and clears the force and torque sums, then the base work.
  void update() override;
  void syncGeom() override;
  // The vector scaled by its own length, turned by the inverse of the
  // geom's orientation, added to the force sum.
  void addLocalForce(float x, float y, float z) override;
  void enable() override;
  void disable() override;
  void getCollisionBits(uint32_t& group, uint32_t& mask) override;
  // Mask 2 for 0 or less (the ball collides with balls only), else 0.
  void setBallMask(int32_t value) override;
  void setCollisionBits(uint32_t group, uint32_t mask) override;
  void setPosition(const VECTOR3& position) override;
  void getPosition(VECTOR3& out) override;
  // Without a body the vector is added to the object's own velocity.
  void setLinearVelocity(const VECTOR3& velocity) override;
  void getLinearVelocity(VECTOR3& out) override;
  void setAngularVelocity(const VECTOR3& velocity) override;
  void getAngularVelocity(VECTOR3& out) override;
  // The rotation alone (no translation) as a game matrix: the body's
  // orientation, else the geom's, else the identity.
  void getRotation(MATRIX4& out);
  // Pose from a game matrix: setMatrix.
  void setRotation(const MATRIX4& matrix) { setMatrix(matrix); }
  void setMotor(float velocity, float maxForce, int32_t enable) override;
  float getMotorVelocity() override;

  phy::c_body* getBody() const { return m_body; }
  phy::i_geom_placeable* getGeom() const { return m_geom; }
  XPhysis* getEngineWorld() const { return m_engine; }
  VECTOR3 getJointAnchor() const { return m_jointAnchor; }
  void setJointAnchor(const VECTOR3& anchor) { m_jointAnchor = anchor; }
  // The geom's world matrix as syncGeom last cached it.
  const MATRIX4& getCachedGeomMatrix() const { return m_geomMatrix; }
  cXCriticalSection& getObjectLock() { return m_objectLock; }

 protected:
  // The geom carries this object, reports its collisions and sits on the
  // body (when there is one).
  void adoptGeom(phy::i_geom_placeable* geom, bool attach);
  // Places the geom in the world: a geom on a body moves its body.
  void placeGeom(const VECTOR3& position, const QUATERNION& orientation);
  void placeBody(const VECTOR3& position, const QUATERNION& orientation);

  XPhysis* m_engine = nullptr;  // the world, when it runs the engine
  phy::c_body* m_body = nullptr;
  phy::i_geom_placeable* m_geom = nullptr;
  cXCriticalSection m_objectLock;
  VECTOR3 m_jointAnchor{0, 0, 0};
  VECTOR3 m_ownVelocity{0, 0, 0};
  uint8_t m_ownVelocityOn = 0;
  MATRIX4 m_geomMatrix;
};

}  // namespace zqv
