#include "tablephy/xphysics_shapes.h"

#include <algorithm>
#include <cmath>

#include "math/vector_ops.h"
#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "tablephy/engine_convert.h"
#include "tablephy/mesh_access.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

// --- ball ---

XPhysis_Ball::XPhysis_Ball(BPhysis* world, const std::string& name, int32_t kind) : XPhysis_Object(world, name, kind) {
  cXScopedLock lock(worldLock());
  m_shape = PHY_SHAPE_BALL;
  m_size = 1.0f;
  setRadius(1.0f);
  setMass(1.0f);
  setSize(1.0f);
  m_drawSize = 1.0f;
  if (m_body != nullptr) {
    m_body->inertia = m_body->mass * 0.4f;
    m_body->moved();
    m_body->awake = 1;
  }
  makeSphere();
  setMaterial("golyo");
  setCollisionBits(2, 3);
}

XPhysis_Ball::XPhysis_Ball(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh)
    : XPhysis_Object(world, name, kind) {
  cXScopedLock lock(worldLock());
  m_shape = PHY_SHAPE_BALL;
  m_mesh = mesh;
  VECTOR3 lo{0, 0, 0}, hi{0, 0, 0};
  MeshMinMax(mesh, lo, hi);
  m_size = ((std::fabs(hi.x - lo.x) + std::fabs(hi.y - lo.y) + std::fabs(hi.z - lo.z)) / 3.0f) * 0.5f - 0.349619f;
  setRadius(1.0f);
  setMass(1.0f);
  // Resizes (to 1) only a ball that already has its body.
  setSize(1.0f);
  m_drawSize = 1.0f;
  makeSphere();
  // One movable body carries the sphere: a dynamic ball keeps its own, an
  // invisible one gets one now, sized like its sphere.
  if (m_body == nullptr && m_engine != nullptr) {
    m_body = m_engine->getDynamicSystem()->create_dynamic_body();
    if (m_geom != nullptr) m_geom->set_body(m_body);
    setSize(m_size);
  }
  if (m_body != nullptr) {
    m_body->inertia = m_body->mass * 0.4f;
    m_body->moved();
    m_body->awake = 1;
  }
  setMaterial("golyo");
  setCollisionBits(2, 3);
}

void XPhysis_Ball::makeSphere() {
  if (m_engine == nullptr) return;
  phy::c_geom_sphere* sphere = m_engine->getGeomHandler()->create_sphere(m_size, 1, 0);
  sphere->set_offset_position({0, 0, 0});
  adoptGeom(sphere, true);
}

void XPhysis_Ball::setSize(float size) {
  if (m_body == nullptr) return;
  m_size = size;
  const float radius = size * m_radius;
  if (m_geom != nullptr) static_cast<phy::c_geom_sphere*>(m_geom)->set_radius(radius);
  const float mass = static_cast<float>((size * m_mass * 0.7) * 0.1);
  m_body->mass = mass;
  m_body->inverse_mass = 1.0f / mass;
  m_body->inertia = static_cast<float>(0.4 * radius * radius * mass);
  m_body->moved();
}

void XPhysis_Ball::update() {
  const double stepsPerSecond = m_world != nullptr ? m_world->getStepsPerSecond() : 1.0;
  // 60 x the step length: 1/6 at the table's six substeps.
  const float k = static_cast<float>(60.0 / stepsPerSecond);
  const float blend = std::clamp(k * 0.25f, 0.0f, 1.0f);
  dampSpin(k, blend);
  limitSpeed(blend);
  XPhysis_Object::update();
}

void XPhysis_Ball::dampSpin(float k, float blend) {
  VECTOR3 w{0, 0, 0};
  getAngularVelocity(w);
  float s = w.Length();
  if (s > 100.0f) s += (100.0f - s) * blend;
  s -= s * 0.02f * k;
  setAngularVelocity(w.Normalized().Scale(s));
}

void XPhysis_Ball::limitSpeed(float blend) {
  const float limit = m_world != nullptr ? m_world->getBallSpeedLimit() : 300.0f;
  VECTOR3 v{0, 0, 0};
  getLinearVelocity(v);
  const float speed = v.Length();
  const VECTOR3 d = v.Normalized();

  if (m_limiterActive) {
    if (m_limiterCountdown < 0 || m_limiterCountdown > 10) {
      m_limiterActive = 0;
      m_limiterCountdown = 0;
    } else if (m_limiterCountdown > 0) {
      // The first steps after the start keep the ball's own speed.
      m_limiterHoldSpeed = speed;
      --m_limiterCountdown;
      return;
    }
    m_limiterDecay *= 0.9995f;
    if (vec::dot(d, m_limiterDirection) < 0.6f) m_limiterHoldSpeed = limit;
    if (m_limiterHoldSpeed > limit) {
      m_limiterHoldSpeed += (0.9f * limit - m_limiterHoldSpeed) * (blend * 0.2f);
    } else {
      m_limiterActive = 0;
    }
    if (m_limiterActive) {
      if (speed > 0.75f * limit) {
        setLinearVelocity(d.Scale(limit * m_limiterDecay));
      } else {
        m_limiterActive = 0;
      }
    }
  }
  if (!m_limiterActive && speed > limit) {
    m_limiterActive = 1;
    m_limiterCountdown = 5;
    m_limiterDirection = v.Normalized();
    m_limiterHoldSpeed = speed;
    m_limiterDecay = 1.0f;
  }
}

// --- box, plane, anchor ---

XPhysis_Box::XPhysis_Box(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh)
    : XPhysis_Object(world, name, kind) {
  cXScopedLock lock(worldLock());
  m_shape = PHY_SHAPE_BOX;
  m_mesh = mesh;
}

XPhysis_Plane::XPhysis_Plane(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh)
    : XPhysis_Object(world, name, kind) {
  cXScopedLock lock(worldLock());
  m_shape = PHY_SHAPE_PLANE;
  m_mesh = mesh;
}

XPhysis_Empty::XPhysis_Empty(BPhysis* world) : XPhysis_Object(world, "empty", PHY_OBJECT_KINEMATICS) {
  cXScopedLock lock(worldLock());
  m_shape = PHY_SHAPE_EMPTY;
}

}  // namespace zqv
