#include "minigame/render/shadow_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "math/vector_ops.h"

namespace zqv {

namespace {

using vec::add;
using vec::cross;
using vec::dot;
using vec::scale;
using vec::sub;

float planeDistance(const float plane[4], const VECTOR3& p) {
  return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}
VECTOR3 normalOf(const float plane[4]) { return {plane[0], plane[1], plane[2]}; }
// One pass: the first point, then each point outside grows the sphere.
void onePassSphere(const std::vector<VECTOR3>& points, VECTOR3* centre, float* radius) {
  *centre = points.front();
  *radius = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) {
    const VECTOR3 delta = sub(points[i], *centre);
    const float squared = dot(delta, delta);
    if (squared <= *radius * *radius) continue;
    const float d = std::sqrt(squared);
    const float grown = (*radius + d) / 2.0f;
    *centre = add(*centre, scale(delta, (grown - *radius) / d));
    *radius = grown;
  }
}

}  // namespace

VECTOR3 sShadowBox::corner(int32_t i) const {
  return {(i & 1) != 0 ? min[0] : max[0], (i & 2) != 0 ? min[1] : max[1], (i & 4) != 0 ? min[2] : max[2]};
}

void sShadowBox::merge(const VECTOR3& p) {
  const float v[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    min[i] = std::min(min[i], v[i]);
    max[i] = std::max(max[i], v[i]);
  }
}

void sShadowBox::transform(sShadowBox& result, const sShadowBox& source, const MATRIX4& matrix) {
  VECTOR3 corners[8];
  for (int32_t i = 0; i < 8; ++i) corners[i] = source.corner(i);
  result.min[0] = result.min[1] = result.min[2] = 3.3e33f;
  result.max[0] = result.max[1] = result.max[2] = -3.3e33f;
  for (const VECTOR3& c : corners) result.merge(shadowTransformPoint(c, matrix));
}

void sShadowBox::fromBoxes(sShadowBox& result, const std::vector<sShadowBox>& boxes) {
  result = sShadowBox();
  for (const sShadowBox& box : boxes) {
    result.merge({box.max[0], box.max[1], box.max[2]});
    result.merge({box.min[0], box.min[1], box.min[2]});
  }
}

void sShadowBox::fromPoints(sShadowBox& result, const std::vector<VECTOR3>& points) {
  fromPoints(result, points.data(), points.size());
}

void sShadowBox::fromPoints(sShadowBox& result, const VECTOR3* points, size_t count) {
  result = sShadowBox();
  for (size_t i = 0; i < count; ++i) result.merge(points[i]);
}

bool sShadowBox::rayExit(const sShadowBox& box, float* parameter, const VECTOR3& origin, const VECTOR3& direction) {
  const float planes[6][4] = {{1, 0, 0, -box.min[0]}, {-1, 0, 0, box.max[0]}, {0, 1, 0, -box.min[1]},
                              {0, -1, 0, box.max[1]}, {0, 0, 1, -box.min[2]}, {0, 0, -1, box.max[2]}};
  *parameter = 0.0f;
  for (int32_t k = 0; k < 6; ++k) {
    const float s = planeDistance(planes[k], origin);
    if (shadowZeroExponent(s)) return true;
    const float along = dot(normalOf(planes[k]), direction);
    if (shadowZeroExponent(along)) continue;
    *parameter = -(s / along);
    if (*parameter < 0.0f) continue;
    const VECTOR3 hit = add(origin, scale(direction, *parameter));
    bool inside = true;
    for (int32_t j = 0; j < 6 && inside; ++j) {
      if (j == k) continue;
      const double d = static_cast<double>(planes[j][0]) * hit.x + static_cast<double>(planes[j][1]) * hit.y +
                       static_cast<double>(planes[j][2]) * hit.z + planes[j][3];
      inside = d + 0.00015 >= 0.0;
    }
    if (inside) return true;
  }
  return false;
}

VECTOR3 shadowTransformPoint(const VECTOR3& p, const MATRIX4& m) {
  const float* e = m.m;
  const float x = p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12];
  const float y = p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13];
  const float z = p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14];
  const float w = std::fabs(p.x * e[3] + p.y * e[7] + p.z * e[11] + e[15]);
  if (w == 0.0f) return {0, 0, 0};
  return {x / w, y / w, z / w};
}

void shadowTransformPoints(void* destination, size_t destinationStride, const void* source, size_t sourceStride,
                           const MATRIX4& m, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    VECTOR3 p;
    std::memcpy(&p, static_cast<const char*>(source) + i * sourceStride, sizeof(p));
    const VECTOR3 q = shadowTransformPoint(p, m);
    std::memcpy(static_cast<char*>(destination) + i * destinationStride, &q, sizeof(q));
  }
}

VECTOR3 shadowTransformPointW(const VECTOR3& p, const MATRIX4& m, float w) {
  const float* e = m.m;
  return {p.x * e[0] + p.y * e[4] + p.z * e[8] + w * e[12], p.x * e[1] + p.y * e[5] + p.z * e[9] + w * e[13],
          p.x * e[2] + p.y * e[6] + p.z * e[10] + w * e[14]};
}

VECTOR3 shadowNormalize(const VECTOR3& v) {
  const float length = std::sqrt(dot(v, v));
  if (length == 0.0f) return {0, 0, 0};
  return scale(v, 1.0f / length);
}

sShadowFrustum::sShadowFrustum(const MATRIX4& m) {
  const auto column = [&](int k) { return std::array<float, 4>{m.m[k], m.m[4 + k], m.m[8 + k], m.m[12 + k]}; };
  const std::array<float, 4> last = column(3);
  for (int k = 0; k < 3; ++k) {
    const std::array<float, 4> c = column(k);
    for (int j = 0; j < 4; ++j) {
      planes[2 * k][j] = last[j] - c[j];
      planes[2 * k + 1][j] = last[j] + c[j];
    }
  }
  for (int p = 0; p < 6; ++p) {
    const float length =
        std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] + planes[p][2] * planes[p][2]);
    // A plane with a zero normal stays as it is.
    if (length > 0.0f)
      for (float& v : planes[p]) v /= length;
    codes[p] = (planes[p][2] < 0 ? 4 : 0) + (planes[p][1] < 0 ? 2 : 0) + (planes[p][0] < 0 ? 1 : 0);
  }
  for (int32_t i = 0; i < 8; ++i) {
    const float* a = planes[(i & 4) != 0 ? 0 : 1];
    const float* b = planes[(i & 2) != 0 ? 3 : 2];
    const float* c = planes[(i & 1) != 0 ? 4 : 5];
    const VECTOR3 u = normalOf(a), v = normalOf(b), w = normalOf(c);
    const VECTOR3 vw = cross(v, w), wu = cross(w, u), uv = cross(u, v);
    const float denominator = dot(u, vw);
    if (!std::isnormal(denominator)) continue;
    corners[i] = scale(add(add(scale(vw, a[3]), scale(wu, b[3])), scale(uv, c[3])), -1.0f / denominator);
  }
}

int32_t sShadowFrustum::classifyBox(const sShadowBox& box) const {
  bool cutting = false;
  for (int p = 0; p < 6; ++p) {
    const int32_t code = codes[p];
    const VECTOR3 far{(code & 1) != 0 ? box.min[0] : box.max[0], (code & 2) != 0 ? box.min[1] : box.max[1],
                      (code & 4) != 0 ? box.min[2] : box.max[2]};
    const VECTOR3 near{(code & 1) != 0 ? box.max[0] : box.min[0], (code & 2) != 0 ? box.max[1] : box.min[1],
                       (code & 4) != 0 ? box.max[2] : box.min[2]};
    if (planeDistance(planes[p], far) < 0.0f) return 0;
    if (planeDistance(planes[p], near) < 0.0f) cutting = true;
  }
  return cutting ? 2 : 1;
}

bool sShadowFrustum::testSphere(const float sphere[4]) const {
  const VECTOR3 centre{sphere[0], sphere[1], sphere[2]};
  for (const auto& plane : planes)
    if (planeDistance(plane, centre) + sphere[3] < 0.0f) return false;
  return true;
}

bool sShadowFrustum::testSweptSphere(const float sphere[4], const VECTOR3& direction) const {
  const VECTOR3 centre{sphere[0], sphere[1], sphere[2]};
  const float radius = sphere[3];
  std::vector<float> candidates;
  for (const auto& plane : planes) {
    const float s = planeDistance(plane, centre);
    const float e = dot(normalOf(plane), direction);
    if (e == 0.0f) {
      if (radius >= s) candidates.insert(candidates.end(), {0.0f, 1e32f});
      continue;
    }
    const float t1 = (radius - s) / e, t2 = (-radius - s) / e;
    for (float t : {std::min(t1, t2), std::max(t1, t2)})
      if (t >= 0.0f) candidates.push_back(t);
  }
  for (float t : candidates) {
    const VECTOR3 moved = add(centre, scale(direction, t));
    bool inside = true;
    for (const auto& plane : planes) inside = inside && planeDistance(plane, moved) + 1.1f * radius >= 0.0f;
    if (inside) return true;
  }
  return false;
}

void sShadowCone::aim() {
  const VECTOR3 up = std::fabs(direction.y) > 0.99f ? VECTOR3{0, 0, 1} : VECTOR3{0, 1, 0};
  XMatrixLookAt(&lookAt, apex, add(apex, direction), up);
  nearDepth = 1e32f;
  farDepth = 0.0f;
}

void sShadowCone::fitPoint(const VECTOR3& q, float& maxX, float& maxY) {
  const float x = std::fabs(q.x / q.z), y = std::fabs(q.y / q.z);
  if (x > maxX) maxX = x;  // a not-a-number ratio leaves the maximum
  if (y > maxY) maxY = y;
  nearDepth = std::min(nearDepth, q.z);
  farDepth = std::max(farDepth, q.z);
}

sShadowCone::sShadowCone(const std::vector<sShadowBox>& boxes, const MATRIX4& m, const VECTOR3& apex_) : apex(apex_) {
  if (boxes.empty()) {
    direction = {0, 0, -1};
    MatrixIdentity(&lookAt);
    return;
  }
  std::vector<VECTOR3> points;
  for (const sShadowBox& box : boxes)
    for (int32_t i = 0; i < 8; ++i) points.push_back(shadowTransformPoint(box.corner(i), m));
  VECTOR3 centre;
  float radius;
  onePassSphere(points, &centre, &radius);
  direction = shadowNormalize(sub(centre, apex));
  aim();
  float maxX = 0.0f, maxY = 0.0f;
  for (const VECTOR3& p : points) fitPoint(shadowTransformPoint(p, lookAt), maxX, maxY);
  horizontalHalfAngle = std::atan(maxX);
  verticalHalfAngle = std::atan(maxY);
}

sShadowCone::sShadowCone(const std::vector<sShadowBox>& boxes, const MATRIX4& m, const VECTOR3& apex_,
                         const VECTOR3& axis)
    : direction(shadowNormalize(axis)), apex(apex_) {
  aim();
  const MATRIX4 toCone = m * lookAt;
  float maxX = 0.0f, maxY = 0.0f;
  for (const sShadowBox& box : boxes)
    for (int32_t i = 0; i < 8; ++i) fitPoint(shadowTransformPoint(box.corner(i), toCone), maxX, maxY);
  horizontalHalfAngle = std::atan(maxX);
  verticalHalfAngle = std::atan(maxY);
}

bool shadowRayLine2D(VECTOR3* result, const VECTOR3& a, const VECTOR3& b, const VECTOR3& c, const VECTOR3& d) {
  auto unit = [](float x, float y) {
    const float squared = x * x + y * y;
    if (squared > 1e-30f) {
      const float length = std::sqrt(squared);
      return std::array<float, 2>{x / length, y / length};
    }
    return std::array<float, 2>{x, y};
  };
  const auto d1 = unit(b.x - a.x, b.y - a.y);
  const auto d2 = unit(d.x - c.x, d.y - c.y);
  const float crossing = d2[1] * d1[0] - d2[0] * d1[1];
  if (std::fabs(static_cast<double>(crossing)) < 0.002) {
    *result = {0, 0, 0};
    return false;
  }
  const float t = ((c.x - a.x) * d1[1] - (c.y - a.y) * d1[0]) / crossing;
  if (t <= 0.0f) return false;
  *result = {c.x + t * d2[0], c.y + t * d2[1], 0.0f};
  return true;
}

bool shadowLineIntersect2D(float* x, float* y, const float line1[4], const float line2[4]) {
  const float k = ((line1[0] - line2[0]) - (line1[1] - line2[1]) * line2[2] / line2[3]) /
                  (line1[3] * line2[2] / line2[3] - line1[2]);
  *x = line1[0] + line1[2] * k;
  *y = line1[1] + line1[3] * k;
  return true;
}

bool shadowSlabInterval(float* tMin, float* tMax, const float plane[4], const float sphere[4],
                        const VECTOR3& direction) {
  const float s = planeDistance(plane, VECTOR3{sphere[0], sphere[1], sphere[2]});
  const float e = dot(normalOf(plane), direction);
  const float radius = sphere[3];
  if (e == 0.0f) {
    if (radius < s) return false;
    *tMin = 0.0f;
    *tMax = 1e32f;
    return true;
  }
  const float t1 = (radius - s) / e, t2 = (-radius - s) / e;
  *tMin = std::min(t1, t2);
  *tMax = std::max(t1, t2);
  return true;
}

void shadowBoundingSphere(VECTOR3* centre, float* radius, const std::vector<VECTOR3>& points) {
  if (points.empty()) {
    *centre = {0, 0, 0};
    *radius = 0.0f;
    return;
  }
  onePassSphere(points, centre, radius);
}

void shadowConvexHull2D(std::vector<VECTOR3>& hull, const VECTOR3* points, size_t count) {
  hull.clear();
  if (count == 0) return;
  // 1. The pivot: smallest y, the larger x among equals; the others in order.
  std::vector<VECTOR3> work;
  VECTOR3 pivot = {points[0].x, points[0].y, 0.0f};
  for (size_t i = 1; i < count; ++i) {
    const VECTOR3 p{points[i].x, points[i].y, 0.0f};
    if (p.y < pivot.y || (p.y == pivot.y && p.x > pivot.x)) {
      work.push_back(pivot);
      pivot = p;
    } else {
      work.push_back(p);
    }
  }
  // 2. Runs of (nearly) equal neighbours keep their first point.
  std::vector<VECTOR3> distinct;
  for (const VECTOR3& p : work) {
    if (!distinct.empty() && std::fabs(p.x - distinct.back().x) < 1.1920929e-7f &&
        std::fabs(p.y - distinct.back().y) < 1.1920929e-7f)
      continue;
    distinct.push_back(p);
  }
  if (distinct.size() < 2) {
    hull.push_back(pivot);
    hull.insert(hull.end(), distinct.begin(), distinct.end());
    return;
  }
  // 3. By angle about the pivot.
  const auto turn = [](const VECTOR3& o, const VECTOR3& a, const VECTOR3& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::stable_sort(distinct.begin(), distinct.end(),
                   [&](const VECTOR3& a, const VECTOR3& b) { return turn(pivot, a, b) > 0.0f; });
  // 4. The walk; a hull of two cannot lose its start.
  hull = {pivot, distinct[0]};
  for (size_t i = 1; i < distinct.size();) {
    const VECTOR3& p = distinct[i];
    const VECTOR3 top = hull.back();
    const VECTOR3 second = hull[hull.size() - 2];
    const float t = turn(second, top, p);
    if (t > 0.0f) {
      hull.push_back(p);
      ++i;
    } else if (t == 0.0f) {
      const VECTOR3 toTop = sub(top, second), toP = sub(p, second);
      if (dot(toP, toP) > dot(toTop, toTop)) hull.back() = p;
      ++i;
    } else if (hull.size() > 2) {
      hull.pop_back();
    } else {
      hull.back() = p;
      ++i;
    }
  }
}

MATRIX4 shadowTextureBias() {
  MATRIX4 bias;
  MatrixIdentity(&bias);
  bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
  bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
  return bias;
}

}  // namespace zqv
