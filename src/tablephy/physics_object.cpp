#include "tablephy/physics_object.h"

#include <cmath>
#include <cstdio>

#include "tablephy/mesh_access.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_world.h"

namespace zqv {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

BPhysis_Object::BPhysis_Object(BPhysis* world, const std::string& name, int32_t kind) : m_world(world), m_kind(kind) {
  MatrixIdentity(&m_localOffset);
  MatrixIdentity(&m_storedTransform);
  setName(name);
  if (m_world != nullptr) m_world->addObject(this);
}

BPhysis_Object::~BPhysis_Object() {
  // Engine objects leave their world in their own destructor; this covers
  // objects without one.
  if (m_world != nullptr && m_world->containsObject(this)) m_world->removeObject(this);
  deleteJoints();
}

cXCriticalSection* BPhysis_Object::worldLock() const { return m_world != nullptr ? &m_world->getLock() : nullptr; }

void BPhysis_Object::deleteJoints() {
  for (BPhysis_Joint* joint : m_joints) delete joint;
  m_joints.clear();
}

void BPhysis_Object::addJointFront(BPhysis_Joint* joint) { m_joints.insert(m_joints.begin(), joint); }

void BPhysis_Object::setName(const std::string& name) {
  if (name.empty()) {
    std::printf("(BPhysis_Object)Name == NULL\n");
    return;
  }
  m_name.assign(name);
}

void BPhysis_Object::setPhysicsType(int32_t kind) {
  if (kind != m_kind) m_kind = kind;
}

void BPhysis_Object::setMaterialName(const std::string& name) {
  m_materialName = name;
  m_rubber = (name == "gumi" || name == "kar") ? 1 : 0;
}

void BPhysis_Object::setMaterial(const std::string& name) {
  setMaterialName(name);
  applyMaterial();
}

void BPhysis_Object::setMass(float mass) {
  m_mass = mass;
  applyMass();
}

void BPhysis_Object::getMatrix(MATRIX4& out) {
  out = m_localOffsetOn ? m_localOffset * m_storedTransform : m_storedTransform;
}

float BPhysis_Object::getSpeed() {
  VECTOR3 v{0, 0, 0};
  getLinearVelocity(v);
  return v.Length();
}

void BPhysis_Object::addForce(float fx, float fy, float fz, float tx, float ty, float tz) {
  m_force = m_force.Add({fx, fy, fz});
  m_torque = m_torque.Add({tx, ty, tz});
}

void BPhysis_Object::storeTransform() {
  getPredictedMatrix(m_storedTransform);
  VECTOR3 position{0, 0, 0};
  getPosition(position);
  m_offset = position.Sub(m_referencePoint);
  m_storedPosition = position;
  getLinearVelocity(m_storedVelocity);
  m_storedJointPosition = m_joints.empty() || m_joints[0] == nullptr ? 0.0f : m_joints[0]->getPosition();
}

void BPhysis_Object::update() {
  for (BPhysis_Joint* joint : m_joints) joint->update();

  // The hold gives the object the material "empty" for exactly one step.
  if (m_materialHold == 1) {
    if (m_materialName != "empty" && m_materialName != m_savedMaterial) m_savedMaterial = m_materialName;
    setMaterialName("empty");
    applyMaterial();
    m_materialHold = 0;
  } else if (m_materialHold == 0 && !m_savedMaterial.empty()) {
    setMaterial(m_savedMaterial);
    m_savedMaterial.clear();
  }

  if (m_shape == PHY_SHAPE_MESH) {
    const int32_t code = MeshShapeCode(m_mesh);
    if (code == 17 || code == 23) m_turns.count(*this);
  }
}

void cSpinnerTurns::count(BPhysis_Object& object) {
  const std::vector<BPhysis_Joint*>& joints = object.getJoints();
  const VECTOR3 axis = joints.empty() ? object.getSpinAxis() : joints.front()->getAxis();
  VECTOR3 w{0, 0, 0};
  object.getAngularVelocity(w);
  BPhysis* world = object.getWorld();
  const double stepsPerSecond = world != nullptr ? world->getStepsPerSecond() : 1.0;
  // The angle turned in this step, in units of pi.
  const float w_axis = w.x * axis.x + w.y * axis.y + w.z * axis.z;
  const float e = static_cast<float>(w_axis * (1.0 / stepsPerSecond) / kPi);

  m_fullTurnSum += e;
  float d = std::fabs(m_fullTurnSum - m_fullTurnReference);
  if (d >= 1.0f) {
    m_fullTurns += static_cast<int32_t>(std::floor(d));
    m_fullTurnSum = m_fullTurnReference = std::fmod(d, 1.0f);
  }
  m_halfTurnSum += e;
  d = std::fabs(m_halfTurnSum - m_halfTurnReference);
  if (d >= 0.5f) {
    m_halfTurns += static_cast<int32_t>(std::floor(2.0f * d));
    m_halfTurnSum = m_halfTurnReference = std::fmod(d, 1.0f);
  }
}

}  // namespace zqv
