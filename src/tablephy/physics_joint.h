// The joint that holds a moving table part (flipper, spinner, gate,
// slider) to the world's anchor. BPhysis_Joint describes it from the mesh's
// physics settings; XPhysis_Joint (xphysics_joint.h) builds the engine joint
// and drives its motor and stops every substep.
#pragma once

#include <cstdint>

#include "math/vector.h"

namespace zqv {

class BPhysis_Object;

enum PHY_JOINT_KIND : int32_t {
  PHY_JOINT_NONE = -1,
  PHY_JOINT_HINGE = 0,
  PHY_JOINT_BALL = 1,
  PHY_JOINT_SLIDER = 2,
};

class BPhysis_Joint {
 public:
  // The set-up by the mesh's shape code; a code without a joint prints
  // ">>> Not implented yet (%d)" and leaves the kind -1.
  BPhysis_Joint(BPhysis_Object* object, int32_t shapeCode);
  virtual ~BPhysis_Joint() = default;
  BPhysis_Joint(const BPhysis_Joint&) = delete;
  BPhysis_Joint& operator=(const BPhysis_Joint&) = delete;

  // Angle (radians) of a hinge or travel of a slider; 0 otherwise.
  virtual float getPosition() { return 0.0f; }
  virtual void setSecondVector(const VECTOR3& v) { m_secondVector = v; }
  virtual VECTOR3 getSecondVector() { return m_secondVector; }
  virtual void createHinge() = 0;
  virtual void createBallJoint() = 0;
  virtual void createSlider() = 0;
  // Per substep, through the moving object's update.
  virtual void update() {}
  virtual void enable() {}
  virtual void disable() {}

  // The engine joint of the kind, then the first update.
  void create();
  void setLimits(bool enabled, float low, float high);
  void setLimitsEx(bool enabled, float low, float high, float parameter1, float parameter2);
  // Marks the motor changed when it was on and the velocity or |force|
  // moves by more than 1e-5.
  void setMotorParams(bool enabled, float velocity, float force);

  BPhysis_Object* getObject() const { return m_object; }
  BPhysis_Object* getOther() const { return m_other; }
  int32_t getKind() const { return m_kind; }
  VECTOR3 getAnchor() const { return m_anchor; }
  VECTOR3 getAxis() const { return m_axis; }
  bool isMotorEnabled() const { return m_motorEnabled != 0; }
  float getMotorVelocity() const { return m_motorVelocity; }
  float getMotorForce() const { return m_motorForce; }
  bool areLimitsEnabled() const { return m_limitsEnabled != 0; }
  float getLowLimit() const { return m_low; }
  float getHighLimit() const { return m_high; }
  float getLimitParameter1() const { return m_limitParameter1; }
  float getLimitParameter2() const { return m_limitParameter2; }
  bool isMotorChanged() const { return m_motorChanged != 0; }

 protected:
  BPhysis_Object* m_object = nullptr;
  BPhysis_Object* m_other = nullptr;
  int32_t m_kind = PHY_JOINT_NONE;
  VECTOR3 m_anchor{0, 0, 0};  // from the object's joint anchor
  VECTOR3 m_axis{0, 1, 0};
  VECTOR3 m_secondVector{0, 0, 0};
  uint8_t m_motorEnabled = 0;
  float m_motorVelocity = 0;
  float m_motorForce = 0;  // stored as its absolute value
  uint8_t m_limitsEnabled = 0;
  float m_low = 0;  // degrees for hinges and ball joints, lengths for sliders
  float m_high = 360.0f;
  float m_limitParameter1 = 0;
  float m_limitParameter2 = 0;
  uint8_t m_motorChanged = 0;
};

// The object's first joint, or null.
BPhysis_Joint* GetObjectJoint(const BPhysis_Object* object);

}  // namespace zqv
