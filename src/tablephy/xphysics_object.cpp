#include "tablephy/xphysics_object.h"

#include <cmath>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom.h"
#include "phy/geom_handler.h"
#include "phy/vector_ops.h"
#include "tablephy/engine_convert.h"
#include "tablephy/mesh_access.h"
#include "tablephy/physics_joint.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

bool IsZero(const VECTOR3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A unit vector perpendicular to v (not zero): v crossed with the axis of
// its smallest component.
VECTOR3 Perpendicular(const VECTOR3& v) {
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  const VECTOR3 axis = (ax <= ay && ax <= az) ? VECTOR3{1, 0, 0} : (ay <= az ? VECTOR3{0, 1, 0} : VECTOR3{0, 0, 1});
  return phy::normalize(phy::cross(v, axis));
}

// The engine keeps no free-standing torque from step to step: its external
// force is a body-frame force at a body-frame point (plus a world-frame
// extra force). The torque is carried by a unit force f perpendicular to it
// at the point p = f x torque (so p x f = torque), and f is taken back out
// of the extra force.
void SetExternalForce(phy::c_body& body, const VECTOR3& force, const VECTOR3& torque) {
  if (IsZero(force)) {
    body.local_force_flags = 0;
    body.extra_force_flags = 0;
    body.local_force = {0, 0, 0};
    body.local_force_point = {0, 0, 0};
    body.extra_force = {0, 0, 0};
    return;
  }
  body.local_force_flags = 1;
  body.extra_force_flags = 1;
  const phy::c_rotation R = phy::rotation_of(body.orientation);
  const VECTOR3 local_torque = phy::apply_transposed(R, torque);
  if (IsZero(local_torque)) {
    body.local_force = {0, 0, 0};
    body.local_force_point = {0, 0, 0};
    body.extra_force = force;
    return;
  }
  const VECTOR3 f = Perpendicular(local_torque);
  body.local_force = f;
  body.local_force_point = phy::cross(f, local_torque);
  body.extra_force = phy::sub(force, phy::apply(R, f));
}

}  // namespace

XPhysis_Object::XPhysis_Object(BPhysis* world, const std::string& name, int32_t kind)
    : BPhysis_Object(world, name, kind), m_engine(dynamic_cast<XPhysis*>(world)) {
  MatrixIdentity(&m_geomMatrix);
  if (m_engine == nullptr) return;
  cXScopedLock lock(m_engine->getLock());
  phy::c_dynamic_system* system = m_engine->getDynamicSystem();
  switch (kind) {
    case PHY_OBJECT_DYNAMICS: m_body = system->create_dynamic_body(); break;
    case PHY_OBJECT_DYNAMICS_INVISIBLE: break;
    default: m_body = system->create_body(); break;
  }
}

XPhysis_Object::XPhysis_Object(BPhysis* world)
    : BPhysis_Object(world, "UNKNOWN", PHY_OBJECT_STATIC), m_engine(dynamic_cast<XPhysis*>(world)) {
  MatrixIdentity(&m_geomMatrix);
}

XPhysis_Object::~XPhysis_Object() {
  cXScopedLock lock(worldLock());
  deleteJoints();
  if (m_world != nullptr) m_world->removeObject(this);
  MeshForgetPhysics(m_mesh, this);
  if (m_engine != nullptr) {
    phy::c_dynamic_system* system = m_engine->getDynamicSystem();
    // An invisible detector's body stays with the world until it ends.
    if (m_body != nullptr && m_kind != PHY_OBJECT_DETECTOR_INVISIBLE) {
      const int32_t dynamicIndex = system->find_dynamic_body_index(m_body);
      if (dynamicIndex >= 0) {
        system->remove_dynamic_body(dynamicIndex);
      } else {
        const int32_t fixedIndex = system->find_body_index(m_body);
        if (fixedIndex >= 0) system->remove_body(fixedIndex);
      }
    }
    if (m_geom != nullptr) m_engine->getGeomHandler()->destroy_geom(m_geom);
  }
  m_body = nullptr;
  m_geom = nullptr;
}

void XPhysis_Object::adoptGeom(phy::i_geom_placeable* geom, bool attach) {
  m_geom = geom;
  if (geom == nullptr) return;
  if (attach) geom->set_body(m_body);
  geom->user_data = static_cast<BPhysis_Object*>(this);
  geom->type |= phy::kGeomReportFlag;
}

void XPhysis_Object::setForceAndTorque(const VECTOR3& force, const VECTOR3& torque) {
  if (m_body == nullptr) return;
  // Nothing applied and nothing to apply: every step of every resting
  // object, so it skips the lock.
  if (IsZero(force) && m_body->local_force_flags == 0 && m_body->extra_force_flags == 0) return;
  cXScopedLock lock(worldLock());
  SetExternalForce(*m_body, force, torque);
}

void XPhysis_Object::getGeomMatrix(MATRIX4& out) {
  if (m_geom == nullptr) {
    MatrixIdentity(&out);
    return;
  }
  out = ToRowMatrix(m_geom->get_world_matrix());
}

void XPhysis_Object::getPredictedMatrix(MATRIX4& out) {
  getGeomMatrix(out);
  const float step = m_world != nullptr ? m_world->getStepLength() : 0.0f;
  if (!(step > 0.0f)) return;
  const float f = std::fmin(m_world->getAccumulator() / step, 1.0f);
  VECTOR3 v{0, 0, 0};
  getLinearVelocity(v);
  // 1.2 is the table's time scale, fixed here.
  const float ahead = f * step * 1.2f;
  out.m[12] += v.x * ahead;
  out.m[13] += v.y * ahead;
  out.m[14] += v.z * ahead;
}

void XPhysis_Object::placeBody(const VECTOR3& position, const QUATERNION& orientation) {
  m_body->position = position;
  m_body->orientation = orientation;
  m_body->moved();
}

void XPhysis_Object::placeGeom(const VECTOR3& position, const QUATERNION& orientation) {
  // As the engine's placement reads it, a geom on a body is moved with it.
  if (m_geom->get_body() != nullptr) {
    phy::c_body* body = m_geom->get_body();
    body->position = position;
    body->orientation = orientation;
    body->moved();
    return;
  }
  m_geom->set_offset_position(position);
  m_geom->set_offset_orientation(orientation);
}

void XPhysis_Object::setMatrix(const MATRIX4& matrix) {
  const VECTOR3 position{matrix.m[12], matrix.m[13], matrix.m[14]};
  const QUATERNION orientation = ToEngineOrientation(matrix);
  if (m_kind == PHY_OBJECT_DYNAMICS_INVISIBLE) return;
  // A dynamic object moves its body; the others move their geom.
  if (m_kind == PHY_OBJECT_DYNAMICS && m_body != nullptr) {
    placeBody(position, orientation);
  } else if (m_geom != nullptr) {
    placeGeom(position, orientation);
  } else if (m_body != nullptr) {
    placeBody(position, orientation);
  }
}

void XPhysis_Object::applyMass() {
  cXScopedLock lock(worldLock());
  if (m_kind != PHY_OBJECT_DYNAMICS || m_body == nullptr) return;
  // An unset mass (0) would make the inverse infinite.
  if (!(m_mass > 0.0f)) return;
  m_body->mass = m_mass;
  m_body->inverse_mass = 1.0f / m_mass;
}

void XPhysis_Object::applyMaterial() {
  cXScopedLock lock(worldLock());
  if (m_geom == nullptr || m_world == nullptr) return;
  m_geom->material = static_cast<uint32_t>(m_world->getMaterial(m_materialName).getIndex());
}

void XPhysis_Object::update() {
  setForceAndTorque(m_force, m_torque);
  m_force = {0, 0, 0};
  m_torque = {0, 0, 0};
  BPhysis_Object::update();
}

void XPhysis_Object::syncGeom() { getGeomMatrix(m_geomMatrix); }

void XPhysis_Object::addLocalForce(float x, float y, float z) {
  const VECTOR3 v{x, y, z};
  const VECTOR3 scaled = v.Scale(v.Length());
  const QUATERNION q = m_geom != nullptr ? m_geom->get_orientation() : QUATERNION{0, 0, 0, 1};
  m_force = m_force.Add(phy::rotate(phy::conjugate(q), scaled));
}

void XPhysis_Object::enable() {
  cXScopedLock lock(worldLock());
  for (BPhysis_Joint* joint : m_joints) joint->enable();
  if (m_body != nullptr) m_body->awake = 1;
}

void XPhysis_Object::disable() {
  cXScopedLock lock(worldLock());
  for (BPhysis_Joint* joint : m_joints) joint->disable();
  if (m_body == nullptr) return;
  m_body->awake = 0;
  m_body->sleep_timer = 0;
  m_body->linear_velocity = {0, 0, 0};
  m_body->angular_velocity = {0, 0, 0};
}

void XPhysis_Object::getCollisionBits(uint32_t& group, uint32_t& mask) {
  if (m_geom == nullptr) return;
  group = m_geom->group;
  mask = m_geom->collide_mask;
}

void XPhysis_Object::setBallMask(int32_t value) {
  if (m_geom != nullptr) m_geom->collide_mask = value <= 0 ? 2u : 0u;
}

void XPhysis_Object::setCollisionBits(uint32_t group, uint32_t mask) {
  if (m_geom == nullptr) return;
  m_geom->group = group;
  m_geom->collide_mask = mask;
}

void XPhysis_Object::setPosition(const VECTOR3& position) {
  if (m_body != nullptr) {
    if (position.Sub(m_body->position).Length() > 1.1754944e-38f) {
      m_body->position = position;
      m_body->moved();
    }
    return;
  }
  if (m_geom != nullptr) m_geom->set_offset_position(position);
}

void XPhysis_Object::getPosition(VECTOR3& out) {
  if (m_body != nullptr) {
    out = m_body->position;
  } else if (m_geom != nullptr) {
    out = m_geom->get_position();
  }
}

void XPhysis_Object::setLinearVelocity(const VECTOR3& velocity) {
  if (m_body != nullptr) {
    m_body->linear_velocity = velocity;
    return;
  }
  m_ownVelocity = m_ownVelocity.Add(velocity);
  m_ownVelocityOn = 1;
}

void XPhysis_Object::getLinearVelocity(VECTOR3& out) {
  out = m_body != nullptr ? m_body->linear_velocity : m_ownVelocity;
}

void XPhysis_Object::setAngularVelocity(const VECTOR3& velocity) {
  if (m_body != nullptr) m_body->angular_velocity = velocity;
}

void XPhysis_Object::getAngularVelocity(VECTOR3& out) {
  if (m_body != nullptr) out = m_body->angular_velocity;
}

void XPhysis_Object::getRotation(MATRIX4& out) {
  if (m_body != nullptr) {
    out = ToRowMatrix(phy::to_matrix4(phy::transform_of(m_body->orientation, {0, 0, 0})));
    return;
  }
  getGeomMatrix(out);
  out.m[12] = out.m[13] = out.m[14] = 0.0f;
}

void XPhysis_Object::setMotor(float velocity, float maxForce, int32_t enable) {
  for (BPhysis_Joint* joint : m_joints) {
    joint->setMotorParams(enable != 0, velocity, std::fabs(maxForce));
    joint->enable();
  }
}

float XPhysis_Object::getMotorVelocity() { return m_joints.empty() ? 0.0f : m_joints.front()->getMotorVelocity(); }

}  // namespace zqv
