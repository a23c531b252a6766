#include "tablephy/xphysics_joint.h"

#include <algorithm>
#include <cmath>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/joint_kinds.h"
#include "tablephy/physics_world.h"
#include "tablephy/xphysics_object.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kDegrees = 0.017453292f;

XPhysis* EngineOf(BPhysis_Object* object) {
  return object != nullptr ? dynamic_cast<XPhysis*>(object->getWorld()) : nullptr;
}

phy::c_body* BodyOf(BPhysis_Object* object) {
  auto* x = dynamic_cast<XPhysis_Object*>(object);
  return x != nullptr ? x->getBody() : nullptr;
}

}  // namespace

XPhysis_Joint::XPhysis_Joint(BPhysis_Object* object, int32_t shapeCode) : BPhysis_Joint(object, shapeCode) {
  BPhysis* world = object != nullptr ? object->getWorld() : nullptr;
  if (world == nullptr) return;
  cXScopedLock lock(world->getLock());
  m_other = world->getEmptyObject();
  m_motorChanged = 1;
}

XPhysis_Joint::~XPhysis_Joint() {
  if (m_joint == nullptr) return;
  XPhysis* world = EngineOf(m_object);
  if (world != nullptr) {
    cXScopedLock lock(world->getLock());
    world->getDynamicSystem()->remove_joint(m_joint);
  }
  util::release(m_joint);
}

float XPhysis_Joint::getPosition() {
  if (m_joint == nullptr) return 0.0f;
  // The engine joint was made for the kind.
  if (m_kind == PHY_JOINT_HINGE) return static_cast<phy::c_joint_hinge*>(m_joint)->angle;
  if (m_kind == PHY_JOINT_SLIDER) return static_cast<phy::c_joint_slider*>(m_joint)->position;
  return 0.0f;
}

void XPhysis_Joint::setSecondVector(const VECTOR3& v) {
  m_secondVector = v;
  enable();
}

void XPhysis_Joint::createHinge() { createEngineJoint(EngineKind::kHinge); }
void XPhysis_Joint::createBallJoint() { createEngineJoint(EngineKind::kBall); }
void XPhysis_Joint::createSlider() { createEngineJoint(EngineKind::kSlider); }

void XPhysis_Joint::createEngineJoint(EngineKind kind) {
  XPhysis* world = EngineOf(m_object);
  phy::c_body* body = BodyOf(m_object);
  phy::c_body* fixed = BodyOf(m_other);
  if (world == nullptr || body == nullptr || fixed == nullptr || m_joint != nullptr) return;
  phy::c_dynamic_system* system = world->getDynamicSystem();
  VECTOR3 axis = m_axis;
  switch (kind) {
    case EngineKind::kHinge: m_joint = system->create_joint_hinge(fixed, body); break;
    case EngineKind::kBall: m_joint = system->create_joint_ball_in_socket(fixed, body); break;
    case EngineKind::kSlider:
      m_joint = system->create_joint_slider(fixed, body);
      axis = {m_axis.x, m_axis.z, m_axis.y};
      break;
  }
  util::add_ref(m_joint);
  const VECTOR3 anchor = static_cast<XPhysis_Object*>(m_object)->getJointAnchor().Add(m_anchor);
  m_joint->set_anchor(anchor);
  m_joint->set_axis(axis);
  // The joint sleeps as the world does: never, for the table.
  m_joint->set_auto_sleep(system->get_auto_sleep());
  disable();  // the first update enables it again: the motor counts as changed
}

void XPhysis_Joint::update() {
  if (m_joint == nullptr) return;
  if (m_motorChanged) {
    m_motorChanged = 0;
    enable();
  }
  const float force = m_motorForce * 150.0f;
  const float velocity = m_motorVelocity * 2.0f;
  const bool angular = m_kind != PHY_JOINT_SLIDER;
  m_joint->set_limits_enabled(m_limitsEnabled);
  m_joint->set_lo_limit(angular ? m_low * kDegrees : m_low);
  m_joint->set_hi_limit(angular ? m_high * kDegrees : m_high);
  m_joint->set_motor_enabled(m_motorEnabled);
  m_joint->set_motor_max_force(force);
  m_joint->set_motor_velocity(velocity);
  if (!m_limitsEnabled || !m_motorEnabled) return;

  if (m_kind == PHY_JOINT_SLIDER || m_kind == PHY_JOINT_BALL) {
    // Ease off near the end the motor drives toward.
    const float t = std::fabs(getPosition() - m_low) / std::fabs(m_high - m_low);
    if (t <= 0.01f && velocity < 0.0f) {
      const float m = std::clamp(t * 100.0f, 0.0f, 1.0f);
      m_joint->set_motor_velocity(velocity * (0.5f + 0.5f * m));
    } else if (t >= 0.99f && velocity > 0.0f) {
      const float m = std::clamp((1.0f - t) * 100.0f, 0.0f, 1.0f);
      m_joint->set_motor_velocity(velocity * 0.25f * m);
    }
  } else if (velocity > 0.0f) {
    // A soft start out of the rest position.
    const float g = std::fabs(getPosition() - m_joint->get_lo_limit());
    if (g <= 0.08f) {
      const float r = g + 0.0002f;
      m_joint->set_motor_max_force(r * force / 0.0802f);
      m_joint->set_motor_velocity(velocity * 0.1f * r / 0.0802f);
    }
  }
}

void XPhysis_Joint::enable() {
  if (phy::c_body* body = BodyOf(m_object)) body->awake = 1;
  if (m_joint != nullptr) m_joint->enable();
}

void XPhysis_Joint::disable() {
  if (phy::c_body* body = BodyOf(m_object)) {
    body->awake = 0;
    body->sleep_timer = 0;
    body->linear_velocity = {0, 0, 0};
    body->angular_velocity = {0, 0, 0};
  }
  if (m_joint != nullptr) m_joint->disable();
}

}  // namespace zqv
