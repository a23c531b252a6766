// A ball's three aids, run every substep: the nudge out of a resting spot,
// the damping of shallow upward hops, and the aim assist.
#include <algorithm>
#include <cmath>

#include "kernel/debug.h"
#include "math/vector_ops.h"
#include "tablephy/engine_convert.h"
#include "tablephy/mesh_access.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"
#include "tablephy/physics_world.h"

namespace zqv {

namespace {

// Speeds in the table's units per second.
constexpr float kRestSpeed = 2.5f;  // slower than this along the table counts as resting
constexpr float kRestSpin = 2.0f;   // a spinning ball is not stuck
constexpr float kRestTime = 0.15f;  // seconds of rest before a nudge
constexpr float kZoneRadius = 2.5f;
constexpr float kNudgeEscape = 20.0f;  // a nudge ends once the ball is this fast
constexpr float kAimSpeed = 110.0f;    // the aim assist helps shots at least this fast
constexpr float kAimMinDistance = 10.0f;
constexpr float kCosFiveDegrees = 0.9961947f;

}  // namespace

void BPhysis_BallHelper::addTarget(BPhysis_Object* object) {
  if (object != nullptr) m_targets.push_back(object);
}

void BPhysis_BallHelper::addNudgeZone(const VECTOR3& position, const VECTOR3& force) {
  m_zones.push_back({position, force});
}

void BPhysis_BallHelper::removeTarget(BPhysis_Object* object) {
  auto it = std::find(m_targets.begin(), m_targets.end(), object);
  if (it != m_targets.end()) m_targets.erase(it);
}

void BPhysis_BallHelper::update(float dt) {
  nudge(dt);
  dampHop();
  if (!m_targets.empty()) aim();
}

void BPhysis_BallHelper::nudge(float dt) {
  VECTOR3 p{0, 0, 0}, v{0, 0, 0}, w{0, 0, 0};
  m_ball->getPosition(p);
  m_ball->getLinearVelocity(v);
  m_ball->getAngularVelocity(w);
  const float s = VECTOR3{v.x, 0, v.z}.Length();
  const float a = w.Length();

  if (std::fabs(m_nudgeTimer) < 0.05f) {
    if (s > kRestSpeed) {
      m_restTime = 0;
    } else {
      m_restTime += dt;
      m_nudgeTimer = 0;
    }
    if (m_restTime > kRestTime) {
      if (a < kRestSpin) {
        const sNudgeZone* zone = nullptr;
        for (const sNudgeZone& z : m_zones) {
          if (z.position.Sub(p).Length() < kZoneRadius) {
            zone = &z;
            break;
          }
        }
        if (zone != nullptr) {
          m_nudgeForce = zone->force;
          m_nudgeTimer = 1.0f;
        } else {
          // Ready to paste into the table's description.
          XLog(LOG_INFO, "nudgeZone",
               "<addNudgeZone x=\"%.2f\" y=\"%.2f\" z=\"%.2f\" side=\"left|right\" force=\"1.0\"/>\n", p.x, p.y, p.z);
        }
      }
      m_restTime = 0;
    }
    return;
  }

  // A ball that got away takes one last push and the nudge ends.
  float t = s > kNudgeEscape ? 0.0f : m_nudgeTimer;
  t -= dt;
  m_nudgeTimer = t;
  m_ball->setLinearVelocity(v.Add(m_nudgeForce.Scale((1.1f - t) * 0.05f)));
}

void BPhysis_BallHelper::dampHop() {
  VECTOR3 v{0, 0, 0};
  m_ball->getLinearVelocity(v);
  const float length = v.Length();
  const VECTOR3 n = v.Normalized();
  if (!(v.y > 8.0f && v.y < 70.0f && n.y <= 0.55f)) return;
  const float k = std::clamp((v.y - 8.0f) / 10.0f, 0.0f, 0.6f);
  const VECTOR3 u = VECTOR3{v.x, (1.0f - k) * v.y, v.z}.Normalized();
  const double y = static_cast<double>(u.y * length) + static_cast<double>(k * 0.5f * v.y);
  m_ball->setLinearVelocity({u.x * length, static_cast<float>(y), u.z * length});
}

void BPhysis_BallHelper::aim() {
  VECTOR3 p{0, 0, 0}, v{0, 0, 0};
  m_ball->getPosition(p);
  m_ball->getLinearVelocity(v);
  const float speed = v.Length();
  const VECTOR3 heading = VECTOR3{v.x, 0, v.z}.Normalized();

  if (m_aiming == 0) {
    if (speed < kAimSpeed) return;
    if (m_countdown != 0) {
      --m_countdown;
    } else {
      m_aiming = 1;
      m_countdown = 100;
      m_target = nullptr;
      m_targetPoint = {0, 0, 0};
    }
  }
  if (m_aiming != 1) return;
  --m_countdown;
  if (m_countdown < 0) {
    m_aiming = 0;
    m_countdown = 0;
    steer(p, heading, speed);
  } else if (m_countdown == 88) {
    scan(p, heading);  // the twelfth update after arming
  } else if (m_countdown < 88) {
    steer(p, heading, speed);
  }
}

void BPhysis_BallHelper::scan(const VECTOR3& p, const VECTOR3& heading) {
  BPhysis* world = m_ball->getWorld();
  for (int i = 0; i < 5; ++i) {
    for (float sign : {1.0f, -1.0f}) {
      const float theta = sign * (static_cast<float>(i) * 0.5f) * 0.017453292f;
      const float c = std::cos(theta), s = std::sin(theta);
      const VECTOR3 r{c * heading.x - s * heading.z, 0, s * heading.x + c * heading.z};
      const VECTOR3 end{p.x + 200.0f * r.x, p.y, p.z + 200.0f * r.z};
      VECTOR3 normal{0, 0, 0}, q{0, 0, 0};
      BPhysis_Object* hit = world != nullptr ? world->rayCast(p, end, &normal, &q, nullptr) : nullptr;
      VECTOR3 aimPoint = end;
      if (hit != nullptr && hit->getMesh() == nullptr) {
        aimPoint = q;
      } else if (hit != nullptr) {
        // Between the hit and the middle of the object's box, at the ball's height.
        MATRIX4 matrix;
        hit->getMatrix(matrix);
        VECTOR3 centre{0, 0, 0};
        if (!MeshTransformedBoxCentre(hit->getMesh(), matrix, centre)) centre = {0, 0, 0};
        aimPoint = {0.6f * centre.x + 0.4f * q.x, p.y, 0.6f * centre.z + 0.4f * q.z};
      }
      if (hit == nullptr || std::find(m_targets.begin(), m_targets.end(), hit) == m_targets.end()) continue;
      const float d = aimPoint.Sub(p).Length();
      if (d > kAimMinDistance && (m_target == nullptr || m_targetPoint.Sub(p).Length() > d)) {
        m_targetPoint = aimPoint;
        m_target = hit;
      }
    }
  }
  if (m_target == nullptr) {
    m_countdown = 12;
    m_aiming = 0;
  } else {
    m_targetPoint.y = p.y;
  }
}

void BPhysis_BallHelper::steer(const VECTOR3& p, const VECTOR3& heading, float speed) {
  const VECTOR3 m = m_targetPoint.Sub(p);
  const VECTOR3 n = m.Normalized();
  if (vec::dot(n, heading) > kCosFiveDegrees && m.Length() > kAimMinDistance && speed > kAimSpeed) {
    m_ball->setLinearVelocity(n.Scale(speed));
    return;
  }
  m_countdown = 60;
  m_aiming = 0;
}

}  // namespace zqv
