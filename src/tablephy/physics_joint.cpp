#include "tablephy/physics_joint.h"

#include <cmath>
#include <cstdio>

#include "math/matrix.h"
#include "tablephy/engine_convert.h"
#include "tablephy/mesh_access.h"
#include "tablephy/physics_object.h"

namespace zqv {

BPhysis_Joint::BPhysis_Joint(BPhysis_Object* object, int32_t shapeCode) : m_object(object) {
  cMesh* mesh = object != nullptr ? object->getMesh() : nullptr;
  if (mesh == nullptr) return;
  sMeshSettings settings = MeshSettings(mesh);
  const float s = settings.Direction;
  const MATRIX4 placement = MeshBaseMatrix(mesh) * MeshParentMatrix(mesh);

  enum class Limits { kFromSettings, kOn };
  Limits limits = Limits::kFromSettings;
  switch (shapeCode) {
    case 2:
      m_kind = PHY_JOINT_SLIDER;
      m_axis = {0, 1, 0};
      limits = Limits::kOn;
      break;
    case 3:
    case 28:
      m_kind = PHY_JOINT_SLIDER;
      m_axis = {0, 0, 1};
      limits = Limits::kOn;
      break;
    case 4:
    case 31:
    case 13:
      m_kind = PHY_JOINT_HINGE;
      m_axis = {0, -s, 0};
      break;
    case 5:
    case 30:
    case 12:
    case 23:
      m_kind = PHY_JOINT_HINGE;
      m_axis = {0, s, 0};
      break;
    case 7:
      m_kind = PHY_JOINT_SLIDER;
      m_axis = {0, 1, 0};
      limits = Limits::kOn;
      settings.Min = -4.0f;
      settings.Max = 0.0f;
      break;
    case 8:
      m_kind = PHY_JOINT_SLIDER;
      m_axis = MatrixRow(placement, 2);
      limits = Limits::kOn;
      break;
    case 15:
      m_kind = PHY_JOINT_BALL;
      m_axis = MatrixRow(placement, 0);
      break;
    case 16:
    case 17:
    case 18:
    case 22:
    case 29:
      m_kind = PHY_JOINT_HINGE;
      m_axis = MatrixRow(placement, 0);
      break;
    case 24:
      m_kind = PHY_JOINT_HINGE;
      m_anchor = {0.8f, 0, 0};
      m_axis = MatrixRow(placement, 0);
      break;
    default: std::printf(">>> Not implented yet (%d)\n", shapeCode); return;
  }

  if (limits == Limits::kOn) {
    m_limitsEnabled = 1;
    m_limitParameter1 = 0;
    m_limitParameter2 = 0;
  } else {
    m_limitsEnabled = settings.Limit != 0 ? 1 : 0;
  }
  m_low = settings.Min;
  m_high = settings.Max;
  m_motorEnabled = settings.Motor != 0 ? 1 : 0;
  m_motorVelocity = settings.MotorVelocity;
  m_motorForce = std::fabs(settings.MotorForce);
}

void BPhysis_Joint::create() {
  switch (m_kind) {
    case PHY_JOINT_HINGE: createHinge(); break;
    case PHY_JOINT_BALL: createBallJoint(); break;
    case PHY_JOINT_SLIDER: createSlider(); break;
    default: break;
  }
  update();
}

void BPhysis_Joint::setLimits(bool enabled, float low, float high) {
  m_limitsEnabled = enabled ? 1 : 0;
  m_low = low;
  m_high = high;
}

void BPhysis_Joint::setLimitsEx(bool enabled, float low, float high, float parameter1, float parameter2) {
  setLimits(enabled, low, high);
  m_limitParameter1 = parameter1;
  m_limitParameter2 = parameter2;
}

void BPhysis_Joint::setMotorParams(bool enabled, float velocity, float force) {
  const float magnitude = std::fabs(force);
  if (m_motorEnabled &&
      (std::fabs(velocity - m_motorVelocity) > 1e-5f || std::fabs(magnitude - m_motorForce) > 1e-5f)) {
    m_motorChanged = 1;
  }
  m_motorEnabled = enabled ? 1 : 0;
  m_motorVelocity = velocity;
  m_motorForce = magnitude;
}

BPhysis_Joint* GetObjectJoint(const BPhysis_Object* object) {
  if (object == nullptr || object->getJoints().empty()) return nullptr;
  return object->getJoints().front();
}

}  // namespace zqv
