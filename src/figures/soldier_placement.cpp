// A figure's place and pose on its route, and the turn towards a hit.
#include <algorithm>

#include "figures/soldier.h"
#include "kernel/engine_assert.h"
#include "math/vector_ops.h"

namespace zqv {

namespace {

constexpr float kPoseLimit = 100.0f;
constexpr float kMinimumStep = 1e-5f;  // squared length of a route step that gives a direction

// Rows -r, u, f and (0, 0, 0, 1) for the forward vector f.
MATRIX4 LookRotationFor(const VECTOR3& f) {
  const VECTOR3 r = vec::cross(f, VECTOR3{0.0f, 1.0f, 0.0f}).Normalized();
  const VECTOR3 u = vec::cross(r, f).Normalized();
  return MATRIX4{{-r.x, -r.y, -r.z, 0.0f, u.x, u.y, u.z, 0.0f, f.x, f.y, f.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
}

}  // namespace

MATRIX4 LookRotation(const VECTOR3& from, const VECTOR3& towards) {
  return LookRotationFor(towards.Sub(from).Normalized());
}

VECTOR3 cSoldier::GetRoutePoint(float phase) {
  const float length = route.totalLength;
  return route.pointAtDistance(std::min(std::max(0.0f, length * phase), length * 0.99f));
}

void cSoldier::PoseDistances(float length, float phase, float* a, float* b, float* c) {
  const float d = std::min(length * phase, length - 0.1f);
  const float m = std::max(d, 0.1f);
  *a = std::max(0.0f, std::min(m - 0.1f, length));
  *b = std::max(0.0f, std::min(m, length));
  *c = std::max(0.0f, std::min(m + 0.1f, length));
}

VECTOR3 cSoldier::GetPathPose(float phase, MATRIX4* target) {
  VECTOR3 result = position;
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  PoseDistances(route.totalLength, phase, &a, &b, &c);
  const VECTOR3 pa = route.pointAtDistance(a);
  const VECTOR3 pb = route.pointAtDistance(b);
  const VECTOR3 pc = route.pointAtDistance(c);
  *target = BuildHeadingRotation(pa, pb, pc);
  XFloatCheckValues(target->m, 12, kPoseLimit);
  result.y += lift;
  target->m[12] = result.x;
  target->m[13] = result.y;
  target->m[14] = result.z;
  target->m[15] = 1.0f;
  heading = VECTOR3{target->m[8], target->m[9], target->m[10]};
  return result;
}

MATRIX4 cSoldier::BuildHeadingRotation(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
  float hx = 0.0f;
  float hz = 0.0f;
  // The heights only decide whether a step is long enough.
  const VECTOR3 ahead = c.Sub(b);
  if (vec::dot(ahead, ahead) > kMinimumStep) {
    hx += ahead.x * 0.5f;
    hz += ahead.z * 0.5f;
  }
  const VECTOR3 behind = b.Sub(a);
  if (vec::dot(behind, behind) > kMinimumStep) {
    hx += behind.x * 0.5f;
    hz += behind.z * 0.5f;
  }
  MATRIX4 result = LookRotationFor(VECTOR3{hx, 0.0f, hz}.Normalized());
  XFloatCheckValues(result.m, 12, kPoseLimit);
  return result;
}

void cSoldier::FaceHitSource(const VECTOR3& from, const VECTOR3& towards) {
  if (!(lifeEnergy > 0.0f)) return;
  // Both at one height: the turn is about the vertical axis only.
  hitPose = LookRotation(VECTOR3{from.x, 100.0f, from.z}, VECTOR3{towards.x, 100.0f, towards.z});
}

}  // namespace zqv
